// graphics_state.cpp -- the one instance of the graphics library's state and driver table.
#include "graphics/graphics_state.h"

#include "graphics/drivers.h"
#include "graphics/graphics_mode.h"

// The starting values agree with each other: 8 bits on both sides, no dithering and 255 as the
// highest index.
uint8_t PhysicalBits = 8;
uint8_t LogicalBits = 8;
bool DitherActive = false;
int16_t MaxX = 0, MaxY = 0;
uint16_t MaxPhysicalIndex = 255;
uint16_t MaxLogicalIndex = 255;
int16_t AspectX = 10000, AspectY = 10000;
Rgb HardwarePalette[256];
Rgb LogicalPalette[256];
uint16_t CurrentBank = 0;
// Null whenever no mode is active; PatternSpansInstalled and OpenDirectSpans test the first
// pointer for this.
uint8_t* LineBuffers[4] = {nullptr, nullptr, nullptr, nullptr};
uint8_t* PixelUnpackTable = nullptr;
bool PlanarFastPath = false;
std::string LastErrorText;

ClipWindow Window;
int16_t CurrentX = 0, CurrentY = 0;
uint16_t LineWidth = 1;

uint16_t CurrentColorIndex = 0;
Rgb CurrentColorRGB;
Rgb PatternColor;
bool PatternWhole = true;
bool Buffered = false;

void (*WriteLineHook)(std::string_view line) = BiosWriteLine;

namespace {

// Start-up slots: nothing to draw into before a mode is entered.
void PlotNothing(int16_t, int16_t) {}
void PutIndexNothing(int16_t, int16_t, uint16_t) {}
// Reports index 0 for every position.
uint16_t GetIndexNothing(int16_t, int16_t) {
    return 0;
}
void PutRgbNothing(int16_t, int16_t, Rgb) {}
// Leaves the caller's colour as it was.
void GetRgbNothing(int16_t, int16_t, Rgb&) {}
void SpanNothing(int16_t, int16_t, int16_t) {}
void PutRowNothing(int16_t, int16_t, int16_t, const uint8_t*) {}
void GetRowNothing(int16_t, int16_t, int16_t, uint8_t*) {}
void SelectPlaneNothing(uint8_t) {}
void SelectBankNothing(uint16_t) {}

}  // namespace

// Every slot holds a procedure, so drawing calls made before a mode is entered do nothing and need
// no null test. direct = 0 makes FillWholeLines and OpenDirectSpans decline as well.
DriverTable Drivers = {
    .PlotPixel = PlotNothing,
    .PutIndex = PutIndexNothing,
    .GetIndex = GetIndexNothing,
    .PutRGB = PutRgbNothing,
    .GetRGB = GetRgbNothing,
    .Span = SpanNothing,
    .PutRow = PutRowNothing,
    .GetRow = GetRowNothing,
    .SelectPlane = SelectPlaneNothing,
    .SelectBankProc = SelectBankNothing,
    .direct = 0,
};
