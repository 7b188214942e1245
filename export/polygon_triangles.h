// polygon_triangles.h -- a polygon of the scene as triangles, for formats without polygons.
//
// Triangulate appends the triangles of one polygon as triples of the given
// corner indices, turning as the polygon turns: a fan from the first corner
// when the polygon is convex (every triangle, quad and sphere facet), ear
// clipping in the polygon's plane otherwise (each ear checked against the
// corners left: quadratic in the corners of that one polygon). A polygon
// without area becomes a fan; one of fewer than 3 corners gives nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/scene_model.h"

// Triangles of `count` corners at positions `at[index[k]]`, appended to `out`.
void Triangulate(const Point* at, const uint32_t* index, size_t count, std::vector<uint32_t>& out);
