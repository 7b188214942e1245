// draw_list.cpp -- the draw list: the scene projected, its polygons' items, sorted far to near.
#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "graphics/draw_workers.h"
#include "render/draw_list_parts.h"
#include "render/draw_order.h"
#include "render/filled_picture.h"
#include "render/lighting.h"
#include "render/lighting_terms.h"
#include "render/projection.h"
#include "render/view_state.h"
#include "scene/transform.h"

ProjectedPoints Projected;

namespace {

// The spread of each key over the items built, part by part, then together:
// NearDepth, FarDepth - NearDepth (for equal NearDepth ordered as FarDepth)
// and Extent.
struct Spread {
    int32_t nearMin = INT32_MAX, nearMax = INT32_MIN, spanMin = INT32_MAX, spanMax = INT32_MIN,
            extentMin = INT32_MAX, extentMax = INT32_MIN;
    void Take(const DrawItem& d) { Take(d.NearDepth, d.FarDepth, d.Extent); }
    void Take(int16_t nearDepth, int16_t farDepth, int16_t extent) {
        const int32_t span = int32_t{farDepth} - nearDepth;
        nearMin = std::min<int32_t>(nearMin, nearDepth);
        nearMax = std::max<int32_t>(nearMax, nearDepth);
        spanMin = std::min(spanMin, span), spanMax = std::max(spanMax, span);
        TakeExtent(extent);
    }
    void TakeExtent(int16_t extent) {
        extentMin = std::min<int32_t>(extentMin, extent);
        extentMax = std::max<int32_t>(extentMax, extent);
    }
    void Take(const Spread& o) {
        nearMin = std::min(nearMin, o.nearMin), nearMax = std::max(nearMax, o.nearMax);
        spanMin = std::min(spanMin, o.spanMin), spanMax = std::max(spanMax, o.spanMax);
        extentMin = std::min(extentMin, o.extentMin);
        extentMax = std::max(extentMax, o.extentMax);
    }
};

// The list's items as built, `count` of them, with their FirstPixels; room
// for every polygon of the scene, kept between pictures.
struct BuiltList {
    LargeVector<DrawItem> items;
    LargeVector<FirstPixels> pixels;
    LargeVector<uint64_t> keys;  // the sort's numbers, and as many again for its passes
    std::size_t count = 0;       // the end of the items built: a body built in parts leaves gaps
    struct Run {
        std::size_t first, count;
    };
    std::vector<Run> runs;  // where the items are, in the order built
    Spread spread;          // of the items built
    std::size_t Items() const {
        std::size_t n = 0;
        for (const Run& r : runs) n += r.count;
        return n;
    }
    void Add(std::size_t first, std::size_t n) {
        if (n == 0) return;
        if (!runs.empty() && runs.back().first + runs.back().count == first)
            runs.back().count += n;
        else
            runs.push_back({first, n});
    }
};
BuiltList Built;

// Makes room for every body's points (kept between pictures).
void SizeProjectedPoints() {
    std::size_t points = 0;
    for (uint16_t b = 1; b <= BodyCount; ++b)
        points =
            std::max(points, std::size_t(Bodies[b].Points) + std::size_t(Bodies[b].PointCount));
    if (Projected.screen.size() < points) {
        Projected.screen.resize(points);
        Projected.pixels.resize(points);
        Projected.done.resize(points);
    }
}

// A body's points in the store as values, for loops that store into `done`:
// those byte stores may alias anything, and a Body would be read again.
struct PointRun {
    uint32_t first, count;
};
PointRun PointsOf(const Body& body) {
    return {body.Points, static_cast<uint32_t>(body.PointCount)};
}
bool OwnPoint(PointRun points, uint32_t point) {
    return point - points.first < points.count;
}

// Calls part(begin, end) for ranges that cut first .. end - 1, each at
// least `least` long, up to MaxParts of them: the workers take them in turn
// (one range: the caller alone). A worker held up leaves its later ranges
// to the others.
constexpr int MaxParts = 4 * MaxDrawWorkers;
template <class Part>
void InParts(std::size_t first, std::size_t end, std::size_t least, Part part) {
    const std::size_t count = end - first;
    const int workers = static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(DrawWorkers()), count / least));
    if (workers <= 1) {
        part(first, end);
        return;
    }
    const auto parts = static_cast<std::size_t>(
        std::min<std::size_t>(static_cast<std::size_t>(4 * workers), count / least));
    std::atomic<std::size_t> next{0};
    auto run = [&](int) {
        for (std::size_t p; (p = next.fetch_add(1, std::memory_order_relaxed)) < parts;)
            part(first + count * p / parts, first + count * (p + 1) / parts);
    };
    RunOnWorkers(workers, run);
}

constexpr std::size_t PartPoints = 16384;  // points of a part at least
constexpr std::size_t PartItems = 65536;   // items of a part of the sort at least

// Before the body's polygons: its points projected, none of them done.
void StartBodyPoints(const Body& body) {
    const std::size_t first = body.Points, count = static_cast<std::size_t>(body.PointCount);
    InParts(first, first + count, PartPoints, [](std::size_t begin, std::size_t end) {
        ProjectPointsToPicture(static_cast<uint32_t>(begin), static_cast<int32_t>(end - begin),
                               &Projected.screen[begin], &Projected.pixels[begin]);
        std::fill_n(&Projected.done[begin], end - begin, uint8_t{0});
    });
}

// After them: ScreenDone of every point of the body, Screen of those
// projected; block by block of the store.
void FinishBodyPoints(const Body& body) {
    const std::size_t first = body.Points, count = static_cast<std::size_t>(body.PointCount);
    InParts(first, first + count, PartPoints, [](std::size_t begin, std::size_t end) {
        constexpr uint32_t BlockPoints = 1u << PointBlockShift;
        const uint8_t* done = Projected.done.data();  // read once: ScreenDone's stores alias
        const Point* screen = Projected.screen.data();
        for (auto index = static_cast<uint32_t>(begin); index < end;) {
            ScenePoint* block = &PointAt(index);
            const uint32_t run = std::min(static_cast<uint32_t>(end) - index,
                                          BlockPoints - (index & (BlockPoints - 1)));
            for (uint32_t k = 0; k < run; ++k, ++index) {
                block[k].ScreenDone = done[index];
                if (done[index]) block[k].Screen = screen[index];
            }
        }
    });
}

// A body's own points marked done while its polygons are taken: in the
// picture's done bytes, or in one worker's bits for its part of the polygons.
struct DoneBytes {
    static constexpr bool Part = false, foreign = false;
    uint8_t* done;
    bool Test(uint32_t point) const { return done[point]; }
    void Set(uint32_t point) { done[point] = 1; }
};

// An item of a part whose Extent depends on points done before the part
// (its first three corners are no more than two points): set again when
// the parts are done. New: the corners new within the part.
struct Unsettled {
    std::size_t slot;
    uint32_t point[3];
    uint8_t isNew;         // bit j: corner j
    int32_t restX, restY;  // the largest |x|, |y| of its later corners (INT32_MIN: none)
};

struct DoneBits {
    static constexpr bool Part = true;
    uint64_t* bits;  // bit i: point first + i
    uint32_t first;
    std::vector<Unsettled>* unsettled;
    bool foreign = false;  // a polygon with another body's point: the body goes unparted
    bool Test(uint32_t point) const {
        const uint32_t i = point - first;
        return bits[i >> 6] >> (i & 63) & 1;
    }
    void Set(uint32_t point) {
        const uint32_t i = point - first;
        bits[i >> 6] |= uint64_t{1} << (i & 63);
    }
};

// The corner's point, projected (once per picture), and as floats; wasNew
// when it was not projected yet. In a part another body's point is left alone.
template <class Marks>
inline const Point& Project(PointRun own, const Corner& corner, bool& wasNew, Vec& floats,
                            Marks& marks) {
    const uint32_t index = corner.Vertex;
    if (OwnPoint(own, index)) {
        wasNew = !marks.Test(index);
        marks.Set(index);
        floats = AsFloats(Projected.screen[index]);
        return Projected.screen[index];
    }
    if constexpr (Marks::Part) {
        static constexpr Point None{};
        marks.foreign = true;
        wasNew = false;
        floats = {};
        return None;
    }
    ScenePoint& p = PointAt(index);  // another body's point
    wasNew = p.ScreenDone == 0;
    if (wasNew) ProjectToPicture(p);
    floats = AsFloats(p.Screen);
    return p.Screen;
}

// Visibility and brightness of a polygon from its first three projected
// corners (f: the same as floats).
[[gnu::always_inline]] inline bool Visible(const Point* const (&p)[3], const Vec (&f)[3],
                                           uint8_t& brightness) {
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
[[gnu::always_inline]] inline CornerRun PolygonAt(const Body& body, int32_t first,
                                                  int32_t& length) {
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

// NearDepth, FarDepth and the extent's ax, ay from the first three projected
// corners, taken one by one (isNew: projected by this polygon). Near and far
// are the first corners of the smallest and largest z; the corner that is
// neither gives ax and ay with their signs, else they are the largest |x|
// and |y| of the new corners.
struct FirstThree {
    // A point as one number (x, y, z in 16 bits each): compared and chosen
    // without branches, since which corner is nearest is anyone's guess.
    static uint64_t Packed(const Point& p) {
        return uint64_t{static_cast<uint16_t>(p.x)} | uint64_t{static_cast<uint16_t>(p.y)} << 16 |
               uint64_t{static_cast<uint16_t>(p.z)} << 32;
    }
    static int16_t Z(uint64_t packed) { return static_cast<int16_t>(packed >> 32); }
    // at the 16-bit ends the start values stay: near or far is then no corner
    uint64_t nearest = Packed({32767, 32767, 32767}), farthest = Packed({-32768, -32768, -32768});
    int32_t ax = 0, ay = 0;

    void Take(const Point& p, bool isNew) {
        const int32_t x = std::abs(p.x), y = std::abs(p.y);
        ax = isNew && x > ax ? x : ax;
        ay = isNew && y > ay ? y : ay;
        const uint64_t q = Packed(p);
        nearest = p.z < Z(nearest) ? q : nearest;
        farthest = p.z > Z(farthest) ? q : farthest;
    }
    // After the three corners P: the middle one, if any, gives ax and ay.
    // False when there is none (then ax and ay are those of the new corners).
    bool Finish(const Point* const (&P)[3]) {
        const uint64_t q0 = Packed(*P[0]), q1 = Packed(*P[1]), q2 = Packed(*P[2]);
        if (nearest == farthest) farthest = q1;
        const bool m0 = q0 != nearest && q0 != farthest, m1 = q1 != nearest && q1 != farthest,
                   m2 = q2 != nearest && q2 != farthest;
        // the first that is neither: its x and y, with their signs
        const uint64_t middle = m0 ? q0 : m1 ? q1 : q2;
        const bool found = m0 | m1 | m2;
        ax = found ? static_cast<int16_t>(middle) : ax;
        ay = found ? static_cast<int16_t>(middle >> 16) : ay;
        return found;
    }
    int16_t NearZ() const { return Z(nearest); }
    int16_t FarZ() const { return Z(farthest); }
};

// trunc(sqrt((ay² + ax²) / 2)), at most 32767. |ax|, |ay| <= 32768: the sum
// fits in 32 unsigned bits, and the double root of an integer below 2^53
// truncates to its integer root, as the conversion does.
int16_t ExtentOf(int32_t ax, int32_t ay) {
    const uint32_t sum = static_cast<uint32_t>(ay * ay) + static_cast<uint32_t>(ax * ax);
    const auto root = static_cast<int32_t>(std::sqrt(static_cast<double>(sum >> 1)));
    return static_cast<int16_t>(std::min(root, int32_t{32767}));
}

// The draw item of the polygon whose first corner is corner `i` of body b.
template <class Marks>
bool MakeItem(uint16_t b, const Body& body, int32_t i, const CornerRun& corners, int32_t length,
              DrawItem& item, FirstPixels& pixels, Marks& marks, std::size_t slot) {
    const PointRun own = PointsOf(body);
    const Point* P[3];
    Vec F[3];
    FirstThree keys;
    uint8_t isNew = 0;
    for (int j = 0; j < 3; ++j) {
        bool wasNew;
        P[j] = &Project(own, corners[j], wasNew, F[j], marks);
        keys.Take(*P[j], wasNew);
        isNew |= static_cast<uint8_t>(wasNew << j);
    }
    const bool middle = keys.Finish(P);
    int16_t nearZ = keys.NearZ(), farZ = keys.FarZ();
    int32_t restX = INT32_MIN, restY = INT32_MIN;
    if (marks.foreign || !Visible(P, F, item.Brightness)) return false;
    pixels = NotOwn;
    if (OwnPoint(own, corners[0].Vertex) && OwnPoint(own, corners[1].Vertex) &&
        OwnPoint(own, corners[2].Vertex))
        for (int j = 0; j < 3; ++j) pixels.corner[j] = Projected.pixels[corners[j].Vertex];
    for (int32_t j = 3; j < length; ++j) {
        const Corner& c = corners[j];
        if ((c.Kind & CornerKindMask) < CornerHiddenEdge) continue;
        bool isNewToo;
        Vec unused;
        const Point& p = Project(own, c, isNewToo, unused, marks);
        restX = std::max<int32_t>(restX, std::abs(p.x));
        restY = std::max<int32_t>(restY, std::abs(p.y));
        nearZ = std::min(nearZ, p.z);
        farZ = std::max(farZ, p.z);
    }
    if (marks.foreign) return false;
    if constexpr (Marks::Part)
        if (!middle)
            marks.unsettled->push_back({slot,
                                        {corners[0].Vertex, corners[1].Vertex, corners[2].Vertex},
                                        isNew,
                                        restX,
                                        restY});
    item.BodyNumber = b;
    item.FirstCorner = body.Corners + i;
    item.CornerTotal = static_cast<uint16_t>(length);
    item.NearDepth = nearZ;
    item.FarDepth = farZ;
    item.Extent = ExtentOf(std::max(keys.ax, restX), std::max(keys.ay, restY));
    return true;
}

// A key's field: a field of no bits may start at bit 64, and its value is 0.
uint64_t ShiftedField(uint32_t value, int shift) {
    return static_cast<uint64_t>(value) << (shift & 63);
}

// Calls f(k, built) for k = begin .. end - 1, where item `built` of Built is
// the k-th from the end in the order built.
template <class F>
void FromTheEnd(std::size_t begin, std::size_t end, F f) {
    std::size_t k = 0;
    for (std::size_t r = Built.runs.size(); r-- > 0 && k < end;) {
        const BuiltList::Run run = Built.runs[r];
        if (k + run.count > begin)
            for (std::size_t o = begin > k ? begin - k : 0; o < run.count && k + o < end; ++o)
                f(k + o, run.first + run.count - 1 - o);
        k += run.count;
    }
}

// Far to near through one number per item: NearDepth, FarDepth - NearDepth
// and Extent, each counted down from its largest value in the bits its
// spread needs, above the item's place in Built counted from the end. The
// numbers start in that place's order, so a stable sort by the key bits
// alone puts the later of equal items first. Where the keys and the place
// need more than 64 bits, Extent is sorted first and the depths then, above
// each item's rank in that order (a stable sort by the lower keys first is
// the sort by all). The sorted numbers end with the places.
ListOrder SortBuilt(std::size_t n) {
    const std::size_t end = Built.count;  // places run up to end - 1
    ListOrder list{Built.items.data(), Built.pixels.data(), nullptr, 0, end - 1, n};
    if (n == 0) return list;
    const DrawItem* items = Built.items.data();
    const Spread all = Built.spread;
    auto bitsOf = [](int32_t low, int32_t high) {
        return static_cast<int>(std::bit_width(static_cast<uint32_t>(high - low)));
    };
    const int placeBits = static_cast<int>(std::bit_width(end - 1));
    const int extentBits = bitsOf(all.extentMin, all.extentMax),
              depthBits = bitsOf(all.spanMin, all.spanMax) + bitsOf(all.nearMin, all.nearMax);
    const bool oneRound = placeBits + extentBits + depthBits <= 64;
    LargeVector<uint64_t>& keys = Built.keys;
    keys.resize((oneRound ? 2 : 3) * n);
    // the depths above `low` bits; the extent above the place bits in one round
    auto depthKey = [&](const DrawItem& d, int low) {
        const int spanShift = low, nearShift = spanShift + bitsOf(all.spanMin, all.spanMax);
        const int32_t span = int32_t{d.FarDepth} - d.NearDepth;
        return ShiftedField(static_cast<uint32_t>(all.nearMax - d.NearDepth), nearShift) |
               ShiftedField(static_cast<uint32_t>(all.spanMax - span), spanShift);
    };
    InParts(0, n, PartItems, [&](std::size_t begin, std::size_t last) {
        FromTheEnd(begin, last, [&](std::size_t k, std::size_t built) {
            const DrawItem& d = items[built];
            const uint64_t key =
                ShiftedField(static_cast<uint32_t>(all.extentMax - d.Extent), placeBits) |
                (end - 1 - built);
            keys[k] = oneRound ? key | depthKey(d, placeBits + extentBits) : key;
        });
    });
    uint64_t* order = SortKeys(keys.data(), keys.data() + n, n, placeBits,
                               placeBits + extentBits + (oneRound ? depthBits : 0));
    if (!oneRound) {
        const int rankBits = static_cast<int>(std::bit_width(n - 1));
        const uint64_t rankMask = (uint64_t(1) << rankBits) - 1,
                       placeMask = (uint64_t(1) << placeBits) - 1;
        uint64_t* ranked = order == keys.data() ? keys.data() + n : keys.data();
        uint64_t* scratch = keys.data() + 2 * n;
        for (std::size_t k = 0; k < n; ++k)
            ranked[k] = depthKey(items[end - 1 - (order[k] & placeMask)], rankBits) | k;
        uint64_t* byDepth = SortKeys(ranked, scratch, n, rankBits, rankBits + depthBits);
        for (std::size_t j = 0; j < n; ++j) byDepth[j] = order[byDepth[j] & rankMask];
        order = byDepth;
    }
    list.sorted = order;
    list.placeMask = (uint64_t(1) << placeBits) - 1;
    return list;
}

// Projected's arrays for one body's polygons, read once: the stores through
// `done` may alias anything, and would have them read again per polygon.
struct ProjectedArrays {
    const Point* screen;
    const PixelXY* pixels;
    Vec light;
};

// Triangles of the body's own points with back faces dropped, a chunk at a
// time: the corners' points gathered first, so that the floats of the
// back-face test and the light go four triangles at a time.
constexpr int32_t ChunkTriangles = 128;
struct TriangleChunk {
    uint32_t v[3][ChunkTriangles];                   // the corners' points
    uint8_t old[ChunkTriangles];                     // bit j: corner j's point done before
    int16_t p[3][3][ChunkTriangles];                 // corner j's x, y, z
    int32_t away[ChunkTriangles];                    // facing away: dropped
    float num[ChunkTriangles], den[ChunkTriangles];  // LightTerms
};

// What MakeItem gives the triangles of the body's own points one after
// another from corner c (store index first) on, within `corners` corners and
// ChunkTriangles triangles, without its calls: the items and pixels of those
// drawn from items[0] and pixels[0] on, their keys into `taken`, and how many;
// `taking` the triangles taken. Every corner's point is marked done.
template <class Marks>
std::size_t MakeOwnTriangles(const ProjectedArrays& at, uint16_t b, uint32_t first, const Corner* c,
                             int32_t corners, PointRun points, bool lit, bool viewer,
                             DrawItem* items, FirstPixels* pixels, Marks& marks, std::size_t slot,
                             TriangleChunk& ch, Spread& taken, int32_t& taking) {
    // the points and which were done before (all three tested, then set: a
    // corner repeated counts as new twice or not at all)
    const Point* screen = at.screen;
    int32_t m = 0;
    for (; m < ChunkTriangles && 3 * m + 2 < corners; ++m) {
        const Corner* t3 = c + 3 * m;
        if (t3[0].Kind != CornerStart || (t3[1].Kind & CornerLast) || !(t3[2].Kind & CornerLast))
            break;
        const uint32_t v0 = t3[0].Vertex, v1 = t3[1].Vertex, v2 = t3[2].Vertex;
        if (std::max({v0 - points.first, v1 - points.first, v2 - points.first}) >= points.count)
            break;
        ch.v[0][m] = v0, ch.v[1][m] = v1, ch.v[2][m] = v2;
        ch.old[m] = static_cast<uint8_t>(int{marks.Test(v0)} | int{marks.Test(v1)} << 1 |
                                         int{marks.Test(v2)} << 2);
        marks.Set(v0), marks.Set(v1), marks.Set(v2);
        for (int j = 0; j < 3; ++j) {
            const Point& p = screen[t3[j].Vertex];
            ch.p[j][0][m] = p.x, ch.p[j][1][m] = p.y, ch.p[j][2][m] = p.z;
        }
    }
    taking = m;
    // the back-face test and the light's terms, as MakeTriangle and
    // LightLevelOf form them
    const Vec light = at.light;
    for (int32_t t = 0; t < m; ++t) {
        Vec p[3];
        for (int j = 0; j < 3; ++j)
            p[j] = {static_cast<float>(ch.p[j][0][t]), static_cast<float>(ch.p[j][1][t]),
                    static_cast<float>(ch.p[j][2][t])};
        const Triangle tri = MakeTriangle(p[0], p[1], p[2]);
        ch.away[t] = viewer & FacesAwayOfViewer(tri);
        const LightTerms terms = LightTermsOf(tri, p[0], light);
        ch.num[t] = terms.num;
        ch.den[t] = terms.den;
    }
    // the items of those drawn
    std::size_t n = 0;
    Spread spread;  // in registers
    for (int32_t t = 0; t < m; ++t) {
        if (ch.away[t]) continue;
        const uint32_t v0 = ch.v[0][t], v1 = ch.v[1][t], v2 = ch.v[2][t];
        const Point &p0 = screen[v0], &p1 = screen[v1], &p2 = screen[v2];
        const uint8_t old = ch.old[t];
        FirstThree keys;
        keys.Take(p0, !(old & 1));
        keys.Take(p1, !(old & 2));
        keys.Take(p2, !(old & 4));
        const bool middle = keys.Finish({&p0, &p1, &p2});
        if constexpr (Marks::Part)
            if (!middle)
                marks.unsettled->push_back(
                    {slot + n, {v0, v1, v2}, static_cast<uint8_t>(~old & 7), INT32_MIN, INT32_MIN});
        pixels[n].corner[0] = at.pixels[v0];
        pixels[n].corner[1] = at.pixels[v1];
        pixels[n].corner[2] = at.pixels[v2];
        DrawItem& item = items[n];
        item.Brightness =
            lit ? static_cast<uint8_t>(128 + LightLevelFrom(ch.num[t], ch.den[t])) : 0;
        item.BodyNumber = b;
        item.FirstCorner = first + 3 * static_cast<uint32_t>(t);
        item.CornerTotal = 3;
        const int16_t nearZ = keys.NearZ(), farZ = keys.FarZ(), extent = ExtentOf(keys.ax, keys.ay);
        item.NearDepth = nearZ;
        item.FarDepth = farZ;
        item.Extent = extent;
        spread.Take(nearZ, farZ, extent);
        ++n;
    }
    taken.Take(spread);
    return n;
}

// The items of body b's polygons from corner `from` up to corner `to` (a
// polygon's end, or the body's), written from items[0] and pixels[0] on
// (slot: the place of items[0] in Built); returns how many.
template <class Marks>
std::size_t BuildBodyRange(uint16_t b, const Body& body, int32_t from, int32_t to, DrawItem* items,
                           FirstPixels* pixels, std::size_t slot, Marks& marks, Spread& spread) {
    Spread taken;  // a local of the loop's own, not written through per item
    constexpr uint32_t BlockCorners = 1u << CornerBlockShift;
    const ProjectedArrays at{Projected.screen.data(), Projected.pixels.data(), Projected.light};
    std::size_t n = 0;
    const bool triangles = BackFaceCulling, lit = LightingOn, viewer = ViewDistance != 0;
    const PointRun points = PointsOf(body);
    TriangleChunk chunk;
    for (int32_t i = from; i < to && !marks.foreign;) {
        const uint32_t index = body.Corners + static_cast<uint32_t>(i);
        const Corner* c = &CornerAt(index);
        if (c->Kind != CornerStart) {  // a corner that starts no polygon
            ++i;
            continue;
        }
        if (triangles) {  // earns 25 % on BM_TorusDrawList
            // with back faces dropped, the triangles of the body's own points
            // from corner i on, as far as its block goes, take the short way
            const auto inBlock = static_cast<int32_t>(BlockCorners - (index & (BlockCorners - 1)));
            const int32_t run = std::min(to - i, inBlock);
            int32_t k = 0;
            for (int32_t m = 1; m > 0; k += 3 * m)
                n += MakeOwnTriangles(at, b, index + static_cast<uint32_t>(k), c + k, run - k,
                                      points, lit, viewer, items + n, pixels + n, marks, slot + n,
                                      chunk, taken, m);
            if (k > 0) {
                i += k;
                continue;
            }
        }
        int32_t length;  // any other polygon
        const CornerRun corners = PolygonAt(body, i, length);
        if (length >= 3 &&
            MakeItem(b, body, i, corners, length, items[n], pixels[n], marks, slot + n))
            taken.Take(items[n++]);
        i += length;
    }
    spread.Take(taken);
    return n;
}

constexpr int32_t PartCorners = 3 * 8192;  // corners of a part at least

// Each part of a large body's polygons: its bits and its items whose Extent
// waits for the parts before (kept between pictures).
struct BodyParts {
    std::vector<uint64_t> bits[MaxParts];
    std::vector<Unsettled> unsettled[MaxParts];
};
BodyParts Parts;

// True when point `point` of the body is marked by a part before part w.
bool DoneBefore(int w, uint32_t i) {
    for (int v = 0; v < w; ++v)
        if (Parts.bits[v][i >> 6] >> (i & 63) & 1) return true;
    return false;
}

// BuildBodyItems in `parts` parts of the corners, each taken by the next of
// `workers` workers free, its polygons' items into a place of its own behind
// the items so far. False, nothing kept, for a body with a polygon of
// another body's points.
bool BuildBodyInParts(uint16_t b, const Body& body, int parts, int workers) {
    const int32_t total = body.CornerCount;
    int32_t bounds[MaxParts + 1];
    std::size_t base[MaxParts + 1];
    bounds[0] = 0;
    base[0] = Built.count;
    for (int w = 1; w <= parts; ++w) {
        // parts end where a polygon ends: each is taken as the whole loop would
        int32_t k = std::max(bounds[w - 1], static_cast<int32_t>(int64_t(total) * w / parts));
        while (w < parts && k < total && k > 0 &&
               !(CornerAt(body.Corners + static_cast<uint32_t>(k - 1)).Kind & CornerLast))
            ++k;
        bounds[w] = w == parts ? total : k;
        base[w] = base[w - 1] + static_cast<std::size_t>((bounds[w] - bounds[w - 1]) / 3);
    }
    const std::size_t words = (static_cast<std::size_t>(body.PointCount) + 63) / 64;
    std::size_t made[MaxParts];
    bool foreign[MaxParts];
    Spread spread[MaxParts];
    auto part = [&](int w) {
        Parts.bits[w].assign(words, 0);
        Parts.unsettled[w].clear();
        DoneBits marks{Parts.bits[w].data(), body.Points, &Parts.unsettled[w]};
        made[w] = BuildBodyRange(b, body, bounds[w], bounds[w + 1], &Built.items[base[w]],
                                 &Built.pixels[base[w]], base[w], marks, spread[w]);
        foreign[w] = marks.foreign;
    };
    std::atomic<int> next{0};
    auto work = [&](int) {
        for (int w; (w = next.fetch_add(1, std::memory_order_relaxed)) < parts;) part(w);
    };
    RunOnWorkers(workers, work);
    for (int w = 0; w < parts; ++w)
        if (foreign[w]) return false;
    for (int w = 0; w < parts; ++w) Built.spread.Take(spread[w]);
    // an Extent that depended on points new to its part, now from all before
    for (int w = 1; w < parts; ++w)
        for (const Unsettled& u : Parts.unsettled[w]) {
            const Point* P[3];
            FirstThree keys;
            for (int j = 0; j < 3; ++j) {
                P[j] = &Projected.screen[u.point[j]];
                keys.Take(*P[j], (u.isNew >> j & 1) && !DoneBefore(w, u.point[j] - body.Points));
            }
            keys.Finish(P);
            Built.items[u.slot].Extent =
                ExtentOf(std::max(keys.ax, u.restX), std::max(keys.ay, u.restY));
            Built.spread.TakeExtent(Built.items[u.slot].Extent);
        }
    // the points done by any part
    uint8_t* done = Projected.done.data() + body.Points;
    const auto points = static_cast<std::size_t>(body.PointCount);
    InParts(0, words, PartPoints / 64, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            uint64_t v = 0;
            for (int w = 0; w < parts; ++w) v |= Parts.bits[w][i];
            for (std::size_t k = 0; k < 64 && 64 * i + k < points; ++k)
                done[64 * i + k] = static_cast<uint8_t>(v >> k & 1);
        }
    });
    for (int w = 0; w < parts; ++w) Built.Add(base[w], made[w]);
    Built.count = base[parts];
    return true;
}

// The items of body b's polygons, behind those built so far.
// (not inlined: inside SortDrawList its loop spills registers)
[[gnu::noinline]] void BuildBodyItems(uint16_t b, const Body& body) {
    const int32_t most = body.CornerCount / PartCorners;  // parts of PartCorners at least
    const int workers = std::min<int>(DrawWorkers(), most);
    if (workers > 1 && BuildBodyInParts(b, body, std::min(2 * workers, most), workers)) return;
    DoneBytes marks{Projected.done.data()};
    const std::size_t first = Built.count;
    const std::size_t n = BuildBodyRange(b, body, 0, body.CornerCount, &Built.items[first],
                                         &Built.pixels[first], first, marks, Built.spread);
    Built.Add(first, n);
    Built.count = first + n;
}

}  // namespace

namespace {

template <class Array>
std::size_t BytesOf(const Array& v) {
    return v.capacity() * sizeof(typename Array::value_type);
}

}  // namespace

std::size_t DrawListBytes() {
    std::size_t bytes = BytesOf(Projected.screen) + BytesOf(Projected.pixels) +
                        BytesOf(Projected.done) + BytesOf(Built.items) + BytesOf(Built.pixels) +
                        BytesOf(Built.keys);
    for (int w = 0; w < MaxParts; ++w)
        bytes += BytesOf(Parts.bits[w]) + BytesOf(Parts.unsettled[w]);
    return bytes;
}

ListOrder SortDrawList() {
    std::size_t most = 0;  // items the corners can give: three corners each at least
    for (uint16_t b = 1; b <= BodyCount; ++b)
        most += static_cast<std::size_t>(Bodies[b].CornerCount / 3);
    if (Built.items.size() < most) {  // kept between pictures
        Built.items.resize(most);
        Built.pixels.resize(most);
    }
    Built.count = 0;
    Built.runs.clear();
    Built.spread = {};
    SizeProjectedPoints();
    Projected.light = AsFloats(LightSource);
    for (uint16_t b = 1; b <= BodyCount; ++b) {
        const Body& body = Bodies[b];
        StartBodyPoints(body);
        BuildBodyItems(b, body);
        FinishBodyPoints(body);
    }
    // far to near; among equal keys the later polygon first
    return SortBuilt(Built.Items());
}

void BuildDrawList(std::vector<DrawItem>& items) {
    const ListOrder list = SortDrawList();
    items.resize(list.count);
    for (std::size_t j = 0; j < list.count; ++j) {
        if (j + 256 < list.count) __builtin_prefetch(&list.items[list.At(j + 256)]);
        items[j] = list.items[list.At(j)];
    }
}
