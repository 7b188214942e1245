// graphics_state.h -- the graphics library's global state, one instance.
//
// Written by EnterGraphicsMode (modes), SetDrawColor and friends (colours),
// SetWindow/MoveTo (drawing) and buffered drawing; read directly by the other
// subsystems where noted.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/rgb.h"

// Mode state (set by EnterGraphicsMode).
extern uint8_t PhysicalBits;       // bitsPerPlane × planes: 1, 4, 8, 15, 16 or 24
extern uint8_t LogicalBits;        // depth in which callers give colours (the viewer: 24)
extern bool DitherActive;          // PhysicalBits < LogicalBits
extern int16_t MaxX, MaxY;         // width - 1, height - 1; read by every subsystem
extern uint16_t MaxPhysicalIndex;  // 2^PhysicalBits - 1 below 8 bits, else 255
extern uint16_t MaxLogicalIndex;   // 2^LogicalBits - 1 up to 8 bits, else 255
extern int16_t AspectX, AspectY;   // copies of the mode's aspect fields
extern Rgb HardwarePalette[256];   // mirrors the card's colour registers (8-bit components)
extern Rgb LogicalPalette[256];    // interprets colour indices when PhysicalBits > 8
extern uint16_t CurrentBank;       // 64 KiB bank now selected
extern uint8_t* LineBuffers[4];  // pattern rows of the current colour, bytesPerLine × planes each
extern uint8_t*
    PixelUnpackTable;        // 2048 bytes when PhysicalBits >= 8 and LogicalBits < 8, else null
extern bool PlanarFastPath;  // planar level 2/3 and PhysicalBits 4
extern std::string LastErrorText;  // the last failure of the library, code page 437

// Drawing state.
struct ClipWindow {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // absolute screen coordinates, x1 <= x2, y1 <= y2
    uint8_t clip = 1;                        // stored and returned only
};
extern ClipWindow Window;           // all drawing clips to it
extern int16_t CurrentX, CurrentY;  // current position; read by other subsystems
extern uint16_t LineWidth;          // 1 = thin; at least 1

// Colour state.
extern uint16_t CurrentColorIndex;  // pixel value / index of the drawing colour
extern Rgb CurrentColorRGB;         // the drawing colour
extern Rgb PatternColor;            // colour the LineBuffers were last built for
extern bool PatternWhole;           // they hold all of it (false: the bytes spans asked for)
extern bool Buffered;               // buffered drawing active

// Text-mode line output (one line); default: BIOS teletype, then CR LF.
extern void (*WriteLineHook)(std::string_view line);
