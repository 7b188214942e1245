// filled_picture.cpp -- the draw list and the filled picture.
#include "render/filled_picture.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

#include "graphics/buffered_drawing.h"
#include "graphics/colors.h"
#include "graphics/polygon_fill.h"
#include "graphics/primitives.h"
#include "platform/timing.h"
#include "render/draw_order.h"
#include "render/lighting.h"
#include "render/lighting_terms.h"
#include "render/picture.h"
#include "render/projection.h"
#include "render/view_state.h"
#include "scene/transform.h"

void (*MetafilePictureHook)() = nullptr;
void (*MetafilePolygonHook)(Rgb, uint16_t, const int16_t*) = nullptr;

namespace {

// This picture's projections of the scene's points by point store index,
// with their pixel positions: computed for all of a body's points before its
// polygons are taken, what ProjectToPicture and PictureToPixel give. While
// the body's polygons are taken, `done` stands for the ScreenDone of its own
// points (cleared first); the points get their Screen and ScreenDone when the
// body is finished.
struct ProjectedPoints {
    std::vector<Point> screen;
    std::vector<Vec> floats;  // screen as floats, for the lighting
    std::vector<PixelXY> pixels;
    std::vector<uint8_t> done;
    Vec light;  // LightSource as floats
};
ProjectedPoints Projected;

// The pixels of an item's first three corners, taken while its list was
// built; `own` when all three are points of the item's body (the picture
// draws another body's point at the Screen it has when the list is done).
struct FirstPixels {
    PixelXY corner[3];
    bool own;
};

// FirstPixels of the list's items as built, and in the list's order when
// `sorted` (the sort keeps them beside the items).
struct ListPixels {
    std::vector<FirstPixels> built, inOrder;
    bool sorted = false;
};
ListPixels ItemPixels;

// Makes room for every body's points (kept between pictures).
void SizeProjectedPoints() {
    std::size_t points = 0;
    for (uint16_t b = 1; b <= BodyCount; ++b)
        points =
            std::max(points, std::size_t(Bodies[b].Points) + std::size_t(Bodies[b].PointCount));
    if (Projected.screen.size() < points) {
        Projected.screen.resize(points);
        Projected.floats.resize(points);
        Projected.pixels.resize(points);
        Projected.done.resize(points);
    }
}

bool OwnPoint(const Body& body, uint32_t point) {
    return point - body.Points < static_cast<uint32_t>(body.PointCount);
}

// Before the body's polygons: its points projected, none of them done.
void StartBodyPoints(const Body& body) {
    const std::size_t first = body.Points, count = static_cast<std::size_t>(body.PointCount);
    ProjectPointsToPicture(body.Points, body.PointCount, &Projected.screen[first],
                           &Projected.pixels[first]);
    for (std::size_t i = first; i < first + count; ++i)
        Projected.floats[i] = AsFloats(Projected.screen[i]);
    std::fill_n(&Projected.done[first], count, uint8_t{0});
}

// After them: ScreenDone of every point of the body, Screen of those
// projected; block by block of the store.
void FinishBodyPoints(const Body& body) {
    constexpr uint32_t BlockPoints = 1u << PointBlockShift;
    const uint32_t end = body.Points + static_cast<uint32_t>(body.PointCount);
    for (uint32_t index = body.Points; index < end;) {
        ScenePoint* block = &PointAt(index);
        const uint32_t run = std::min(end - index, BlockPoints - (index & (BlockPoints - 1)));
        for (uint32_t k = 0; k < run; ++k, ++index) {
            block[k].ScreenDone = Projected.done[index];
            if (block[k].ScreenDone) block[k].Screen = Projected.screen[index];
        }
    }
}

// The corner's point, projected (once per picture), and as floats; wasNew
// when it was not projected yet.
inline const Point& Project(const Body& body, const Corner& corner, bool& wasNew, Vec& floats) {
    const uint32_t index = corner.Vertex;
    if (OwnPoint(body, index)) {
        wasNew = Projected.done[index] == 0;
        Projected.done[index] = 1;
        floats = Projected.floats[index];
        return Projected.screen[index];
    }
    ScenePoint& p = PointAt(index);  // another body's point
    wasNew = p.ScreenDone == 0;
    if (wasNew) ProjectToPicture(p);
    floats = AsFloats(p.Screen);
    return p.Screen;
}

// Visibility and brightness of a polygon from its first three projected
// corners (f: the same as floats).
bool Visible(const Point* const (&p)[3], const Vec (&f)[3], uint8_t& brightness) {
    if (BackFaceCulling) {
        const Triangle t = MakeTriangle(f[0], f[1], f[2]);
        if (FacesAwayOf(t)) return false;
        brightness =
            LightingOn ? static_cast<uint8_t>(128 + LightLevelOf(t, f[0], Projected.light)) : 0;
        return true;
    }
    const Point &p0 = *p[0], &p1 = *p[1], &p2 = *p[2], light = LightSource;
    if (!LightingOn) {
        brightness = 0;
        return true;
    }
    float t = 2.0f;  // no crossing: viewer and light on the same side
    LightSideParameter(p0, p1, p2, light, t);
    int r = std::abs(static_cast<int>(LightLevel(p0, p1, p2, light)));
    brightness = static_cast<uint8_t>((t > 1.0f || t < 0.0f) ? 128 + r : 128 - r);
    return true;
}

// The corners of one polygon: corner k at run[k] when the polygon lies in one
// block of the store (run not null), else at CornerAt(first + k).
struct CornerRun {
    uint32_t first;
    const Corner* run;
    const Corner& operator[](int32_t k) const {
        return run ? run[k] : CornerAt(first + static_cast<uint32_t>(k));
    }
};

// The corners of the polygon from corner `first` of the body, as PolygonLength
// counts them (at most 65535).
CornerRun PolygonAt(const Body& body, int32_t first, int32_t& length) {
    constexpr uint32_t BlockCorners = 1u << CornerBlockShift;
    const uint32_t index = body.Corners + static_cast<uint32_t>(first);
    const Corner* block = &CornerAt(index);
    const int32_t inBlock = static_cast<int32_t>(BlockCorners - (index & (BlockCorners - 1)));
    const int32_t limit = std::min(body.CornerCount - first, int32_t{65535});
    length = 0;
    while (length < limit) {
        const Corner& c = length < inBlock ? block[length] : CornerAt(index + length);
        ++length;
        if (c.Kind & CornerLast) break;
    }
    return {index, length <= inBlock ? block : nullptr};
}

// The draw item of the polygon whose first corner is corner `i` of body b.
bool MakeItem(uint16_t b, const Body& body, int32_t i, const CornerRun& corners, int32_t length,
              DrawItem& item, FirstPixels& pixels) {
    static constexpr Point NoNearest{32767, 32767, 32767}, NoFarthest{-32768, -32768, -32768};
    const Point* P[3];
    Vec F[3];
    int32_t ax = 0, ay = 0;
    const Point *nearest = &NoNearest, *farthest = &NoFarthest;
    for (int j = 0; j < 3; ++j) {
        bool wasNew;
        const Point& p = Project(body, corners[j], wasNew, F[j]);
        P[j] = &p;
        if (wasNew) {
            ax = std::max<int32_t>(ax, std::abs(p.x));
            ay = std::max<int32_t>(ay, std::abs(p.y));
        }
        if (p.z < nearest->z) nearest = &p;
        if (p.z > farthest->z) farthest = &p;
    }
    if (*nearest == *farthest) farthest = P[1];
    for (const Point* p : P) {
        if (!(*p == *nearest) && !(*p == *farthest)) {
            ax = p->x;  // the middle corner's x and y, with their signs
            ay = p->y;
            break;
        }
    }
    int16_t nearZ = nearest->z, farZ = farthest->z;
    if (!Visible(P, F, item.Brightness)) return false;
    pixels.own = true;
    for (int j = 0; j < 3 && pixels.own; ++j) {
        const uint32_t point = corners[j].Vertex;
        pixels.own = OwnPoint(body, point);
        if (pixels.own) pixels.corner[j] = Projected.pixels[point];
    }
    for (int32_t j = 3; j < length; ++j) {
        const Corner& c = corners[j];
        if ((c.Kind & CornerKindMask) < CornerHiddenEdge) continue;
        bool wasNew;
        Vec unused;
        const Point& p = Project(body, c, wasNew, unused);
        ax = std::max<int32_t>(ax, std::abs(p.x));
        ay = std::max<int32_t>(ay, std::abs(p.y));
        nearZ = std::min(nearZ, p.z);
        farZ = std::max(farZ, p.z);
    }
    item.BodyNumber = b;
    item.FirstCorner = body.Corners + i;
    item.CornerTotal = static_cast<uint16_t>(length);
    item.NearDepth = nearZ;
    item.FarDepth = farZ;
    // 64-bit: two extents of 32768 would overflow a 32-bit sum
    int64_t sum = static_cast<int64_t>(ay) * ay + static_cast<int64_t>(ax) * ax;
    item.Extent = static_cast<int16_t>(
        std::min(32767.0, std::trunc(std::sqrt(static_cast<double>(sum / 2)))));
    return true;
}

// Polygons of the scene; TotalPolygons is a 16-bit count that wraps.
size_t ScenePolygons() {
    size_t polygons = 0;
    for (uint16_t b = 1; b <= BodyCount; ++b)
        polygons += static_cast<size_t>(Bodies[b].PolygonCount);
    return polygons;
}

uint64_t ShiftedField(uint32_t value, int shift) {
    return shift < 64 ? static_cast<uint64_t>(value) << shift : 0;  // a field of no bits
}

// Far to near through one number per item: NearDepth, FarDepth and Extent,
// each counted down from its largest value in the bits its spread needs,
// above the item's place counted from the end. The numbers start in that
// place's order, so a stable sort by the key bits alone puts the later of
// equal items first; the items are gathered by the sorted numbers through
// scratch. False, nothing changed, when the numbers need more than 64 bits.
bool SortByPackedKeys(DrawItem* items, DrawItem* scratch, std::size_t n) {
    if (n == 0) return true;
    int16_t nearMin = INT16_MAX, nearMax = INT16_MIN, farMin = INT16_MAX, farMax = INT16_MIN,
            extentMin = INT16_MAX, extentMax = INT16_MIN;
    for (std::size_t i = 0; i < n; ++i) {
        nearMin = std::min(nearMin, items[i].NearDepth);
        nearMax = std::max(nearMax, items[i].NearDepth);
        farMin = std::min(farMin, items[i].FarDepth);
        farMax = std::max(farMax, items[i].FarDepth);
        extentMin = std::min(extentMin, items[i].Extent);
        extentMax = std::max(extentMax, items[i].Extent);
    }
    auto bitsOf = [](int16_t low, int16_t high) {
        return static_cast<int>(std::bit_width(static_cast<uint32_t>(high - low)));
    };
    const int extentShift = static_cast<int>(std::bit_width(n - 1));
    const int farShift = extentShift + bitsOf(extentMin, extentMax);
    const int nearShift = farShift + bitsOf(farMin, farMax);
    const int bits = nearShift + bitsOf(nearMin, nearMax);
    if (bits > 64) return false;
    static std::vector<uint64_t> keys;
    keys.resize(2 * n);
    for (std::size_t place = 0; place < n; ++place) {
        const DrawItem& d = items[n - 1 - place];
        keys[place] = ShiftedField(static_cast<uint32_t>(nearMax - d.NearDepth), nearShift) |
                      ShiftedField(static_cast<uint32_t>(farMax - d.FarDepth), farShift) |
                      ShiftedField(static_cast<uint32_t>(extentMax - d.Extent), extentShift) |
                      place;
    }
    const uint64_t* sorted = SortKeys(keys.data(), keys.data() + n, n, extentShift, bits);
    const uint64_t place = (uint64_t(1) << extentShift) - 1;          // the place bits
    if (ItemPixels.inOrder.size() < n) ItemPixels.inOrder.resize(n);  // kept between pictures
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t built = n - 1 - (sorted[j] & place);
        scratch[j] = items[built];
        ItemPixels.inOrder[j] = ItemPixels.built[built];
    }
    std::copy(scratch, scratch + n, items);
    ItemPixels.sorted = true;
    return true;
}

}  // namespace

void BuildDrawList(std::vector<DrawItem>& items) {
    items.clear();
    // the items, and behind them as many again for sorting: one allocation
    items.reserve(2 * ScenePolygons());
    SizeProjectedPoints();
    Projected.light = AsFloats(LightSource);
    ItemPixels.built.clear();
    ItemPixels.sorted = false;
    for (uint16_t b = 1; b <= BodyCount; ++b) {
        const Body& body = Bodies[b];
        StartBodyPoints(body);
        for (int32_t i = 0; i < body.CornerCount; ++i) {
            if (CornerAt(body.Corners + i).Kind != CornerStart) continue;
            int32_t length;
            const CornerRun corners = PolygonAt(body, i, length);
            if (length >= 3) {
                DrawItem item;
                FirstPixels pixels;
                if (MakeItem(b, body, i, corners, length, item, pixels)) {
                    items.push_back(item);
                    ItemPixels.built.push_back(pixels);
                }
            }
            i += length - 1;
        }
        FinishBodyPoints(body);
    }
    // far to near; among equal keys the later polygon first
    const std::size_t n = items.size();
    items.resize(2 * n);
    if (!SortByPackedKeys(items.data(), items.data() + n, n))
        SortFarToNear(items.data(), items.data() + n, n);
    items.resize(n);
}

void DrawFilledPicture() {
    SavedDrawing saved;
    UsePictureWindow(saved);
    std::vector<DrawItem> items;
    BuildDrawList(items);
    if (ScenePolygons() < 25) Delay(500);  // small scenes would flash by
    ClearWindow();
    std::vector<int16_t> pixels(2 * PixelBufferCorners);
    std::vector<int16_t> picture;
    if (MetafileOpen) {
        picture.resize(2 * PixelBufferCorners);
        if (MetafilePictureHook) MetafilePictureHook();
    }
    if (ClockOn) DrawClockDial();
    // the first three corners' pixels beside the items, where the sort kept them
    const FirstPixels* first = ItemPixels.sorted ? ItemPixels.inOrder.data() : nullptr;
    // an item whose first three pixels are ready needs its corners only for more
    auto needsCorners = [&](std::size_t n) {
        return !first || !first[n].own || items[n].CornerTotal > 3 || MetafileOpen || !LightingOn;
    };
    for (std::size_t n = 0; n < items.size(); ++n) {
        // The list is in depth order, its polygons' records anywhere in the
        // stores: the corners of the item 16 places on and the points of the
        // item 8 places on are fetched into the cache now. (Written out here:
        // a function of prefetches alone counts as pure, and its call goes.)
        if (n + 16 < items.size() && needsCorners(n + 16))
            __builtin_prefetch(&CornerAt(items[n + 16].FirstCorner));
        if (n + 8 < items.size() && needsCorners(n + 8)) {
            const DrawItem& later = items[n + 8];
            const uint16_t corners = std::min<uint16_t>(later.CornerTotal, 4);
            for (uint16_t k = 0; k < corners; ++k) {
                const uint32_t point = CornerAt(later.FirstCorner + k).Vertex;
                if (point < Projected.pixels.size()) __builtin_prefetch(&Projected.pixels[point]);
            }
        }
        const DrawItem& item = items[n];
        const Body& body = Bodies[item.BodyNumber];
        const Rgb colour = body.Colour;
        Rgb fill{static_cast<uint8_t>(item.Brightness * colour.r / 255),
                 static_cast<uint8_t>(item.Brightness * colour.g / 255),
                 static_cast<uint8_t>(item.Brightness * colour.b / 255)};
        uint16_t count = std::min(item.CornerTotal, PixelBufferCorners);
        uint16_t k = 0;
        if (first && first[n].own && !MetafileOpen)
            for (; k < 3; ++k) {
                pixels[2 * k] = first[n].corner[k].x;
                pixels[2 * k + 1] = first[n].corner[k].y;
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
            if (MetafileOpen) {
                const Point& s = PointAt(c.Vertex).Screen;
                picture[2 * k] = s.x;
                picture[2 * k + 1] = s.y;
            }
        }
        if (MetafileOpen && MetafilePolygonHook) MetafilePolygonHook(fill, count, picture.data());
        SetDrawColor(fill);
        FillPolygon(count, pixels.data());
        if (!LightingOn) {
            SetLineWidth(0, 0, 1);
            SetDrawColor(colour);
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
    if (StatusFieldOn) DrawStatusAngles();
    RestoreWindow(saved);
    if (BufferedDrawing) FlushBuffer();
}
