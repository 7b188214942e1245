// colors.cpp -- drawing colours, palette search and loading, dithering, pattern rows.
#include "graphics/colors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "cardcfg/card_table.h"
#include "graphics/buffered_drawing.h"
#include "graphics/pixel_format.h"
#include "platform/interrupts.h"
#include "platform/ports.h"

const uint8_t DitherMatrix32[16] = {1, 25, 7, 31, 17, 9, 23, 15, 5, 29, 3, 27, 21, 13, 19, 11};
const uint8_t DitherMatrix256[16] = {8,   200, 56,  248, 136, 72,  184, 120,
                                     40,  232, 24,  216, 168, 104, 152, 88};
const uint8_t DitherMatrix8[16] = {0, 6, 1, 7, 4, 2, 5, 3, 1, 7, 0, 6, 5, 3, 4, 2};

namespace {

constexpr std::array<uint16_t, 511> MakeSquares() {
    std::array<uint16_t, 511> t{};
    for (int d = -255; d <= 255; ++d) t[d + 255] = static_cast<uint16_t>(d * d);
    return t;
}

}  // namespace

extern const std::array<uint16_t, 511> SquaresTable = MakeSquares();

const Rgb BaseColors[16] = {
    {0, 0, 0},     {0, 128, 255}, {128, 255, 0},   {0, 255, 128},
    {255, 0, 128}, {128, 0, 255}, {255, 128, 0},   {171, 171, 171},
    {85, 85, 85},  {0, 0, 255},   {0, 255, 0},     {0, 255, 255},
    {255, 0, 0},   {255, 0, 255}, {255, 255, 0},   {255, 255, 255},
};

namespace {

// Matrix position of (x, y); 1-bit modes use the transposed matrix.
int MatrixIndex(int16_t x, int16_t y) {
    if (PhysicalBits == 1) return (x & 3) * 4 + (y & 3);
    return (y & 3) * 4 + (x & 3);
}

uint8_t Dither1(int k, Rgb c) {
    const int luminance = (30 * c.r + 59 * c.g + 11 * c.b) / 100;
    return luminance + DitherMatrix256[k] >= 256 ? 1 : 0;
}

uint8_t Dither4(int k, Rgb c) {
    const int m = DitherMatrix256[k];
    return static_cast<uint8_t>((c.r + m >= 256 ? 4 : 0) | (c.g + m >= 256 ? 2 : 0) |
                                (c.b + m >= 256 ? 1 : 0));
}

// The 3-3-2 components, already shifted into place.
uint8_t Red332(int k, uint8_t r) { return static_cast<uint8_t>(((r - (r + 1) / 8 + DitherMatrix32[k]) / 32) << 5); }
uint8_t Green332(int k, uint8_t g) { return static_cast<uint8_t>(((g - (g + 1) / 8 + DitherMatrix32[k]) / 32) << 2); }
uint8_t Blue332(int k, uint8_t b) { return static_cast<uint8_t>((b - (b + 2) / 4 + 2 * DitherMatrix32[k]) / 64); }

uint8_t Dither8(int k, Rgb c) { return Red332(k, c.r) | Green332(k, c.g) | Blue332(k, c.b); }

// Component plus the matrix value, saturated.
int Lift(int k, uint8_t c) { return std::min(c + DitherMatrix8[k], 255); }

uint16_t Dither15(int k, Rgb c) {
    return static_cast<uint16_t>((Lift(k, c.r) / 8) << 10 | (Lift(k, c.g) / 8) << 5 | Lift(k, c.b) / 8);
}

uint16_t Dither16(int k, Rgb c) {
    return static_cast<uint16_t>((Lift(k, c.r) / 8) << 11 | (Lift(k, c.g) / 4) << 5 | Lift(k, c.b) / 8);
}

uint32_t Pack24(Rgb c) { return PackRgb24(c, CurrentMode.blueFirst); }

// The colour of a 4-bit RGB-cube index.
Rgb CubeColor(uint16_t index) {
    return {static_cast<uint8_t>(index & 4 ? 255 : 0), static_cast<uint8_t>(index & 2 ? 255 : 0),
            static_cast<uint8_t>(index & 1 ? 255 : 0)};
}

// Repeats the first `period` bytes of row over `length` bytes.
void RepeatPattern(uint8_t* row, uint32_t period, uint32_t length) {
    uint32_t filled = std::min(period, length);
    while (filled < length) {
        const uint32_t chunk = std::min(filled, length - filled);
        std::memcpy(row + filled, row, chunk);
        filled += chunk;
    }
}

// One pattern row j (y mod 4 = j) of colour c in the frame buffer's format.
void BuildPatternRow(uint8_t* row, int j, Rgb c) {
    const uint32_t bytesPerLine = CurrentMode.bytesPerLine;
    switch (PhysicalBits) {
    case 1: {
        uint8_t byte = 0;
        for (int x = 0; x < 8; ++x) byte |= Dither1((x & 3) * 4 + j, c) << (7 - x);
        std::memset(row, byte, std::min<uint32_t>(bytesPerLine, (MaxX + 7) / 8));
        break;
    }
    case 4:
        // plane p's byte: bit 7 - x is bit p of pixel x's index
        for (int p = 0; p < 4; ++p) {
            uint8_t byte = 0;
            for (int x = 0; x < 8; ++x) byte |= ((Dither4(j * 4 + (x & 3), c) >> p) & 1) << (7 - x);
            std::memset(row + p * bytesPerLine, byte, bytesPerLine);
        }
        break;
    case 8:
        for (int x = 0; x < 4 && x < int(bytesPerLine); ++x) row[x] = Dither8(j * 4 + x, c);
        RepeatPattern(row, 4, bytesPerLine);
        break;
    case 15:
    case 16:
        for (int x = 0; x < 4 && 2 * x + 1 < int(bytesPerLine); ++x) {
            const uint16_t w = PhysicalBits == 15 ? Dither15(j * 4 + x, c) : Dither16(j * 4 + x, c);
            row[2 * x] = w & 0xFF;
            row[2 * x + 1] = w >> 8;
        }
        RepeatPattern(row, 8, bytesPerLine);
        break;
    default: {
        const uint32_t v = Pack24(c);
        const uint8_t pixel[3] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)};
        std::memcpy(row, pixel, std::min<uint32_t>(3, bytesPerLine));
        RepeatPattern(row, 3, bytesPerLine);
        break;
    }
    }
}

// Per-position tables for whole rows: the bits one component contributes
// to the 3-3-2 index and to the 5-5-5 / 5-6-5 words, for each matrix position.
struct DitherTables {
    uint8_t index332[3][16][256];
    uint16_t word15[3][16][256];
    uint16_t word16[3][16][256];
};

const DitherTables& Tables() {
    static const DitherTables tables = [] {
        DitherTables t{};
        for (int k = 0; k < 16; ++k)
            for (int v = 0; v < 256; ++v) {
                const uint8_t c = static_cast<uint8_t>(v);
                const Rgb red{c, 0, 0}, green{0, c, 0}, blue{0, 0, c};
                t.index332[0][k][v] = Red332(k, c);
                t.index332[1][k][v] = Green332(k, c);
                t.index332[2][k][v] = Blue332(k, c);
                t.word15[0][k][v] = Dither15(k, red) & 0x7C00;
                t.word15[1][k][v] = Dither15(k, green) & 0x03E0;
                t.word15[2][k][v] = Dither15(k, blue) & 0x001F;
                t.word16[0][k][v] = Dither16(k, red) & 0xF800;
                t.word16[1][k][v] = Dither16(k, green) & 0x07E0;
                t.word16[2][k][v] = Dither16(k, blue) & 0x001F;
            }
        return t;
    }();
    return tables;
}

}  // namespace

void DitherRow(const uint8_t* rgb, uint32_t count, int16_t x, int16_t y, uint8_t* out) {
    switch (PhysicalBits) {
    case 8: {
        const auto& t = Tables().index332;
        const int row = (y & 3) * 4;
        for (uint32_t i = 0; i < count; ++i, rgb += 3) {
            const int k = row + ((x + i) & 3);
            out[i] = t[0][k][rgb[0]] | t[1][k][rgb[1]] | t[2][k][rgb[2]];
        }
        break;
    }
    case 15:
    case 16: {
        const auto& t = PhysicalBits == 15 ? Tables().word15 : Tables().word16;
        const int row = (y & 3) * 4;
        for (uint32_t i = 0; i < count; ++i, rgb += 3) {
            const int k = row + ((x + i) & 3);
            const uint16_t w = t[0][k][rgb[0]] | t[1][k][rgb[1]] | t[2][k][rgb[2]];
            out[2 * i] = w & 0xFF;
            out[2 * i + 1] = w >> 8;
        }
        break;
    }
    case 24:
        CopyRgb24(out, rgb, count, CurrentMode.blueFirst);
        break;
    default:  // 1 and 4 bits: one index per byte
        for (uint32_t i = 0; i < count; ++i, rgb += 3)
            out[i] = static_cast<uint8_t>(
                DitheredPixel(static_cast<int16_t>(x + i), y, {rgb[0], rgb[1], rgb[2]}));
        break;
    }
}

uint32_t DitheredPixel(int16_t x, int16_t y, Rgb c) {
    const int k = MatrixIndex(x, y);
    switch (PhysicalBits) {
    case 1: return Dither1(k, c);
    case 4: return Dither4(k, c);
    case 8: return Dither8(k, c);
    case 15: return Dither15(k, c);
    case 16: return Dither16(k, c);
    default: return Pack24(c);
    }
}

uint16_t NearestPaletteIndex(Rgb rgb, const Rgb* palette, uint16_t first, uint16_t last) {
    const bool large = last - first > 63;
    uint16_t best = first;
    int bestCoarse = 1 << 30;
    int32_t bestFine = 0;
    for (int i = first; i <= last; ++i) {
        const int dr = rgb.r - palette[i].r, dg = rgb.g - palette[i].g, db = rgb.b - palette[i].b;
        const int coarse = large ? std::max({2 * std::abs(dr), 4 * std::abs(dg), std::abs(db)})
                                 : std::max({std::abs(dr), std::abs(dg), std::abs(db)});
        if (coarse > bestCoarse) continue;
        const int32_t fine = large ? 8 * SquaresTable[dr + 255] + 32 * SquaresTable[dg + 255] + SquaresTable[db + 255]
                                   : SquaresTable[dr + 255] + SquaresTable[dg + 255] + SquaresTable[db + 255];
        if (coarse < bestCoarse || fine < bestFine) {
            best = static_cast<uint16_t>(i);
            bestCoarse = coarse;
            bestFine = fine;
        }
        if (coarse == 0) break;  // exact match: no later entry can win
    }
    return best;
}

void RebuildPatternRows() {
    if (!LineBuffers[0]) return;  // no mode: nothing to build into
    BuildPatternRow(LineBuffers[0], 0, CurrentColorRGB);
    if (PhysicalBits == 24) {
        // every line of a 24-bit colour is the same
        const uint32_t size = uint32_t(CurrentMode.bytesPerLine) * CurrentMode.planes;
        for (int j = 1; j < 4; ++j) std::memcpy(LineBuffers[j], LineBuffers[0], size);
    } else {
        for (int j = 1; j < 4; ++j) BuildPatternRow(LineBuffers[j], j, CurrentColorRGB);
    }
    PatternColor = CurrentColorRGB;
}

void EnsurePatternRows() {
    if (CurrentColorRGB != PatternColor) RebuildPatternRows();
}

void SetDrawColor(Rgb rgb) {
    if (PhysicalBits == 1) {
        CurrentColorIndex = NearestPaletteIndex(rgb, HardwarePalette, 0, MaxLogicalIndex);
        // an inverted palette (entry 0 not black) inverts the pattern
        if (HardwarePalette[0].r != 0)
            rgb = {static_cast<uint8_t>(255 - rgb.r), static_cast<uint8_t>(255 - rgb.g),
                   static_cast<uint8_t>(255 - rgb.b)};
        CurrentColorRGB = rgb;
        return;
    }
    CurrentColorRGB = rgb;
    if (!DitherActive && LogicalBits <= 8)
        CurrentColorIndex = NearestPaletteIndex(rgb, HardwarePalette, 0, MaxLogicalIndex);
    else if (PhysicalBits == 4)
        CurrentColorIndex = Dither4(MatrixIndex(CurrentX, CurrentY), rgb);
    else
        CurrentColorIndex = Dither8(MatrixIndex(CurrentX, CurrentY), rgb);
}

void SetDrawColorIndex(uint16_t index) {
    CurrentColorIndex = index;
    const Rgb* palette = DitherActive || LogicalBits > 8 ? LogicalPalette : HardwarePalette;
    CurrentColorRGB = palette[index & 0xFF];
}

void SetDrawColorNearest(Rgb rgb) {
    const uint16_t index = NearestPaletteIndex(rgb, HardwarePalette, 0, MaxPhysicalIndex);
    CurrentColorIndex = index;
    switch (PhysicalBits) {
    case 1:
        CurrentColorRGB = index != 0 ? ColorWhite : ColorBlack;
        break;
    case 4:
        CurrentColorRGB = CubeColor(index);
        // the plain index in every pixel: all-ones or all-zeros plane rows
        if (LineBuffers[0]) {
            const uint32_t bytesPerLine = CurrentMode.bytesPerLine;
            for (int j = 0; j < 4; ++j)
                for (int p = 0; p < 4; ++p)
                    std::memset(LineBuffers[j] + p * bytesPerLine, (index >> p & 1) ? 0xFF : 0x00, bytesPerLine);
            PatternColor = CurrentColorRGB;
        }
        break;
    case 8:
        CurrentColorRGB = Color332(index);
        break;
    default:
        HardwarePalette[index] = rgb;
        CurrentColorRGB = rgb;
        break;
    }
}

void GetDrawColor(Rgb& rgb) {
    rgb = PhysicalBits <= 8 ? HardwarePalette[CurrentColorIndex & 0xFF] : CurrentColorRGB;
}

void SetPalette(const Rgb* palette) {
    if (Buffered) {
        std::memmove(BufferPalette, palette, 256 * sizeof(Rgb));
        return;
    }
    const bool directColour = LogicalBits == 15 || LogicalBits == 16 || LogicalBits == 24;
    if ((DitherActive || directColour) && palette != HardwarePalette) {
        std::memmove(LogicalPalette, palette, sizeof LogicalPalette);
    } else if (PhysicalBits <= 8) {
        WritePaletteRegisters(palette, 0, static_cast<uint16_t>(1u << PhysicalBits));
    } else if (LogicalBits == 1 || LogicalBits == 4 || LogicalBits == 8) {
        std::memmove(LogicalPalette, palette, sizeof LogicalPalette);
    }
}

void WritePaletteRegisters(const Rgb* palette, uint16_t first, uint16_t count) {
    const uint32_t end = std::min<uint32_t>(uint32_t(first) + count, 256);
    for (uint32_t i = first; i < end; ++i) {
        HardwarePalette[i] = palette[i];
        if (CurrentMode.memoryKind == 0) continue;
        DisableInterrupts();
        // wait for the start of a retrace, then for its end
        while (!(InPort(0x3DA) & 1)) {
        }
        while (InPort(0x3DA) & 1) {
        }
        OutPort(0x3C8, static_cast<uint8_t>(i));
        OutPort(0x3C9, palette[i].r >> 2);
        OutPort(0x3C9, palette[i].g >> 2);
        OutPort(0x3C9, palette[i].b >> 2);
        EnableInterrupts();
    }
}

void BuildShadePalette(Rgb* palette) {
    for (int i = 0; i < 256; ++i) {
        const Rgb base = BaseColors[i % 16];
        const int scale = 16 - i / 16;
        palette[i] = {static_cast<uint8_t>(base.r * scale / 16), static_cast<uint8_t>(base.g * scale / 16),
                      static_cast<uint8_t>(base.b * scale / 16)};
    }
}
