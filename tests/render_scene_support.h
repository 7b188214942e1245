// render_scene_support.h -- small scenes and a known view for the renderer tests.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "render/picture.h"
#include "render/view_state.h"
#include "scene/scene_model.h"
#include "scene/sphere.h"
#include "scene/transform.h"

using CornerList = std::vector<std::pair<uint8_t, Point>>;

// An empty scene seen straight on from 9600 with focal length 2000, the
// default light, back faces dropped, no clock, status field, metafile or buffer.
inline void ResetRenderState() {
    FreeScene();
    ViewMatrix = IdentityMatrix;
    ViewDistance = DefaultViewDistance;
    FocalLength = DefaultFocalLength;
    BackFaceCulling = true;
    LightingOn = true;
    LightSource = DefaultLightSource;
    ClockOn = false;
    StatusFieldOn = false;
    MetafileOpen = false;
    BufferedDrawing = false;
    ClockStepHook = nullptr;
}

// Appends one polygon to the body being built (the last corner closes it).
inline void AddTestPolygon(const CornerList& corners) {
    for (const auto& [kind, p] : corners) AddCorner(kind, p);
    Body& b = Bodies[BodyCount];
    CornerAt(b.Corners + b.CornerCount - 1).Kind |= CornerLast;
    ++b.PolygonCount;
    ++TotalPolygons;
}
