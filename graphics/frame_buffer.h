// frame_buffer.h -- the banked frame-buffer window and the direct drivers.
//
// The frame buffer of the current mode is a linear byte space: a pixel lies at
// offset y × bytesPerLine + its byte offset in the line (x div 8 in 1-bit and
// planar modes, x, 2x or 3x in 8-, 15/16- and 24-bit modes). Bank = offset div
// 65536, the window position the remainder. The transfers below page banks in
// through SwitchBank and split runs at 64 KiB boundaries. In planar modes they
// reach the plane(s) the map mask and read map select choose (Drivers.SelectPlane).
//
// Pixel formats of WritePixelRow / ReadPixelRow (one value per pixel): 1- and
// 4-bit modes one byte per pixel holding the index (packed and split into
// planes by the writer), 8 bits one byte, 15/16 bits a little-endian word,
// 24 bits three bytes in memory order (blue first when the mode says so).
#pragma once

#include <cstdint>

#include "graphics/drivers.h"
#include "graphics/graphics_state.h"

// Mode resources of the direct drivers (EnterGraphicsMode allocates them).
extern uint32_t FrameWindowLinear;  // linear address of the frame-buffer window
extern uint32_t*
    PlanarConversionTable;         // 4-bit modes: 4 × 256 entries (entry i × 256 + b), else null
extern uint8_t* PlanarLineBuffer;  // 4-bit modes: 4 plane rows of bytesPerLine (+ 20), else null

// Entry (i, b) of the conversion table: for the two pixels packed in byte b
// (left one in the high nibble), byte p holds the left pixel's plane-p bit at
// bit 7 - 2i and the right pixel's at bit 6 - 2i. Or-ing the entries of four
// consecutive packed bytes (i = 0..3) gives one byte of each plane row.
void FillPlanarConversionTable(uint32_t* table);

// SelectPlane variants: map mask := 1 shl plane, read map select := plane; or nothing.
void SelectPlaneDirect(uint8_t plane);
void SelectPlaneNone(uint8_t plane);

// Pages `bank` into the window: only when it differs from CurrentBank,
// CurrentBank := bank and Drivers.SelectBankProc(bank).
inline void SwitchBank(uint16_t bank) {
    if (bank == CurrentBank) return;
    CurrentBank = bank;
    Drivers.SelectBankProc(bank);
}

// Bank-split transfers of `count` bytes at a linear frame-buffer offset.
void WriteFrameRun(uint32_t offset, const uint8_t* data, uint32_t count);
void FillFrameRun(uint32_t offset, uint32_t count, uint8_t value);
void ReadFrameRun(uint32_t offset, uint8_t* data, uint32_t count);

// Installs the direct frame-buffer variants of PlotPixel, PutIndex, GetIndex,
// PutRGB, GetRGB, Span, PutRow and GetRow for the current mode (SelectPlane
// and SelectBankProc are left as EnterGraphicsMode set them). Their row data
// holds one index byte per pixel when LogicalBits <= 8, else RGB triples;
// PutIndex / GetIndex in 15-, 16- and 24-bit modes go through HardwarePalette
// (index -> colour, colour -> nearest index).
void InstallDirectDrivers();

// The set/reset fast path of 16-colour modes: on saves PlotPixel and replaces
// it by the one-read-one-write plot in CurrentColorIndex; off restores it.
// Does nothing unless PlanarFastPath; calls nest (only the outermost acts).
void SetPlanarFastPath(bool on);

// PlotPixel variants: PutIndex(x, y, CurrentColorIndex) and
// PutRGB(x, y, CurrentColorRGB) through the driver table.
void PlotByIndex(int16_t x, int16_t y);
void PlotByRGB(int16_t x, int16_t y);

// Fills lines y1..y2 (y1 <= y2) from x = 0 to MaxX in the current colour with
// the same bytes as Span line by line, in transfers of several lines. False,
// with nothing drawn, unless a direct span of a packed mode (8, 15, 16, 24
// bits) is installed and its lines lie back to back (bytesPerLine = the
// line's pixel bytes).
bool FillWholeLines(int16_t y1, int16_t y2);

// True while the table's PlotPixel is the direct index plot of a packed 8-bit mode, so a
// caller may write CurrentColorIndex straight to the byte at y × bytesPerLine + x.
bool DirectPackedIndexPlot();

// Bytes per pixel of WritePixelRow's format: 3 at 24 bits, 2 at 15 and 16, else 1.
inline uint32_t PixelBytes() {
    return PhysicalBits == 24 ? 3 : PhysicalBits >= 15 ? 2 : 1;
}

// Writes / reads pixels x1..x2 (x1 <= x2, inside the screen) of line y in the
// pixel format above; 1- and 4-bit rows are packed, merged under bit masks at
// partial end bytes and written plane by plane.
void WritePixelRow(int16_t x1, int16_t x2, int16_t y, const uint8_t* values);
void ReadPixelRow(int16_t x1, int16_t x2, int16_t y, uint8_t* values);

// Splits `count` 4-bit indices (one per byte, from pixel 0 of a byte boundary)
// into four plane rows of (count + 7) div 8 bytes each, plane p at
// planes + p × planeStride, leftmost pixel in bit 7.
void IndicesToPlanes(const uint8_t* indices, uint16_t count, uint8_t* planes, uint16_t planeStride);
