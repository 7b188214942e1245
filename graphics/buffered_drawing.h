// buffered_drawing.h -- drawing into a picture in memory, shown in one pass.
//
// While buffered, the driver table's pixel, span and row slots write to one
// buffer row per screen line (MaxX + 1 colour indices when LogicalBits <= 8,
// else MaxX + 1 RGB triples, kept blue first in blue-first 24-bit modes so
// that they are copied as they are) and SetPalette goes to the buffer's own
// palette. Reads through the driver table come from the buffer.
// FlushBuffer converts every row to the mode's pixels and moves it to the
// frame buffer; the buffer stays active until StopBufferedDrawing.
#pragma once

#include <cstdint>

#include "graphics/graphics_state.h"

// One block per screen line while buffered (null otherwise).
extern uint8_t** BufferRows;
// The palette pictures in the buffer are drawn with (256 entries) while
// buffered; SetPalette writes here then. Null otherwise.
extern Rgb* BufferPalette;

// Allocates the rows (cleared to zero) and switches the drivers to the buffer.
// Does nothing when already buffered. When memory runs out it frees what it
// took, shows "Nicht genügend Speicher" and drawing stays on the screen.
void StartBufferedDrawing();
// Writes the buffer to the screen (loading the buffer's palette first when it
// differs from HardwarePalette). Does nothing when not buffered.
void FlushBuffer();
// Frees the buffer and installs the direct drivers again. Does nothing when
// not buffered.
void StopBufferedDrawing();
