// draw_list_parts.h -- what the draw list leaves for the filled picture to draw (render/ only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/lighting_terms.h"
#include "render/projection.h"
#include "scene/scene_model.h"

// This picture's projections of the scene's points by point store index,
// with their pixel positions: computed for all of a body's points before its
// polygons are taken, what ProjectToPicture and PictureToPixel give. While
// the body's polygons are taken, `done` stands for the ScreenDone of its own
// points (cleared first); the points get their Screen and ScreenDone when the
// body is finished.
struct ProjectedPoints {
    std::vector<Point> screen;
    std::vector<PixelXY> pixels;
    std::vector<uint8_t> done;
    Vec light;  // LightSource as floats
};
extern ProjectedPoints Projected;

// The pixels of an item's first three corners, taken while its list was
// built; `own` when all three are points of the item's body (the picture
// draws another body's point at the Screen it has when the list is done).
struct alignas(8) FirstPixels {  // 16 bytes: copied and indexed whole
    PixelXY corner[3];
    bool own;
};

// FirstPixels of the list's items in the list's order when `sorted` (the sort
// keeps them beside the items).
struct ListPixels {
    std::vector<FirstPixels> inOrder;
    bool sorted = false;
};
extern ListPixels ItemPixels;

// True when `point` is one of the body's own points.
inline bool OwnPoint(const Body& body, uint32_t point) {
    return point - body.Points < static_cast<uint32_t>(body.PointCount);
}

// Bytes the draw list keeps from one picture to the next.
std::size_t DrawListBytes();
