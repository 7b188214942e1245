// filled_picture.h -- filled pictures by the painter's method, lit by a point light.
//
// BuildDrawList projects the scene into picture units and makes one DrawItem
// per polygon to draw, ordered far to near: descending NearDepth, then
// FarDepth, then Extent (signed 16-bit); among equals the polygon that comes
// later in the corner lists first. Polygons of fewer than three corners are
// skipped. DrawFilledPicture fills the items in that order into the
// PictureWindow, black with outlines when lighting is off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/graphics_state.h"
#include "scene/scene_model.h"

struct DrawItem {
    uint8_t Brightness = 0;  // 0 lighting off, else 1..255 (128: light edge-on)
    int16_t FarDepth = 0;    // largest view z of the corners taken into account
    int16_t NearDepth = 0;   // smallest
    int16_t Extent = 0;      // third sort key
    uint16_t BodyNumber = 0;
    uint16_t CornerTotal = 0;
    uint32_t FirstCorner = 0;  // corner store index of the polygon's first corner
};

// The sorted items of the current scene and view (one allocation per picture).
void BuildDrawList(std::vector<DrawItem>& items);

void DrawFilledPicture();

// Bytes the filled pictures keep from one to the next (the draw list's
// arrays, the workers' bands), for the benchmarks.
std::size_t FilledPictureBytes();

// Metafile output while MetafileOpen: the picture line, then per polygon its
// fill colour and corners in picture units. Null: nothing is written.
extern void (*MetafilePictureHook)();
extern void (*MetafilePolygonHook)(Rgb colour, uint16_t count, const int16_t* pictureXY);

inline constexpr uint16_t PixelBufferCorners = 16383;  // corners a polygon can have drawn
