// scene_model.h -- the polygon model of the one scene in memory: bodies, corners, points.
//
// The scene is the table `Bodies`, numbered 1..`BodyCount` (entry 0 is never
// used). Each body has its own transform (`Matrix`, `Offset`), a colour, an
// ordered run of corners and a run of distinct points the corners refer to.
//
// Storage: corners and points of all bodies live in two scene-wide stores, in
// the order they were read; a body's corners are the `CornerCount` entries
// from index `Corners` on, its points the `PointCount` entries from `Points`
// on (the body's point list, oldest first). The stores grow in fixed blocks
// taken from the program heap, so a record never moves once it exists and
// references to it stay valid until `FreeScene`. Walking a body:
//
//     const Body& b = Bodies[n];
//     for (int32_t i = 0; i < b.CornerCount; ++i) {
//         Corner& c = CornerAt(b.Corners + i);
//         ScenePoint& p = PointAt(c.Vertex);       // same body's point
//         if ((c.Kind & CornerKindMask) == CornerStart) ...   // a polygon starts
//         if (c.Kind & CornerLast) ...                        // it ends here
//     }
//     for (int32_t i = 0; i < b.PointCount; ++i) PointAt(b.Points + i).ScreenDone = 0;
//
// A polygon is the run of corners from a corner whose kind (without bit 7) is
// `CornerStart` up to and including the next corner with `CornerLast`. A
// polygon of one corner is stored as a single corner of kind
// `CornerStart | CornerLast` (0x81). A body may have no corners at all
// (`CornerCount` and `PointCount` 0).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "graphics/rgb.h"

// A 3D point of 16-bit integers; arithmetic on it wraps modulo 65536.
struct Point {
    int16_t x = 0, y = 0, z = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// 3 × 3 matrix of 32-bit floats, row-major, applied to column vectors:
// out[r] = M[r][0]·x + M[r][1]·y + M[r][2]·z (indices 0-based here).
using Matrix = std::array<std::array<float, 3>, 3>;
// Scale factors along the scene's x, y and z axes.
using ScaleFactors = std::array<float, 3>;

inline constexpr Matrix IdentityMatrix = {
    {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
inline constexpr Point ZeroPoint = {0, 0, 0};
inline constexpr ScaleFactors UnitScale = {1.0f, 1.0f, 1.0f};

// Corner kinds: bits 0-6 the edge kind, bit 7 the end of the polygon.
inline constexpr uint8_t CornerStart = 1;  // first corner of a polygon ("pa")
inline constexpr uint8_t CornerHiddenEdge =
    4;  // edge into this corner not drawn in wire frame ("lu")
inline constexpr uint8_t CornerVisibleEdge = 5;  // edge into this corner drawn in wire frame ("ls")
inline constexpr uint8_t CornerLast = 0x80;      // last corner of its polygon
inline constexpr uint8_t CornerKindMask = 0x7F;  // the edge kind bits

// One distinct point of a body.
struct ScenePoint {
    Point Local;   // body-local coordinates as read or generated; never changed
    Point World;   // Matrix · Local rounded, plus Offset (kept by the transform routines)
    Point Screen;  // written by the renderer; valid only while ScreenDone is 1
    uint8_t ScreenDone = 0;  // 1 when Screen holds this picture's projection
};

// One corner of a polygon.
struct Corner {
    uint8_t Kind = 0;     // edge kind, with CornerLast on the polygon's last corner
    uint32_t Vertex = 0;  // index of its ScenePoint in the point store (PointAt)
};

// One body of the scene.
struct Body {
    ::Matrix Matrix = IdentityMatrix;  // body transform ("tm")
    Point Offset;                      // translation added after the matrix ("of")
    Rgb Colour;                        // red, green, blue ("co")
    int32_t PolygonCount = 0;          // polygons of the body
    int32_t CornerCount = 0;           // corners of the body, all polygons together
    uint32_t Corners = 0;              // index of the body's first corner in the corner store
    uint32_t Points = 0;               // index of the body's first point in the point store
    int32_t PointCount = 0;            // distinct points of the body
};

inline constexpr uint16_t MaxBodies = 99;  // capacity of Bodies (numbers 1..99)

extern Body Bodies[MaxBodies + 1];  // the scene; [1..BodyCount] in use, [0] unused
extern uint16_t BodyCount;          // bodies in use; 0 when no scene is loaded
extern uint16_t TotalPolygons;      // polygons read in all bodies (16-bit count, wraps)
extern uint16_t PrecisionFactor;    // subdivision of generated spheres, 1..32; default 3
extern Rgb ShadePalette[256];       // filled at start-up by BuildShadePalette; "co n" picks entry n

// Store layout: fixed blocks of records, never moved.
inline constexpr uint32_t CornerBlockShift = 13;  // 8192 corners per block
inline constexpr uint32_t PointBlockShift = 12;   // 4096 points per block
extern Corner** CornerBlocks;                     // block table of the corner store
extern ScenePoint** PointBlocks;                  // block table of the point store
extern uint32_t SceneCornerTotal;                 // corners in the store, all bodies
extern uint32_t ScenePointTotal;                  // points in the store, all bodies

// The corner / point with store index `index` (below SceneCornerTotal / ScenePointTotal).
inline Corner& CornerAt(uint32_t index) {
    return CornerBlocks[index >> CornerBlockShift][index & ((1u << CornerBlockShift) - 1)];
}
inline ScenePoint& PointAt(uint32_t index) {
    return PointBlocks[index >> PointBlockShift][index & ((1u << PointBlockShift) - 1)];
}

// Corners of the polygon of `body` whose first corner is corner `first` of the
// body: up to and including the next one with CornerLast, at most `limit` and
// at most to the body's last corner.
inline int32_t PolygonLength(const Body& body, int32_t first, int32_t limit) {
    int32_t n = 0;
    for (int32_t i = first; i < body.CornerCount && n < limit; ++i) {
        ++n;
        if (CornerAt(body.Corners + i).Kind & CornerLast) break;
    }
    return n;
}

// The part of AppendCorner / AppendPoint that takes a new block first.
bool AppendCornerInNewBlock(const Corner& corner, uint32_t& index);
bool AppendPointInNewBlock(const ScenePoint& point, uint32_t& index);

// Appends a corner / a point to the store and returns its index; false when
// the heap has no room for another block (nothing changed then).
inline bool AppendCorner(const Corner& corner, uint32_t& index) {
    if ((SceneCornerTotal & ((1u << CornerBlockShift) - 1)) == 0)
        return AppendCornerInNewBlock(corner, index);
    index = SceneCornerTotal++;
    Corner& stored = CornerAt(index);  // field by field: no copy of the padding
    stored.Kind = corner.Kind;
    stored.Vertex = corner.Vertex;
    return true;
}
inline bool AppendPoint(const ScenePoint& point, uint32_t& index) {
    if ((ScenePointTotal & ((1u << PointBlockShift) - 1)) == 0)
        return AppendPointInNewBlock(point, index);
    index = ScenePointTotal++;
    ScenePoint& stored = PointAt(index);
    stored.Local = point.Local;
    stored.World = point.World;
    stored.Screen = point.Screen;
    stored.ScreenDone = point.ScreenDone;
    return true;
}

// Opens body number BodyCount + 1: identity matrix, zero offset, black, no
// corners or points, its runs starting at the ends of the stores; BodyCount is
// raised. False (nothing changed) when all MaxBodies bodies are in use.
bool StartBody();

// Releases every corner and point of the scene and empties the table:
// BodyCount and TotalPolygons become 0, the body records their defaults.
void FreeScene();

// Heap bytes the scene's stores and the reader's buffers hold now, and the
// most they held since the last ResetSceneMemoryPeak.
std::size_t SceneMemoryInUse();
std::size_t SceneMemoryPeak();
void ResetSceneMemoryPeak();

// Heap blocks of the scene module (counted in the figures above); SceneAllocate
// returns nullptr when the heap has no room.
void* SceneAllocate(std::size_t size);
void SceneRelease(void* block, std::size_t size);
