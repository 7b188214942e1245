// picture_bands.h -- a picture's polygons filled by several workers at once.
//
// FillInBands fills polygons 0 .. count - 1 as FillPolygon would fill them
// one after another, on `workers` threads (draw_workers.h): the frame's
// window is cut into bands of lines, and each band is filled by one worker
// that takes the polygons reaching it in their order. polygon(context, n,
// pixels, fill) writes polygon n's corners as FillPolygon takes them (at
// most PixelBufferCorners) and its colour, and returns how many corners; it
// is called on every worker at once and may only read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/band_fill.h"

using BandPolygon = uint16_t (*)(const void* context, std::size_t n, int16_t* pixels, Rgb& fill);

void FillInBands(const BandFrame& frame, int workers, std::size_t count, BandPolygon polygon,
                 const void* context);

// Bytes FillInBands keeps between pictures.
std::size_t PictureBandsBytes();
