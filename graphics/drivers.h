// drivers.h -- the per-mode driver table: every public drawing operation goes
// through these slots. EnterGraphicsMode installs the direct frame-buffer
// variants; buffered drawing swaps in its own and back. No slot clips.
#pragma once

#include <cstdint>

#include "graphics/graphics_state.h"

// What a table's own slots write, for callers that write the same bytes
// straight into the frame buffer (flags; 0 for every other table).
enum DriverBytes : uint8_t {
    DriverBytesSolidSpan = 1,    // Span: CurrentColorIndex, one byte a pixel
    DriverBytesPatternSpan = 2,  // Span: the pattern rows' bytes of its pixels
    DriverBytesIndexPlot = 4,    // PlotPixel: CurrentColorIndex at byte y × bytesPerLine + x
};

struct DriverTable {
    void (*PlotPixel)(int16_t x, int16_t y);  // current colour
    void (*PutIndex)(int16_t x, int16_t y, uint16_t index);
    uint16_t (*GetIndex)(int16_t x, int16_t y);
    void (*PutRGB)(int16_t x, int16_t y, Rgb rgb);
    void (*GetRGB)(int16_t x, int16_t y, Rgb& rgb);
    void (*Span)(int16_t x1, int16_t x2, int16_t y);  // x1 <= x2, current colour
    void (*PutRow)(int16_t x1, int16_t x2, int16_t y, const uint8_t* data);  // LogicalBits pixels
    void (*GetRow)(int16_t x1, int16_t x2, int16_t y, uint8_t* data);
    void (*SelectPlane)(uint8_t plane);
    void (*SelectBankProc)(uint16_t bank);
    uint8_t direct;  // DriverBytes of the slots installed; whoever replaces a slot clears them
};

extern DriverTable Drivers;
