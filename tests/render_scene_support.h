// render_scene_support.h -- small scenes, a known view and an 800 × 600 picture for the renderer
// tests.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "cardcfg/card_table.h"
#include "graphics/graphics_state.h"
#include "render/picture.h"
#include "render/view_state.h"
#include "scene/scene_model.h"
#include "scene/sphere.h"
#include "scene/transform.h"
#include "support/card_mode.h"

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

// The emulated VESA card's 800 × 600 true-colour mode, the picture 3000 units
// wide with its origin at pixel (400, 267), drawn up to the screen's right and
// bottom edges. False when the mode cannot be entered.
inline bool EnterPictureMode800x600() {
    if (!EnterCardMode(VesaCardIndex, 800, 600, 24, 24)) return false;
    ProjScaleX = ProjScaleY = 800.0f / 3000.0f;
    ProjCenterX = 400;
    ProjCenterY = 267;
    DrawRight = MaxX;
    DrawBottom = MaxY;
    return true;
}

// Appends one polygon to the body being built (the last corner closes it).
inline void AddTestPolygon(const CornerList& corners) {
    for (const auto& [kind, p] : corners) AddCorner(kind, p);
    Body& b = Bodies[BodyCount];
    CornerAt(b.Corners + b.CornerCount - 1).Kind |= CornerLast;
    ++b.PolygonCount;
    ++TotalPolygons;
}
