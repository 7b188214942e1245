// sphere.cpp -- AddCorner with its hashed 257-point window, and the sphere generator.
#include "scene/sphere.h"

#include <cmath>

#include "scene/scene_reader.h"
#include "scene/scene_text.h"
#include "scene/transform.h"

uint32_t WindowStart = 0;
uint16_t WindowCount = 0;

namespace {

// Open-addressing table of the window's points by their coordinates. It holds
// every point of the window, which are all distinct, and points that have left
// the window since the table was last rebuilt (stale entries, told apart by
// their store index). A key has at most one entry, so the match for a
// coordinate triple is unique. A slot is one word: 0 when free, else InUse,
// the low bits of the point's store index and its key. Instead of taking a
// leaving point out, the table is rebuilt from the window when an eighth of
// it is in use (short probe runs); the slots in use are listed for that.
constexpr uint32_t SlotBits = 13;  // 8192 slots
constexpr uint32_t SlotMask = (1u << SlotBits) - 1;
constexpr uint32_t SlotLimit = 1u << (SlotBits - 3);  // used slots that call for a rebuild
constexpr uint64_t InUse = 1ull << 63;
constexpr uint64_t KeyMask = (1ull << 48) - 1;
constexpr uint32_t IndexMask = 0x7FFF;  // the table spans far fewer store indices
static_assert(WindowSize < SlotLimit && SlotLimit + WindowSize <= IndexMask);

uint64_t slots[1u << SlotBits];
uint16_t usedList[SlotLimit];  // the slots not free, in the order they were taken
uint32_t usedSlots = 0;

inline void Take(uint32_t slot, uint64_t entry) {
    slots[slot] = entry;
    usedList[usedSlots++] = static_cast<uint16_t>(slot);
}

inline uint64_t Key(const Point& p) {
    return static_cast<uint64_t>(static_cast<uint16_t>(p.x)) |
           static_cast<uint64_t>(static_cast<uint16_t>(p.y)) << 16 |
           static_cast<uint64_t>(static_cast<uint16_t>(p.z)) << 32;
}

inline uint64_t Entry(uint64_t key, uint32_t index) {
    return InUse | static_cast<uint64_t>(index & IndexMask) << 48 | key;
}

// Position of an entry's point in the window (WindowStart on); WindowCount or
// more for a stale entry, whose point is older than the window.
inline uint32_t WindowPlace(uint64_t entry) {
    const uint32_t low = static_cast<uint32_t>(entry >> 48) & IndexMask;
    return (low - WindowStart) & IndexMask;
}

// The key's home slot: the top bits of one multiplication by 2^64 / golden
// ratio, which every bit of the key reaches.
inline uint32_t Home(uint64_t key) {
    return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - SlotBits));
}

// Slot of the entry with this key, or the free slot where it would go.
inline uint32_t Probe(uint64_t key) {
    uint32_t i = Home(key);
    while (slots[i] != 0 && (slots[i] & KeyMask) != key) i = (i + 1) & SlotMask;
    return i;
}

// Empties the table and enters the window's points again.
void RebuildTable() {
    for (uint32_t i = 0; i < usedSlots; ++i) slots[usedList[i]] = 0;
    usedSlots = 0;
    for (uint32_t i = WindowStart; i < WindowStart + WindowCount; ++i) {
        const uint64_t key = Key(PointAt(i).Local);
        Take(Probe(key), Entry(key, i));
    }
}

constexpr long double Pi = 3.14159265358979323846264338327950288L;

}  // namespace

void ResetWindow() {
    WindowStart = ScenePointTotal;
    WindowCount = 0;
    RebuildTable();
}

namespace {

// AddCorner for the current body `body`; `plain` when its matrix is the
// identity and its offset 0, so that World equals Local.
inline void AddCornerTo(Body& body, bool plain, uint8_t kind, const Point& p) {
    ++CornersRead;
    const uint64_t key = Key(p);
    const uint32_t slot = Probe(key);
    const uint64_t entry = slots[slot];
    uint32_t index;
    if (entry != 0 && WindowPlace(entry) < WindowCount) {
        ++RepeatedCorners;
        index = WindowStart + WindowPlace(entry);
        PointAt(index).ScreenDone = 0;
    } else {
        ScenePoint point;  // ScreenDone 0
        point.Local = p;
        point.World = plain ? p : TransformPoint(body.Matrix, body.Offset, p);
        if (!AppendPoint(point, index)) SceneOutOfMemory();
        ++body.PointCount;
        if (entry == 0)
            Take(slot, Entry(key, index));
        else
            slots[slot] = Entry(key, index);  // the key's stale entry is replaced
        // The window keeps the newest WindowSize points: the oldest leaves.
        if (WindowCount < WindowSize)
            ++WindowCount;
        else
            ++WindowStart;
        if (usedSlots >= SlotLimit) RebuildTable();
    }
    uint32_t cornerIndex;
    if (!AppendCorner({kind, index}, cornerIndex)) SceneOutOfMemory();
    ++body.CornerCount;
}

}  // namespace

void AddCorner(uint8_t kind, const Point& p) {
    if (BodyCount == 0) return;
    AddCornerTo(Bodies[BodyCount], false, kind, p);
}

void AddPolygons(const Point* corners, const uint32_t* sizes, uint32_t polygons) {
    if (BodyCount == 0) return;
    Body& body = Bodies[BodyCount];
    // The identity turns and rounds every point to itself: World = Local.
    const bool plain = body.Matrix == IdentityMatrix && body.Offset == ZeroPoint;
    for (uint32_t n = 0; n < polygons; ++n) {
        const uint32_t size = sizes[n];
        if (size == 0) continue;
        AddCornerTo(body, plain, size == 1 ? CornerStart | CornerLast : CornerStart, *corners++);
        for (uint32_t c = 2; c < size; ++c) AddCornerTo(body, plain, CornerVisibleEdge, *corners++);
        if (size > 1) AddCornerTo(body, plain, CornerVisibleEdge | CornerLast, *corners++);
        PolygonDone();
    }
}

void AddSphere(int16_t radius, float fraction) {
    const int p = PrecisionFactor < 1 ? 1 : (PrecisionFactor > 32 ? 32 : PrecisionFactor);
    const int n = 2 * p + 1;  // meridian points from pole to pole
    Point profile[2 * 32 + 1], old[2 * 32 + 1];

    const float dPhi = static_cast<float>((Pi / 2) / p);
    const int32_t r2 = static_cast<int32_t>(radius) * radius;  // exact
    for (int i = 0; i < n; ++i) {
        const float y = static_cast<float>(
            radius * std::cos(static_cast<long double>(i) * fraction * Pi / (2 * p)));
        const long double x =
            std::sqrt(static_cast<long double>(r2) - static_cast<long double>(y) * y);
        profile[i] = {RoundToInt16(x), RoundToInt16(y), 0};
        old[i] = profile[i];
    }

    for (int k = 1; k <= 4 * p; ++k) {
        Matrix rot = IdentityMatrix;
        RotateY(rot, static_cast<float>(static_cast<long double>(k) * dPhi));
        Point newPoint = TransformPoint(rot, ZeroPoint, profile[0]);
        for (int j = 0; j < 2 * p; ++j) {
            // Facet: old j, old j+1, new j+1, new j.
            AddCorner(CornerStart, old[j]);
            AddCorner(CornerVisibleEdge, old[j + 1]);
            const Point s = old[j];
            old[j] = newPoint;
            newPoint = TransformPoint(rot, ZeroPoint, profile[j + 1]);
            if (!SamePoint(newPoint, old[j + 1])) AddCorner(CornerVisibleEdge, newPoint);
            if (!SamePoint(old[j], s))
                AddCorner(CornerHiddenEdge | CornerLast, old[j]);
            else
                CornerAt(SceneCornerTotal - 1).Kind |= CornerLast;
            PolygonDone();
        }
        old[n - 1] = newPoint;
    }
}

void GenerateSphere() {
    int16_t radius = 0;
    float fraction = 0.0f, unused = 0.0f;
    if (!ReadSceneInteger(radius)) SceneNumberError(SceneIntegerExpected);
    if (!ReadSceneReal(fraction) || !ReadSceneReal(unused)) SceneNumberError(SceneRealExpected);
    AddSphere(radius, fraction);
}
