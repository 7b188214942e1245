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
// exactly the points of the window, which are all distinct, so the match for
// a coordinate triple is unique. A slot is one word: 0 when free, else InUse,
// the low bits of the point's store index and its key.
constexpr uint32_t SlotBits = 10;  // 1024 slots for at most 257 points
constexpr uint32_t SlotMask = (1u << SlotBits) - 1;
constexpr uint64_t InUse = 1ull << 63;
constexpr uint64_t KeyMask = (1ull << 48) - 1;
constexpr uint32_t IndexMask = 0x7FFF;  // the window spans far fewer store indices
static_assert(WindowSize <= IndexMask);

uint64_t slots[1u << SlotBits];

inline uint64_t Key(const Point& p) {
    return static_cast<uint64_t>(static_cast<uint16_t>(p.x)) |
           static_cast<uint64_t>(static_cast<uint16_t>(p.y)) << 16 |
           static_cast<uint64_t>(static_cast<uint16_t>(p.z)) << 32;
}

inline uint64_t Entry(uint64_t key, uint32_t index) {
    return InUse | static_cast<uint64_t>(index & IndexMask) << 48 | key;
}

// Store index of an entry of the window, which starts at WindowStart.
inline uint32_t EntryIndex(uint64_t entry) {
    const uint32_t low = static_cast<uint32_t>(entry >> 48) & IndexMask;
    return WindowStart + ((low - WindowStart) & IndexMask);
}

inline uint32_t Home(uint64_t key) {
    return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - SlotBits));
}

// Slot of the point with this key, or the free slot where it would go.
inline uint32_t Probe(uint64_t key) {
    uint32_t i = Home(key);
    while (slots[i] != 0 && (slots[i] & KeyMask) != key) i = (i + 1) & SlotMask;
    return i;
}

// Takes the point out of the table, moving later entries of its probe run back.
void Remove(uint64_t key) {
    uint32_t hole = Probe(key);
    if (slots[hole] == 0) return;
    for (uint32_t j = (hole + 1) & SlotMask; slots[j] != 0; j = (j + 1) & SlotMask) {
        const uint32_t home = Home(slots[j] & KeyMask);
        // The entry stays when its home lies cyclically in (hole, j].
        const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (stays) continue;
        slots[hole] = slots[j];
        hole = j;
    }
    slots[hole] = 0;
}

constexpr long double Pi = 3.14159265358979323846264338327950288L;

}  // namespace

void ResetWindow() {
    for (uint64_t& slot : slots) slot = 0;
    WindowStart = ScenePointTotal;
    WindowCount = 0;
}

void AddCorner(uint8_t kind, const Point& p) {
    if (BodyCount == 0) return;
    Body& body = Bodies[BodyCount];
    ++CornersRead;
    const uint64_t key = Key(p);
    const uint32_t slot = Probe(key);
    uint32_t index;
    if (slots[slot] != 0) {
        ++RepeatedCorners;
        index = EntryIndex(slots[slot]);
        PointAt(index).ScreenDone = 0;
    } else {
        ScenePoint point;  // ScreenDone 0
        point.Local = p;
        point.World = TransformPoint(body.Matrix, body.Offset, p);
        if (!AppendPoint(point, index)) SceneOutOfMemory();
        ++body.PointCount;
        slots[slot] = Entry(key, index);
        // The window keeps the newest WindowSize points: the oldest leaves.
        if (WindowCount < WindowSize) {
            ++WindowCount;
        } else {
            Remove(Key(PointAt(WindowStart).Local));
            ++WindowStart;
        }
    }
    uint32_t cornerIndex;
    if (!AppendCorner({kind, index}, cornerIndex)) SceneOutOfMemory();
    ++body.CornerCount;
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
