// sphere.h -- corner building with point sharing, and the sphere generator.
//
// Every corner of the body being read (the body numbered BodyCount, opened
// with StartBody) goes through `AddCorner`. It looks its point up among the
// body's newest distinct points -- the de-duplication window, at most 257
// points -- and shares the point it finds; otherwise a new point is appended.
// The lookup is a hash of the window's coordinates, constant time per corner,
// and finds the point the walk from `WindowStart` to the end of the list
// would find (the window never holds two equal points).
//
// `GenerateSphere` reads "ba R A x" from the scene text and appends a sphere
// of 8·P² facets, P = PrecisionFactor: 4P meridian steps of 90°/P, each split
// into 2P bands from the top pole down, a sphere cut at the latitude A·180°
// when A < 1. Facets run old point j, old point j+1, new point j+1, new
// point j; a new point equal to its old one is left out (triangles at the
// poles). Each facet is counted with PolygonDone.
#pragma once

#include <cstdint>

#include "scene/scene_model.h"

inline constexpr uint16_t WindowSize = 257;  // distinct points the window holds at most

extern uint32_t WindowStart;  // store index of the window's oldest point
extern uint16_t WindowCount;  // points in the window, 0..WindowSize

// Empties the window for a new body (StartBody calls it).
void ResetWindow();

// Appends a corner of kind `kind` (CornerLast may be included) at body-local
// point p to the current body: CornersRead + 1, a shared point counts in
// RepeatedCorners, a new point gets World from the body's transform. The
// point's ScreenDone becomes 0. When the heap has no room the program ends
// with "Nicht genügend Speicher" (SceneOutOfMemory).
void AddCorner(uint8_t kind, const Point& p);

// Appends `polygons` polygons to the current body, each counted with
// PolygonDone, exactly as AddCorner would build them: polygon n has sizes[n]
// corners, taken in order from `corners`, the first of kind CornerStart, the
// others CornerVisibleEdge, the last with CornerLast (a size of 0 adds nothing).
void AddPolygons(const Point* corners, const uint32_t* sizes, uint32_t polygons);

// Reads the radius (integer), the meridian fraction (real) and one unused real
// from the scene text and adds the sphere (AddSphere). A run that is no number
// ends the program like a syntax error (SceneNumberError).
void GenerateSphere();

// The sphere itself, for the radius and meridian fraction given, appended to
// the current body; PrecisionFactor outside 1..32 is taken as the nearest bound.
void AddSphere(int16_t radius, float fraction);
