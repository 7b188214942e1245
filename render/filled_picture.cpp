// filled_picture.cpp -- the filled picture: the draw list's items filled in order, on one
// worker or in bands on several.
#include "render/filled_picture.h"

#include <algorithm>
#include <cstring>

#include "graphics/band_fill.h"
#include "graphics/buffered_drawing.h"
#include "graphics/colors.h"
#include "graphics/draw_workers.h"
#include "graphics/polygon_fill.h"
#include "graphics/primitives.h"
#include "platform/machine/timing.h"
#include "render/draw_list_parts.h"
#include "render/lighting.h"
#include "render/lighting_terms.h"
#include "render/picture.h"
#include "render/picture_bands.h"
#include "render/projection.h"
#include "render/view_state.h"

void (*MetafilePictureHook)() = nullptr;
void (*MetafilePolygonHook)(Rgb, uint16_t, const int16_t*) = nullptr;

namespace {

// Polygons of the scene; TotalPolygons is a 16-bit count that wraps.
size_t ScenePolygons() {
    size_t polygons = 0;
    for (uint16_t b = 1; b <= BodyCount; ++b)
        polygons += static_cast<size_t>(Bodies[b].PolygonCount);
    return polygons;
}

Rgb FillColour(const DrawItem& item) {
    const Rgb colour = Bodies[item.BodyNumber].Colour;
    return {static_cast<uint8_t>(item.Brightness * colour.r / 255),
            static_cast<uint8_t>(item.Brightness * colour.g / 255),
            static_cast<uint8_t>(item.Brightness * colour.b / 255)};
}

// The item's corners as pixels into `pixels`, and in picture units into
// `picture` when it is not null; first: its FirstPixels, or null. Returns how
// many (at most PixelBufferCorners). Reads only.
uint16_t ItemCorners(const DrawItem& item, const FirstPixels* first, int16_t* pixels,
                     int16_t* picture) {
    const Body& body = Bodies[item.BodyNumber];
    const uint16_t count = std::min(item.CornerTotal, PixelBufferCorners);
    uint16_t k = 0;
    if (first && first->Own() && !picture) {  // earns 20 % on BM_FilledPictureWorkers/.../1
        static_assert(sizeof(first->corner) == 6 * sizeof(int16_t));  // x, y of three
        std::memcpy(pixels, first->corner, sizeof(first->corner));
        k = 3;
    }
    for (; k < count; ++k) {
        const Corner& c = CornerAt(item.FirstCorner + k);
        // BuildDrawList projected the first three corners and those of
        // kind 4 and 5 in this picture: their pixels are in Projected
        const bool projected = k < 3 || (c.Kind & CornerKindMask) >= CornerHiddenEdge;
        if (projected && OwnPoint(body, c.Vertex)) {
            pixels[2 * k] = Projected.pixels[c.Vertex].x;
            pixels[2 * k + 1] = Projected.pixels[c.Vertex].y;
        } else {
            const Point& s = PointAt(c.Vertex).Screen;
            PictureToPixel(s.x, s.y, pixels[2 * k], pixels[2 * k + 1]);
        }
        if (picture) {
            const Point& s = PointAt(c.Vertex).Screen;
            picture[2 * k] = s.x;
            picture[2 * k + 1] = s.y;
        }
    }
    return count;
}

// The list's items one by one, as the picture has them drawn: metafile
// records, fill, outlines.
void DrawItems(const ListOrder& list) {
    std::vector<int16_t> pixels(2 * PixelBufferCorners);
    std::vector<int16_t> picture(MetafileOpen ? 2 * PixelBufferCorners : 0);
    // an item whose first three pixels are ready needs its corners only for
    // more (read once: this only decides which records are fetched early)
    const bool everyCorner = MetafileOpen || !LightingOn;
    auto needsCorners = [&](std::size_t at) {
        return everyCorner || !list.pixels[at].Own() || list.items[at].CornerTotal > 3;
    };
    for (std::size_t n = 0; n < list.count; ++n) {
        // The list is in depth order, its items and their polygons' records
        // anywhere: the item 64 places on, the corners of the one 32 places
        // on and the points of the one 16 places on are fetched into the cache
        // now. (Written out here: a function of prefetches alone counts as
        // pure, and its call goes.)
        if (n + 64 < list.count) {
            const std::size_t at = list.At(n + 64);
            __builtin_prefetch(&list.items[at]);
            __builtin_prefetch(&list.pixels[at]);
        }
        if (n + 32 < list.count && needsCorners(list.At(n + 32)))
            __builtin_prefetch(&CornerAt(list.items[list.At(n + 32)].FirstCorner));
        if (n + 16 < list.count && needsCorners(list.At(n + 16))) {
            const DrawItem& later = list.items[list.At(n + 16)];
            const uint16_t corners = std::min<uint16_t>(later.CornerTotal, 4);
            for (uint16_t k = 0; k < corners; ++k) {
                const uint32_t point = CornerAt(later.FirstCorner + k).Vertex;
                if (point < Projected.pixels.size()) __builtin_prefetch(&Projected.pixels[point]);
            }
        }
        const std::size_t at = list.At(n);
        const DrawItem& item = list.items[at];
        const Rgb fill = FillColour(item);
        const uint16_t count = ItemCorners(item, &list.pixels[at], pixels.data(),
                                           MetafileOpen ? picture.data() : nullptr);
        if (MetafileOpen && MetafilePolygonHook) MetafilePolygonHook(fill, count, picture.data());
        SetDrawColor(fill);
        FillPolygon(count, pixels.data());
        if (!LightingOn) {
            SetLineWidth(0, 0, 1);
            SetDrawColor(Bodies[item.BodyNumber].Colour);
            for (uint16_t k = 0; k < count; ++k) {
                uint8_t kind = CornerAt(item.FirstCorner + k).Kind & CornerKindMask;
                if (kind == CornerVisibleEdge)
                    LineTo(pixels[2 * k], pixels[2 * k + 1]);
                else
                    MoveTo(pixels[2 * k], pixels[2 * k + 1]);
            }
            LineTo(pixels[0], pixels[1]);  // the closing edge is always drawn
        }
    }
}

// The same on several workers: the metafile's records first, in list order,
// then the fills in bands. Lit pictures only (the outlines go through LineTo).
uint16_t BandItem(const void* context, std::size_t n, int16_t* pixels, Rgb& fill) {
    const auto& list = *static_cast<const ListOrder*>(context);
    const std::size_t at = list.At(n);
    fill = FillColour(list.items[at]);
    return ItemCorners(list.items[at], &list.pixels[at], pixels, nullptr);
}

void DrawItemsInBands(const ListOrder& list, const BandFrame& frame, int workers) {
    if (MetafileOpen && MetafilePolygonHook) {
        std::vector<int16_t> pixels(2 * PixelBufferCorners), picture(2 * PixelBufferCorners);
        for (std::size_t n = 0; n < list.count; ++n) {
            const DrawItem& item = list.items[list.At(n)];
            const uint16_t count = ItemCorners(item, nullptr, pixels.data(), picture.data());
            MetafilePolygonHook(FillColour(item), count, picture.data());
        }
    }
    FillInBands(frame, workers, list.count, BandItem, &list);
}

BandFrame Frame;  // the bank windows of the picture drawn in bands

}  // namespace

void DrawFilledPicture() {
    SavedDrawing saved;
    UsePictureWindow(saved);
    const ListOrder list = SortDrawList();
    if (ScenePolygons() < 25) Delay(500);  // small scenes would flash by
    ClearWindow();
    if (MetafileOpen && MetafilePictureHook) MetafilePictureHook();
    if (ClockOn) DrawClockDial();
    // several workers for lit pictures in the packed modes (the planar ones
    // draw through the card's registers, the outlines through LineTo)
    const int workers = LightingOn ? DrawWorkers() : 1;
    if (workers > 1 && list.count > 1 && OpenBandFrame(Frame))
        DrawItemsInBands(list, Frame, workers);
    else
        DrawItems(list);
    if (StatusFieldOn) DrawStatusAngles();
    RestoreWindow(saved);
    if (BufferedDrawing) FlushBuffer();
}

std::size_t FilledPictureBytes() {
    return DrawListBytes() + PictureBandsBytes();
}
