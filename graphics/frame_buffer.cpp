// frame_buffer.cpp -- installing the direct drivers of a mode, and rows in any depth.
#include "graphics/frame_buffer.h"

#include <algorithm>

#include "cardcfg/card_table.h"
#include "graphics/colors.h"
#include "graphics/drivers.h"
#include "graphics/frame_buffer_parts.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_format.h"

// Prepares the direct drivers for the current mode and moves rows of pixels at its depth.
// InstallDirectDrivers copies the mode's line length and byte order into the two globals here,
// lets the planar or packed installer set up its slots, then adds the row slots itself. A row call
// passes index bytes straight through where it can; otherwise it converts pixel by pixel through
// an RGB colour in a small stack buffer. Both ways end in WritePixelRow or ReadPixelRow, which
// pick planar or packed transfer by depth.
uint32_t FrameLineBytes = 0;
bool FrameBlueFirst = false;

namespace {

// Colour of one physical pixel value.
Rgb PixelColor(uint32_t value) {
    if (PhysicalBits <= 8) return HardwarePalette[value & 255];
    if (PhysicalBits <= 16) return ExpandWord(static_cast<uint16_t>(value));
    return UnpackRgb24(value, FrameBlueFirst);
}

constexpr int RowChunk = 64;

// Row data holds the frame buffer's own indices: no conversion.
bool PlainIndexRows() {
    // Under dithering the caller's indices refer to LogicalPalette, not to the frame buffer's
    // values, so even 8-bit rows must be converted.
    return LogicalBits <= 8 && PhysicalBits <= 8 && !DitherActive;
}

// The palette that gives row indices their colours.
const Rgb* RowPalette() {
    return DitherActive ? LogicalPalette : HardwarePalette;
}

// Calls piece(x, n) for the pieces of at most RowChunk pixels of x1..x2.
template <class Piece>
void ForEachRowChunk(int16_t x1, int16_t x2, Piece piece) {
    // x is 32 bits wide, so stepping past x2 cannot wrap. For x1 = 10 and x2 = 150 the pieces are
    // (10, 64), (74, 64) and (138, 13).
    for (int32_t x = x1; x <= x2; x += RowChunk) piece(x, std::min<int32_t>(RowChunk, x2 - x + 1));
}

void PutRowDirect(int16_t x1, int16_t x2, int16_t y, const uint8_t* data) {
    if (PlainIndexRows()) {
        WritePixelRow(x1, x2, y, data);
        return;
    }
    const Rgb* palette = RowPalette();
    const uint32_t bytes = PixelBytes();
    uint8_t chunk[RowChunk * 3];
    ForEachRowChunk(x1, x2, [&](int32_t x, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            // k counts from x1 across all pieces, while i restarts in each chunk.
            int32_t k = x - x1 + i;
            Rgb c = LogicalBits <= 8 ? palette[data[k]]
                                     : Rgb{data[3 * k], data[3 * k + 1], data[3 * k + 2]};
            // Takes the screen position, not the place in the chunk, so the dither pattern runs on
            // unbroken across pieces.
            uint32_t v = DitheredPixel(static_cast<int16_t>(x + i), y, c);
            // Low byte first: the 16-bit value 0x1234 is stored as 34h, 12h.
            for (uint32_t b = 0; b < bytes; ++b)
                chunk[i * bytes + b] = static_cast<uint8_t>(v >> (8 * b));
        }
        WritePixelRow(static_cast<int16_t>(x), static_cast<int16_t>(x + n - 1), y, chunk);
    });
}

void GetRowDirect(int16_t x1, int16_t x2, int16_t y, uint8_t* data) {
    if (PlainIndexRows()) {
        ReadPixelRow(x1, x2, y, data);
        return;
    }
    const Rgb* palette = RowPalette();
    const uint32_t bytes = PixelBytes();
    uint8_t chunk[RowChunk * 3];
    ForEachRowChunk(x1, x2, [&](int32_t x, int32_t n) {
        ReadPixelRow(static_cast<int16_t>(x), static_cast<int16_t>(x + n - 1), y, chunk);
        for (int32_t i = 0; i < n; ++i) {
            uint32_t v = 0;
            for (uint32_t b = 0; b < bytes; ++b)
                v |= static_cast<uint32_t>(chunk[i * bytes + b]) << (8 * b);
            Rgb c = PixelColor(v);
            int32_t k = x - x1 + i;
            if (LogicalBits > 8) {
                data[3 * k] = c.r, data[3 * k + 1] = c.g, data[3 * k + 2] = c.b;
            } else {
                // With dithering this gives the index nearest to the stored pixel's colour, which
                // need not be the index once written there.
                data[k] = static_cast<uint8_t>(NearestPaletteIndex(c, palette, 0, MaxLogicalIndex));
            }
        }
    });
}

}  // namespace

// Palette depths: colours through the dithering table.
void PutRgbIndexed(int16_t x, int16_t y, Rgb rgb) {
    Drivers.PutIndex(x, y, static_cast<uint16_t>(DitheredPixel(x, y, rgb)));
}

void GetRgbIndexed(int16_t x, int16_t y, Rgb& rgb) {
    rgb = HardwarePalette[Drivers.GetIndex(x, y) & 255];
}

void PlotByIndex(int16_t x, int16_t y) {
    // Looks the slot up on each call, so a replaced PutIndex takes effect at once.
    Drivers.PutIndex(x, y, CurrentColorIndex);
}
void PlotByRGB(int16_t x, int16_t y) {
    Drivers.PutRGB(x, y, CurrentColorRGB);
}

void InstallDirectDrivers() {
    FrameLineBytes = CurrentMode.bytesPerLine;
    FrameBlueFirst = CurrentMode.blueFirst != 0;
    const bool pattern = LogicalBits > 8 || DitherActive;
    if (PhysicalBits <= 4)
        InstallPlanarDrivers(pattern);
    else
        InstallPackedDrivers(pattern);
    Drivers.PutRow = PutRowDirect;
    Drivers.GetRow = GetRowDirect;
    // Runs for packed modes too, so no nesting count survives from an earlier mode.
    ResetPlanarFastPath();
}

void WritePixelRow(int16_t x1, int16_t x2, int16_t y, const uint8_t* values) {
    if (PhysicalBits == 1 || PhysicalBits == 4) {
        WritePlanarRow(x1, x2, y, values);
        return;
    }
    uint32_t bytes = PixelBytes();
    // At 24 bits, x1 = 10 and x2 = 12 write 9 bytes from byte 30 of the line.
    WriteFrameRun(LineOffset(y) + static_cast<uint16_t>(x1) * bytes, values,
                  static_cast<uint32_t>(x2 - x1 + 1) * bytes);
}

void ReadPixelRow(int16_t x1, int16_t x2, int16_t y, uint8_t* values) {
    if (PhysicalBits == 1 || PhysicalBits == 4) {
        ReadPlanarRow(x1, x2, y, values);
        return;
    }
    uint32_t bytes = PixelBytes();
    ReadFrameRun(LineOffset(y) + static_cast<uint16_t>(x1) * bytes, values,
                 static_cast<uint32_t>(x2 - x1 + 1) * bytes);
}
