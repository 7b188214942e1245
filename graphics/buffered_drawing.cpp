// buffered_drawing.cpp -- the picture in memory, its driver variants and the flush.
#include "graphics/buffered_drawing.h"

#include <cstring>
#include <vector>

#include "cardcfg/card_table.h"
#include "graphics/colors.h"
#include "graphics/drivers.h"
#include "graphics/frame_buffer.h"
#include "graphics/pixel_format.h"
#include "graphics/text.h"
#include "platform/dos/cp437.h"
#include "platform/dos/heap.h"

uint8_t** BufferRows = nullptr;
Rgb* BufferPalette = nullptr;

namespace {

bool SavedPlanarFastPath = false;  // PlanarFastPath before buffering
// RGB rows of a blue-first 24-bit mode hold their triples in the frame
// buffer's byte order already, so that the flush is a plain copy.
bool BlueFirstRows = false;

// Buffer geometry, fixed while buffered.
uint32_t RowCount() {
    return uint32_t(MaxY) + 1;
}
uint32_t RowSize() {
    return LogicalBits <= 8 ? uint32_t(MaxX) + 1 : 3 * (uint32_t(MaxX) + 1);
}
bool RgbRows() {
    return LogicalBits > 8;
}

uint8_t* Cell(int16_t x, int16_t y) {
    return BufferRows[y] + (RgbRows() ? 3 * x : x);
}

// A plain triple, for the rows through the palette.
void StoreTriple(uint8_t* p, Rgb c) {
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

// A pixel of an RGB buffer row.
void StorePixel(uint8_t* p, Rgb c) {
    StoreRgb24(p, c, BlueFirstRows);
}

Rgb LoadPixel(const uint8_t* p) {
    return LoadRgb24(p, BlueFirstRows);
}

// Copies n pixels between a row of RGB triples and a buffer row.
void CopyPixels(uint8_t* to, const uint8_t* from, uint32_t n) {
    CopyRgb24(to, from, n, BlueFirstRows);
}

// ---- buffered driver variants ---------------------------------------------

void BufferPlotIndex(int16_t x, int16_t y) {
    BufferRows[y][x] = static_cast<uint8_t>(CurrentColorIndex);
}

void BufferPlotRgb(int16_t x, int16_t y) {
    StorePixel(BufferRows[y] + 3 * x, CurrentColorRGB);
}

void BufferPutIndex(int16_t x, int16_t y, uint16_t index) {
    if (RgbRows())
        StorePixel(Cell(x, y), BufferPalette[index & 0xFF]);
    else
        BufferRows[y][x] = static_cast<uint8_t>(index);
}

uint16_t BufferGetIndex(int16_t x, int16_t y) {
    if (RgbRows()) return NearestPaletteIndex(LoadPixel(Cell(x, y)), BufferPalette, 0, 255);
    return BufferRows[y][x];
}

void BufferPutRgb(int16_t x, int16_t y, Rgb rgb) {
    if (RgbRows())
        StorePixel(Cell(x, y), rgb);
    else
        BufferRows[y][x] =
            static_cast<uint8_t>(NearestPaletteIndex(rgb, BufferPalette, 0, MaxLogicalIndex));
}

void BufferGetRgb(int16_t x, int16_t y, Rgb& rgb) {
    rgb = RgbRows() ? LoadPixel(Cell(x, y)) : BufferPalette[BufferRows[y][x]];
}

void BufferSpan(int16_t x1, int16_t x2, int16_t y) {
    const uint32_t n = uint32_t(x2 - x1) + 1;
    if (!RgbRows()) {
        std::memset(BufferRows[y] + x1, static_cast<uint8_t>(CurrentColorIndex), n);
        return;
    }
    uint8_t* p = BufferRows[y] + 3 * x1;
    StorePixel(p, CurrentColorRGB);
    // double the filled part until the span is full
    for (uint32_t filled = 3; filled < 3 * n;) {
        const uint32_t chunk = std::min(filled, 3 * n - filled);
        std::memcpy(p + filled, p, chunk);
        filled += chunk;
    }
}

void BufferPutRow(int16_t x1, int16_t x2, int16_t y, const uint8_t* data) {
    const uint32_t n = uint32_t(x2 - x1) + 1;
    if (RgbRows())
        CopyPixels(Cell(x1, y), data, n);
    else
        std::memcpy(Cell(x1, y), data, n);
}

void BufferGetRow(int16_t x1, int16_t x2, int16_t y, uint8_t* data) {
    const uint32_t n = uint32_t(x2 - x1) + 1;
    if (RgbRows())
        CopyPixels(data, Cell(x1, y), n);  // the swap is its own inverse
    else
        std::memcpy(data, Cell(x1, y), n);
}

// ---- allocation -----------------------------------------------------------

void FreeBuffer(uint32_t rowsAllocated) {
    for (uint32_t i = 0; i < rowsAllocated; ++i) HeapFree(BufferRows[i], RowSize());
    if (BufferRows) HeapFree(BufferRows, RowCount() * sizeof(uint8_t*));
    if (BufferPalette) HeapFree(BufferPalette, 256 * sizeof(Rgb));
    BufferRows = nullptr;
    BufferPalette = nullptr;
}

// Takes the table, every row (cleared) and the palette; false with nothing
// kept when memory runs out.
bool AllocateBuffer() {
    BufferRows = static_cast<uint8_t**>(HeapAllocate(RowCount() * sizeof(uint8_t*)));
    if (!BufferRows) return false;
    const uint32_t size = RowSize();
    for (uint32_t i = 0; i < RowCount(); ++i) {
        uint8_t* row = HeapMaxAvail() >= size ? static_cast<uint8_t*>(HeapAllocate(size)) : nullptr;
        if (!row) {
            FreeBuffer(i);
            return false;
        }
        std::memset(row, 0, size);
        BufferRows[i] = row;
    }
    BufferPalette = static_cast<Rgb*>(HeapAllocate(256 * sizeof(Rgb)));
    if (!BufferPalette) {
        FreeBuffer(RowCount());
        return false;
    }
    return true;
}

// ---- row conversion -------------------------------------------------------

// Moves one converted line to the frame buffer.
void WriteLine(int16_t y, const uint8_t* values, uint32_t width) {
    if (PhysicalBits <= 4)
        WritePixelRow(0, MaxX, y, values);
    else
        WriteFrameRun(uint32_t(y) * CurrentMode.bytesPerLine, values, width * PixelBytes());
}

}  // namespace

void StartBufferedDrawing() {
    if (Buffered) return;
    if (!AllocateBuffer()) {
        ShowGraphicsMessage("Nicht genügend Speicher"_cp437);
        return;
    }
    const Rgb* inUse = DitherActive || LogicalBits > 8 ? LogicalPalette : HardwarePalette;
    std::memcpy(BufferPalette, inUse, 256 * sizeof(Rgb));
    BlueFirstRows = LogicalBits > 8 && PhysicalBits == 24 && CurrentMode.blueFirst;
    SavedPlanarFastPath = PlanarFastPath;
    PlanarFastPath = false;
    Drivers.PutIndex = BufferPutIndex;
    Drivers.GetIndex = BufferGetIndex;
    Drivers.PutRGB = BufferPutRgb;
    Drivers.GetRGB = BufferGetRgb;
    Drivers.Span = BufferSpan;
    Drivers.PutRow = BufferPutRow;
    Drivers.GetRow = BufferGetRow;
    Drivers.PlotPixel = LogicalBits > 8 ? BufferPlotRgb : BufferPlotIndex;
    Drivers.direct = 0;
    Buffered = true;
}

void FlushBuffer() {
    if (!Buffered) return;
    const uint32_t paletteBytes = 3 * (uint32_t(MaxLogicalIndex) + 1);
    if (std::memcmp(BufferPalette, HardwarePalette, paletteBytes) != 0) {
        // SetPalette would only copy into the buffer's palette while buffered
        Buffered = false;
        SetPalette(BufferPalette);
        Buffered = true;
    }
    const uint32_t width = uint32_t(MaxX) + 1;
    static std::vector<uint8_t> line,
        triples;  // one converted line; a line looked up in the palette
    line.resize(3 * width);
    triples.resize(3 * width);
    for (int16_t y = 0; y <= MaxY; ++y) {
        const uint8_t* row = BufferRows[y];
        if (RgbRows() && PhysicalBits == 24) {
            // the rows hold the frame buffer's byte order already
            WriteFrameRun(uint32_t(y) * CurrentMode.bytesPerLine, row, 3 * width);
            continue;
        }
        if (RgbRows()) {
            DitherRow(row, width, 0, y, line.data());
        } else if (LogicalBits == PhysicalBits || PhysicalBits == 8) {
            // indices the mode shows as they are (1- and 4-bit ones packed by the writer)
            WriteLine(y, row, width);
            continue;
        } else {
            // through the logical palette to RGB, then as an RGB row
            for (uint32_t x = 0; x < width; ++x)
                StoreTriple(&triples[3 * x], LogicalPalette[row[x]]);
            DitherRow(triples.data(), width, 0, y, line.data());
        }
        WriteLine(y, line.data(), width);
    }
}

void StopBufferedDrawing() {
    if (!Buffered) return;
    FreeBuffer(RowCount());
    PlanarFastPath = SavedPlanarFastPath;
    Buffered = false;
    InstallDirectDrivers();
}
