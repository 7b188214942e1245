// lighting.h -- the back-face test and the light level of a polygon's first three corners.
#pragma once

#include <cstdint>

#include "scene/scene_model.h"

// Back-face test on the projected corners: true when p0, p1, p2 turn
// counter-clockwise in the y-up picture plane (degenerate triangles: false).
bool FacesAway(const Point& p0, const Point& p1, const Point& p2);
// 127 × the cosine between the polygon's normal and the direction to the
// light, as a signed byte; 0 for a degenerate triangle or a light on p0.
int8_t LightLevel(const Point& p0, const Point& p1, const Point& p2, const Point& light);
// Where the line from the viewer (p0.x, p0.y, -ViewDistance) to the light
// meets the polygon's plane: t of E + t (light - E). False when the system's
// determinant is below 1.0 in absolute value (the line runs parallel to the
// plane, or the polygon is degenerate).
bool LightSideParameter(const Point& p0, const Point& p1, const Point& p2, const Point& light,
                        float& t);
