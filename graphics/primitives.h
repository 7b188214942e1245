// primitives.h -- pixels, lines, rectangles and spans, clipped to Window.
//
// Coordinates are absolute screen coordinates (int16). Every operation clips
// to Window (graphics_state.h) whatever its clip flag, which is only stored.
// Drawing goes through the driver table (drivers.h) in the current colour
// (colors.h) unless an RGB value is passed.
#pragma once

#include <cstdint>

#include "graphics/graphics_state.h"

// PlotPixel(x, y) when (x, y) is inside the window.
void PutPixel(int16_t x, int16_t y);
// Writes rgb at (x, y) inside the window without changing the drawing colour:
// the nearest palette index with LogicalBits <= 8, else PutRGB.
void PutPixelRGB(int16_t x, int16_t y, Rgb rgb);
// The colour at (x, y) inside the window; outside, rgb is left unchanged.
void GetPixelRGB(int16_t x, int16_t y, Rgb& rgb);

// Set / shift the current position (CurrentX, CurrentY).
void MoveTo(int16_t x, int16_t y);
void MoveBy(int16_t dx, int16_t dy);
// Only width is used: LineWidth := width (0 is ignored).
void SetLineWidth(uint16_t style, uint16_t pattern, uint16_t width);

// Line from the current position to (x, y), which becomes the current
// position before anything is drawn; clipped to the window; thick with round
// caps when LineWidth > 1. Thin lines plot max(dx, dy) + 1 pixels, both ends
// included.
void LineTo(int16_t x, int16_t y);
// MoveTo(x1, y1), LineTo(x2, y2); the previous current position is restored.
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// `count` points as x, y pairs: LineTo through them, back to the first when
// closed. The current position stays at the last point drawn to.
void DrawPolygon(uint16_t count, const int16_t* points, bool closed);
// Outline through the four corners; the current position is restored.
void DrawRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Filled rectangle, corners in any order, clamped to the window.
void FillRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Span of line y between x1 and x2 (any order), clamped to the window.
void ClippedSpan(int16_t x1, int16_t x2, int16_t y);

// Sorts each pair, clamps to 0..MaxX × 0..MaxY, stores the window and flag.
void SetWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t clip);
void GetWindow(ClipWindow& window);
// Fills the window with black; the drawing colour (index and RGB) is restored after.
void ClearWindow();

// Clips the segment to the window in place: the first end point is moved
// towards the second, then the second towards the moved first. True when the
// segment lies outside (nothing to draw).
bool ClipLine(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2);
// Moves (bx, by) along the segment from (ax, ay) onto the window's edges where
// it lies beyond them (intersections rounded, halves away from zero). True
// when the moved point is inside the window.
bool ClipEndpoint(int16_t ax, int16_t ay, int16_t& bx, int16_t& by);
