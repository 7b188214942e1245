// draw_list_parts.h -- what the draw list leaves for the filled picture to draw (render/ only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host/host_memory.h"
#include "render/filled_picture.h"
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
    LargeVector<Point> screen;
    LargeVector<PixelXY> pixels;
    LargeVector<uint8_t> done;
    Vec light;  // LightSource as floats
};
extern ProjectedPoints Projected;

// The pixels of an item's first three corners, taken while its list was
// built, when all three are points of the item's body (the picture draws
// another body's point at the Screen it has when the list is done); else
// NotOwn. Own pixels that happen to be NotOwn's are taken the long way, to
// the same pixels.
struct FirstPixels {
    PixelXY corner[3];
    bool Own() const { return corner[0].x != INT16_MIN || corner[0].y != INT16_MIN; }
};
inline constexpr FirstPixels NotOwn{{{INT16_MIN, INT16_MIN}, {}, {}}};

// The draw list in its order as the sort leaves it: the j-th item to draw is
// items[At(j)], with its FirstPixels at pixels[At(j)].
struct ListOrder {
    const DrawItem* items;
    const FirstPixels* pixels;
    const uint64_t* sorted;  // the places in the low bits
    uint64_t placeMask;
    std::size_t last;  // places count down from here
    std::size_t count;
    std::size_t At(std::size_t j) const { return last - (sorted[j] & placeMask); }
};

// BuildDrawList without the copy of the items: valid until the next call.
ListOrder SortDrawList();

// True when `point` is one of the body's own points.
inline bool OwnPoint(const Body& body, uint32_t point) {
    return point - body.Points < static_cast<uint32_t>(body.PointCount);
}

// Bytes the draw list keeps from one picture to the next.
std::size_t DrawListBytes();
