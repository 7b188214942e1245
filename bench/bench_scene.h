// bench_scene.h -- the 800 × 600 × 24 view and the large quad scenes the picture benchmarks share.
//
// EnterVesa800x600x24 (EnterVesaView for other sizes) enters the emulated
// VESA card's mode once and sets the view: straight on from 9600 with focal length 2000, lit, back
// faces dropped, no status field, clock, buffer or metafile. BuildQuadScene makes bodies of up to
// 4096 small quads facing the viewer, spread over the picture at pseudo-random depths (the same
// scene for the same count).
#pragma once

#include <cstdint>

#include "bench_support.h"
#include "render/view_state.h"
#include "scene/scene_model.h"
#include "scene/sphere.h"
#include "scene/transform.h"
#include "shell/startup.h"

inline constexpr int QuadsPerBody = 4096;  // quads of one body at most

// Enters the VESA card's width × height × 24 mode (again only when another
// size was entered since) and sets the view.
inline bool EnterVesaView(int width, int height) {
    static int entered = 0;  // width × 10000 + height of the mode entered last
    if (entered == width * 10000 + height) return true;
    entered = 0;
    if (!EnterCardMode("vesa", width, height, 24, 24)) return false;
    entered = width * 10000 + height;
    ComputeScreenGeometry();
    ViewMatrix = IdentityMatrix;
    ViewDistance = DefaultViewDistance;
    FocalLength = DefaultFocalLength;
    LightingOn = true;
    BackFaceCulling = true;
    LightSource = DefaultLightSource;
    StatusFieldOn = false;
    ClockOn = false;
    BufferedDrawing = false;
    MetafileOpen = false;
    return true;
}

inline bool EnterVesa800x600x24() {
    return EnterVesaView(800, 600);
}

inline void BuildQuadScene(int polygons) {
    static int built = -1;
    if (built == polygons) return;
    FreeScene();
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
    };
    for (int made = 0; made < polygons;) {
        StartBody();
        Body& body = Bodies[BodyCount];
        body.Colour = {static_cast<uint8_t>(80 + next(176)), static_cast<uint8_t>(80 + next(176)),
                       static_cast<uint8_t>(80 + next(176))};
        for (int q = 0; q < QuadsPerBody && made < polygons; ++q, ++made) {
            const int16_t x = static_cast<int16_t>(next(10400) - 5200),
                          y = static_cast<int16_t>(next(7000) - 3500);
            const int16_t z = static_cast<int16_t>(next(4000) - 2000),
                          s = static_cast<int16_t>(40 + next(60));
            // clockwise on the screen: front facing
            AddCorner(CornerStart, {x, y, z});
            AddCorner(CornerVisibleEdge, {x, static_cast<int16_t>(y + s), z});
            AddCorner(CornerVisibleEdge, {static_cast<int16_t>(x + s), static_cast<int16_t>(y + s),
                                          static_cast<int16_t>(z + next(30))});
            AddCorner(CornerVisibleEdge | CornerLast, {static_cast<int16_t>(x + s), y, z});
            ++body.PolygonCount;
            ++TotalPolygons;
        }
    }
    built = polygons;
}
