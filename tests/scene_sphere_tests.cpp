// Corner building with the 257-point window, and the sphere generator.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "scene/scene_model.h"
#include "scene/scene_reader.h"
#include "scene/sphere.h"
#include "scene/transform.h"
#include "scene_test_io.h"
#include "scene_walk_support.h"

namespace {

// Checks how corners become shared points: a corner whose coordinates match one of the last 257
// points of its body reuses that point, otherwise a new one is added. The fixture starts each test
// with an empty scene and one open body; AddCorner, AddPolygons and AddSphere append to that body,
// and the tests read its counts and the scene-wide corner and point arrays back. Scene, counters
// and PrecisionFactor are globals, so a test that builds several scenes calls FreeScene and
// StartBody before each.
class SceneBuild : public ::testing::Test {
protected:
    void SetUp() override {
        RecordingIo::Install();
        FreeScene();
        CornersRead = 0;
        RepeatedCorners = 0;
        EstimatedPolygons = 1000;
        PrecisionFactor = 3;
        // A fatal failure here makes gtest skip the test body, so no test adds corners without an
        // open body.
        ASSERT_TRUE(StartBody());
    }
    void TearDown() override {
        FreeScene();
        // Several tests change this global, so it goes back to the value SetUp uses.
        PrecisionFactor = 3;
    }
    // Bodies count from 1: after FreeScene and one StartBody the open body is Bodies[1].
    static const Body& Current() { return Bodies[BodyCount]; }
    // The index i is relative to the body, while Corners is the body's first index in the
    // scene-wide array.
    static const Corner& CornerOf(const Body& b, int i) { return CornerAt(b.Corners + i); }
    // Vertex is already a scene-wide point index, so b.Points must not be added to it.
    static Point LocalOf(const Body& b, int i) { return PointAt(CornerOf(b, i).Vertex).Local; }
};

TEST_F(SceneBuild, TwoTrianglesWithACommonEdgeShareTwoPoints) {
    const Point a{0, 0, 0}, b{100, 0, 0}, c{0, 100, 0}, d{100, 100, 0};
    AddCorner(CornerStart, a);
    AddCorner(CornerVisibleEdge, b);
    AddCorner(CornerVisibleEdge | CornerLast, c);
    AddCorner(CornerStart, b);
    AddCorner(CornerVisibleEdge, d);
    AddCorner(CornerVisibleEdge | CornerLast, c);
    EXPECT_EQ(CornersRead, 6);
    // Corners 3 and 5 repeat b and c, which leaves 6 - 2 = 4 points.
    EXPECT_EQ(RepeatedCorners, 2);
    EXPECT_EQ(Current().CornerCount, 6);
    EXPECT_EQ(Current().PointCount, 4);
    EXPECT_EQ(CornerOf(Current(), 3).Vertex, CornerOf(Current(), 1).Vertex);
    EXPECT_EQ(CornerOf(Current(), 5).Vertex, CornerOf(Current(), 2).Vertex);
    EXPECT_EQ(CornerOf(Current(), 2).Kind, CornerVisibleEdge | CornerLast);
}

TEST_F(SceneBuild, WindowHolds257Points) {
    struct Case {
        int others;   // distinct points added between the two uses
        bool shared;  // the second use finds the first point
    };
    // With 256 points in between, the first is the oldest of 257 and is still found; one more
    // pushes it out.
    for (const Case c : {Case{1, true}, Case{256, true}, Case{257, false}, Case{600, false}}) {
        FreeScene();
        ASSERT_TRUE(StartBody());
        AddCorner(CornerStart, {7, 7, 7});
        for (int i = 0; i < c.others; ++i)
            AddCorner(CornerVisibleEdge, {static_cast<int16_t>(i + 100), 0, 0});
        AddCorner(CornerVisibleEdge | CornerLast, {7, 7, 7});
        const Body& b = Current();
        EXPECT_EQ(CornerOf(b, b.CornerCount - 1).Vertex == CornerOf(b, 0).Vertex, c.shared)
            << c.others;
        // The first point and the others always count; a second use that finds nothing adds one
        // more. So 256 others give 257 points, and 257 others give 259.
        EXPECT_EQ(b.PointCount, c.others + (c.shared ? 1 : 2));
        EXPECT_EQ(LocalOf(b, b.CornerCount - 1), (Point{7, 7, 7}));
    }
}

TEST_F(SceneBuild, WindowMatchesTheWalkOnRandomCorners) {
    // Small ranges repeat within the window, large ones mostly after it.
    for (int range : {3, 8, 12, 40}) {
        FreeScene();
        ASSERT_TRUE(StartBody());
        // Seeding with the range keeps each sequence the same from run to run.
        std::mt19937 random(range);
        std::uniform_int_distribution<int> coordinate(0, range - 1);
        for (int i = 0; i < 20000; ++i)
            AddCorner(CornerVisibleEdge, {static_cast<int16_t>(coordinate(random)),
                                          static_cast<int16_t>(coordinate(random)),
                                          static_cast<int16_t>(coordinate(random) - range / 2)});
        ExpectSameAsTheWalk(Current());
    }
}

// AddPolygons builds what AddCorner builds corner by corner: kinds, points,
// World, counters; with and without a body transform, over many windows.
TEST_F(SceneBuild, PolygonsAtOnceEqualCornersOneByOne) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> coordinate(-4, 4),
        corners(1, 6);  // 729 points: shared and evicted
    std::vector<Point> points;
    std::vector<uint32_t> sizes;
    for (int n = 0; n < 6000; ++n) {
        sizes.push_back(static_cast<uint32_t>(corners(random)));
        for (uint32_t c = 0; c < sizes.back(); ++c)
            points.push_back({static_cast<int16_t>(coordinate(random)),
                              static_cast<int16_t>(coordinate(random)),
                              static_cast<int16_t>(coordinate(random) * 5)});
    }
    for (const bool turned : {false, true}) {
        // Builds the same polygons from an empty scene in either way, with the counters at zero so
        // that both runs can be compared.
        auto build = [&](bool atOnce) {
            FreeScene();
            CornersRead = RepeatedCorners = 0;
            EXPECT_TRUE(StartBody());
            // The transform must be in place before the first corner, because World is computed
            // when a point is added.
            if (turned) {
                Bodies[1].Matrix[0][1] = 0.5f;
                Bodies[1].Offset = {3, -4, 5};
            }
            if (atOnce) {
                AddPolygons(points.data(), sizes.data(), static_cast<uint32_t>(sizes.size()));
                return;
            }
            const Point* p = points.data();
            for (const uint32_t size : sizes) {
                AddCorner(CornerStart, *p++);
                for (uint32_t c = 1; c < size; ++c) AddCorner(CornerVisibleEdge, *p++);
                // The flag is added afterwards because a polygon may have a single corner, which
                // then has to be both start and last.
                CornerAt(SceneCornerTotal - 1).Kind |= CornerLast;
                PolygonDone();
            }
        };
        build(false);
        // The first build is copied out because the second one frees the scene and reuses its
        // arrays.
        std::vector<Corner> corners1;
        std::vector<ScenePoint> points1;
        for (uint32_t i = 0; i < SceneCornerTotal; ++i) corners1.push_back(CornerAt(i));
        for (uint32_t i = 0; i < ScenePointTotal; ++i) points1.push_back(PointAt(i));
        const Body body1 = Bodies[1];
        const int32_t read1 = CornersRead, repeated1 = RepeatedCorners;
        build(true);
        ExpectSameAsTheWalk(Current());
        EXPECT_EQ(Bodies[1].PolygonCount, body1.PolygonCount);
        EXPECT_EQ(Bodies[1].CornerCount, body1.CornerCount);
        EXPECT_EQ(Bodies[1].PointCount, body1.PointCount);
        EXPECT_EQ(CornersRead, read1);
        EXPECT_EQ(RepeatedCorners, repeated1);
        // Equal totals are required first, since the loops below index the copies by the scene's
        // totals.
        ASSERT_EQ(SceneCornerTotal, corners1.size());
        ASSERT_EQ(ScenePointTotal, points1.size());
        for (uint32_t i = 0; i < SceneCornerTotal; ++i) {
            ASSERT_EQ(CornerAt(i).Kind, corners1[i].Kind) << i;
            ASSERT_EQ(CornerAt(i).Vertex, corners1[i].Vertex) << i;
        }
        for (uint32_t i = 0; i < ScenePointTotal; ++i) {
            ASSERT_EQ(PointAt(i).Local, points1[i].Local) << i;
            ASSERT_EQ(PointAt(i).World, points1[i].World) << i;
        }
    }
}

TEST_F(SceneBuild, BodiesNeverSharePoints) {
    AddCorner(CornerStart | CornerLast, {1, 2, 3});
    ASSERT_TRUE(StartBody());
    AddCorner(CornerStart | CornerLast, {1, 2, 3});
    EXPECT_EQ(Bodies[1].PointCount, 1);
    EXPECT_EQ(Bodies[2].PointCount, 1);
    EXPECT_NE(CornerAt(Bodies[1].Corners).Vertex, CornerAt(Bodies[2].Corners).Vertex);
    EXPECT_EQ(RepeatedCorners, 0);
    // Points of successive bodies lie one after the other: body 1 has one point, so body 2 begins
    // one further on.
    EXPECT_EQ(Bodies[2].Points, Bodies[1].Points + 1);
}

TEST_F(SceneBuild, NewPointGetsWorldFromTheBodyTransform) {
    Bodies[1].Matrix = {{{0.5f, 0, 0}, {0, 2, 0}, {0, 0, 1}}};
    Bodies[1].Offset = {10, 20, 30};
    AddCorner(CornerStart, {5, 5, 5});
    const ScenePoint& p = PointAt(CornerAt(Bodies[1].Corners).Vertex);
    EXPECT_EQ(p.Local, (Point{5, 5, 5}));
    // y is 5 * 2 + 20 = 30 and z is 5 + 30 = 35. For x, both truncation and rounding half to even
    // turn 2.5 into 2, so this value does not tell them apart.
    EXPECT_EQ(p.World, (Point{12, 30, 35}));  // 2.5 -> 2
    EXPECT_EQ(p.ScreenDone, 0);
}

TEST_F(SceneBuild, SharedPointIsMarkedNotProjected) {
    AddCorner(CornerStart, {1, 1, 1});
    // Pretends the point was already projected; using it again must clear the mark.
    PointAt(CornerAt(Bodies[1].Corners).Vertex).ScreenDone = 1;
    AddCorner(CornerVisibleEdge, {1, 1, 1});
    EXPECT_EQ(PointAt(CornerAt(Bodies[1].Corners).Vertex).ScreenDone, 0);
}

// A whole sphere has 4p meridians with 2p - 1 points each between the poles, so 4p(2p - 1) + 2
// points: 6 for p = 1 and 62 for p = 3. For p = 32 that would be 8066, far more than the window
// holds, so the last meridian cannot find the first one again and the count is higher.
struct SphereCase {
    uint16_t precision;
    int points;  // distinct points of a whole sphere of radius 10000; -1: by the walk only
};

// Facets come meridian step by meridian step, each running through 2p bands from the top pole to
// the bottom one; 4p steps of 2p bands make 8p² facets.
TEST_F(SceneBuild, SphereHas8P2FacetsWithTrianglesAtThePoles) {
    for (const SphereCase c : {SphereCase{1, 6}, SphereCase{3, 62}, SphereCase{32, -1}}) {
        FreeScene();
        ASSERT_TRUE(StartBody());
        PrecisionFactor = c.precision;
        const int p = c.precision;
        AddSphere(10000, 1.0f);  // large enough that no facet degenerates
        const Body& b = Current();
        EXPECT_EQ(b.PolygonCount, 8 * p * p) << p;
        // Walk the polygons: count them, and check the facet shapes.
        int polygons = 0, step = 0, band = 0;
        for (int32_t i = 0; i < b.CornerCount;) {
            ASSERT_EQ(CornerOf(b, i).Kind, CornerStart) << "corner " << i;
            // Starting the search at i itself lets a polygon of one corner be measured too.
            int32_t end = i;
            while (!(CornerOf(b, end).Kind & CornerLast)) ++end;
            const int corners = end - i + 1;
            // For p = 1 there are only bands 0 and 1, so all eight facets are triangles and the
            // four-corner branch is not reached.
            if (band == 0) {
                // Top: old pole, old point 2, new point 2 -- a triangle ending visible.
                ASSERT_EQ(corners, 3) << "step " << step;
                EXPECT_EQ(CornerOf(b, end).Kind, CornerVisibleEdge | CornerLast);
                EXPECT_EQ(LocalOf(b, i), (Point{0, 10000, 0}));
            } else if (band == 2 * p - 1) {
                // Bottom: the new pole is left out; the facet ends with the hidden meridian.
                ASSERT_EQ(corners, 3) << "step " << step;
                EXPECT_EQ(CornerOf(b, end).Kind, CornerHiddenEdge | CornerLast);
                EXPECT_EQ(LocalOf(b, i + 1), (Point{0, -10000, 0}));
            } else {
                ASSERT_EQ(corners, 4) << "step " << step << " band " << band;
                EXPECT_EQ(CornerOf(b, i + 1).Kind, CornerVisibleEdge);
                EXPECT_EQ(CornerOf(b, i + 2).Kind, CornerVisibleEdge);
                EXPECT_EQ(CornerOf(b, end).Kind, CornerHiddenEdge | CornerLast);
            }
            ++polygons;
            // After the bottom band the next facet starts again at the top pole, one step further
            // round.
            if (++band == 2 * p) band = 0, ++step;
            i = end + 1;
        }
        EXPECT_EQ(polygons, 8 * p * p);
        if (c.points >= 0) {
            EXPECT_EQ(b.PointCount, c.points) << p;
        }
        ExpectSameAsTheWalk(b);
    }
}

TEST_F(SceneBuild, SphereProfileIsRoundedAndRotated) {
    // Factor 1 gives four steps of 90° and two bands, so the profile has points only at the poles
    // and the equator.
    PrecisionFactor = 1;
    AddSphere(100, 1.0f);
    const Body& b = Current();
    // First facet: pole, equator point (100, 0, 0), then the equator turned by 90°.
    EXPECT_EQ(LocalOf(b, 0), (Point{0, 100, 0}));
    EXPECT_EQ(LocalOf(b, 1), (Point{100, 0, 0}));
    // The first turn leads from +x to -z, which fixes the direction of rotation.
    EXPECT_EQ(LocalOf(b, 2), (Point{0, 0, -100}));
}

TEST_F(SceneBuild, HalfSphereStopsAtTheEquator) {
    PrecisionFactor = 2;
    AddSphere(50, 0.5f);
    const Body& b = Current();
    // Starts at the top pole's height, which no point exceeds.
    int16_t lowest = 50;
    for (int32_t i = 0; i < b.PointCount; ++i)
        lowest = std::min(lowest, PointAt(b.Points + i).Local.y);
    EXPECT_EQ(lowest, 0);
    // 8 * 2 * 2, as many as a whole sphere has: the bands are spread over the shorter arc, not cut
    // off at the equator.
    EXPECT_EQ(b.PolygonCount, 32);
}

// All facet points coincide, yet every facet still counts as a polygon; p = 32 gives 8192 polygons
// and 16384 corners. The single point never leaves the window, since no other point is added after
// it.
TEST_F(SceneBuild, ZeroRadiusCollapsesToOnePoint) {
    for (uint16_t p : {1, 3, 32}) {
        FreeScene();
        ASSERT_TRUE(StartBody());
        PrecisionFactor = p;
        AddSphere(0, 1.0f);
        const Body& b = Current();
        EXPECT_EQ(b.PointCount, 1);
        EXPECT_EQ(b.PolygonCount, 8 * p * p);
        EXPECT_EQ(b.CornerCount, 2 * 8 * p * p);  // start and one more corner per facet
        for (int32_t i = 0; i < b.CornerCount; ++i) EXPECT_EQ(CornerOf(b, i).Vertex, b.Points);
    }
}

}  // namespace
