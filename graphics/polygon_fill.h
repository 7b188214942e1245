// polygon_fill.h -- filled polygons and ellipses in the current colour.
//
// Both clip to Window and draw whole horizontal spans through Drivers.Span
// (FillEllipse through ClippedSpan). Neither changes the current position or
// the colour. A filled polygon covers its own boundary, so faces that share an
// edge meet without gaps.
#pragma once

#include <cstdint>

// Fills the polygon of `count` points, given as x, y pairs of absolute screen
// coordinates. A point with x = -32768 separates contours (its y is ignored);
// every contour is closed implicitly. Consecutive equal points are ignored.
void FillPolygon(uint16_t count, const int16_t* points);
// Fills the axis-parallel ellipse with centre (cx, cy) and radii rx, ry. A
// radius of 0 fills the single row (or column) through the centre.
void FillEllipse(int16_t cx, int16_t cy, int16_t rx, int16_t ry);
