// render_draw_list_tests.cpp -- the keys of the draw items: NearDepth, FarDepth and Extent.
//
// With ViewDistance 9600 and FocalLength 2000 a corner at depth -5600 keeps its
// size (k = 1), so the projected corners of flat polygons there are the file's
// coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "render/filled_picture.h"
#include "render/projection.h"
#include "render/view_state.h"
#include "render_scene_support.h"
#include "scene/scene_model.h"
#include "scene/sphere.h"
#include "scene/transform.h"

namespace {

constexpr int16_t Z = -5600;  // depth of scale 1

class DrawList : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRenderState();
        ASSERT_TRUE(StartBody());
    }
    void TearDown() override { FreeScene(); }

    static void Polygon(const CornerList& corners) { AddTestPolygon(corners); }
    static std::vector<DrawItem> Items() {
        std::vector<DrawItem> items;
        BuildDrawList(items);
        return items;
    }
    // A clockwise triangle at depth Z whose third corner lies below the origin.
    static std::vector<std::pair<uint8_t, Point>> Base() {
        return {{CornerStart, {10, 20, Z}},
                {CornerVisibleEdge, {300, 20, Z}},
                {CornerVisibleEdge, {10, -200, Z}}};
    }
    static int16_t ExtentOf(int32_t ax, int32_t ay) {
        return static_cast<int16_t>(
            std::trunc(std::sqrt(static_cast<double>((ay * ay + ax * ax) / 2))));
    }
};

TEST_F(DrawList, FlatTriangleTakesTheCornerThatIsNeitherNearNorFar) {
    // all at one depth: near = P0, far := P1, so P2 gives ax and ay with their signs
    Polygon(Base());
    const std::vector<DrawItem> items = Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].NearDepth, Z);
    EXPECT_EQ(items[0].FarDepth, Z);
    EXPECT_EQ(items[0].Extent, ExtentOf(10, -200));  // 141, not that of the largest |x|, |y| (254)
}

TEST_F(DrawList, MiddleDepthCornerGivesTheExtent) {
    // P1 nearest, P2 farthest: P0 decides; near and far are the depths of P1 and P2
    Polygon({{CornerStart, {0, 0, Z}},
             {CornerVisibleEdge, {0, 400, -5700}},
             {CornerVisibleEdge, {400, 0, -5500}}});
    const std::vector<DrawItem> items = Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].NearDepth, -5700);
    EXPECT_EQ(items[0].FarDepth, -5500);
    EXPECT_EQ(items[0].Extent, 0);
}

TEST_F(DrawList, LaterCornersWidenTheExtentAndTheDepths) {
    struct Case {
        Point fourth;
        uint8_t kind;
        int16_t nearDepth, farDepth, extent;
    } cases[] = {
        // ax, ay = 10, -200 from P2; |x| 1000 is larger: ax := 1000 (P1's 300 no longer counts),
        // and |y| 20 is above the signed ay -200: ay := 20
        {{1000, 20, Z}, CornerVisibleEdge, Z, Z, ExtentOf(1000, 20)},
        {{5, 5, Z}, CornerVisibleEdge, Z, Z, ExtentOf(10, 5)},
        // a hidden edge's corner counts the same; a nearer fourth corner gives NearDepth
        {{5, 5, -5650}, CornerHiddenEdge, -5650, Z, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        std::vector<std::pair<uint8_t, Point>> corners = Base();
        corners.push_back({c.kind, c.fourth});
        Polygon(corners);
        const std::vector<DrawItem> items = Items();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].CornerTotal, 4);
        EXPECT_EQ(items[0].NearDepth, c.nearDepth) << c.fourth.x;
        EXPECT_EQ(items[0].FarDepth, c.farDepth) << c.fourth.x;
        if (c.nearDepth == Z) {
            EXPECT_EQ(items[0].Extent, c.extent) << c.fourth.x;
        }
        TearDown();
    }
}

// At the ends of the 16-bit depths the start values of near (32767) or far
// (-32768) are never replaced: they stay the other corner, so the middle
// corner is P1, not P2 as in a flat triangle elsewhere.
TEST_F(DrawList, TrianglesAtTheDepthLimitsTakeTheSecondCorner) {
    BackFaceCulling = false;
    for (const int16_t z : {int16_t{32767}, int16_t{-32768}}) {
        FreeScene();
        ASSERT_TRUE(StartBody());
        const Point p0{1000, 2000, z}, p1{-30000, 25000, z}, p2{300, -200, z};
        Polygon({{CornerStart, p0}, {CornerVisibleEdge, p1}, {CornerVisibleEdge, p2}});
        ScenePoint probe;
        probe.World = p1;
        ProjectToPicture(probe);
        const std::vector<DrawItem> items = Items();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].NearDepth, z);
        EXPECT_EQ(items[0].FarDepth, z);
        EXPECT_EQ(items[0].Extent, ExtentOf(probe.Screen.x, probe.Screen.y)) << z;
    }
}

TEST_F(DrawList, NearerFourthCornerKeepsItsProjectedWidth) {
    // the fourth corner is projected at its own depth: its |x| and |y| after the perspective
    std::vector<std::pair<uint8_t, Point>> corners = Base();
    corners.push_back({CornerVisibleEdge, {900, 20, -5650}});
    Polygon(corners);
    ScenePoint probe;
    probe.World = {900, 20, -5650};
    ProjectToPicture(probe);
    const std::vector<DrawItem> items = Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NE(probe.Screen.x, 900);
    EXPECT_EQ(items[0].Extent, ExtentOf(probe.Screen.x, std::abs(probe.Screen.y)));
}

TEST_F(DrawList, DroppedPolygonLeavesItsLaterCornersUnprojected) {
    // counter-clockwise with y up: faces away
    Polygon({{CornerStart, {0, 0, Z}},
             {CornerVisibleEdge, {300, 0, Z}},
             {CornerVisibleEdge, {300, 300, Z}},
             {CornerVisibleEdge, {-77, 300, Z}}});
    // the same outline clockwise, with its own fourth corner
    Polygon({{CornerStart, {0, 0, Z}},
             {CornerVisibleEdge, {0, 300, Z}},
             {CornerVisibleEdge, {300, 300, Z}},
             {CornerVisibleEdge, {311, 0, Z}}});
    const std::vector<DrawItem> items = Items();
    ASSERT_EQ(items.size(), 1u);
    const Body& b = Bodies[1];
    EXPECT_EQ(items[0].FirstCorner, b.Corners + 4);
    EXPECT_EQ(PointAt(CornerAt(b.Corners + 3).Vertex).ScreenDone,
              0);  // (-77, 300): never projected
    EXPECT_EQ(PointAt(CornerAt(b.Corners + 7).Vertex).ScreenDone, 1);
    // without culling both are drawn and every corner is projected
    BackFaceCulling = false;
    EXPECT_EQ(Items().size(), 2u);
    EXPECT_EQ(PointAt(CornerAt(b.Corners + 3).Vertex).ScreenDone, 1);
}

// Depths and sizes from short lists, so that every key byte varies and many
// polygons tie in one, two or all three keys: the list must be in the total
// order whatever the sort.
TEST_F(DrawList, ManyPolygonsComeInTheTotalOrder) {
    const int16_t depths[] = {-6000, -5600, -300, -256, -255, -1, 0, 255, 256, 4000};
    const int16_t sizes[] = {40, 41, 300, 2000};
    std::srand(1234);
    auto pick = [](const auto& list) { return list[std::rand() % std::size(list)]; };
    for (int n = 0; n < 3000; ++n) {
        const int16_t x = static_cast<int16_t>(std::rand() % 400 - 200), s = pick(sizes);
        const int16_t z0 = pick(depths), z1 = std::rand() % 3 == 0 ? z0 : pick(depths);
        Polygon({{CornerStart, {x, 0, z0}},
                 {CornerVisibleEdge, {x, s, z1}},
                 {CornerVisibleEdge, {static_cast<int16_t>(x + s), 0, z0}}});
    }
    const std::vector<DrawItem> items = Items();
    ASSERT_EQ(items.size(), 3000u);
    std::vector<DrawItem> expected = items;
    std::sort(expected.begin(), expected.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.NearDepth != b.NearDepth) return a.NearDepth > b.NearDepth;
        if (a.FarDepth != b.FarDepth) return a.FarDepth > b.FarDepth;
        if (a.Extent != b.Extent) return a.Extent > b.Extent;
        return a.FirstCorner > b.FirstCorner;
    });
    for (std::size_t i = 0; i < items.size(); ++i)
        ASSERT_EQ(items[i].FirstCorner, expected[i].FirstCorner) << i;
}

// The total order as a comparison, for checking a list.
bool DrawsBefore(const DrawItem& a, const DrawItem& b) {
    if (a.NearDepth != b.NearDepth) return a.NearDepth > b.NearDepth;
    if (a.FarDepth != b.FarDepth) return a.FarDepth > b.FarDepth;
    if (a.Extent != b.Extent) return a.Extent > b.Extent;
    return a.FirstCorner > b.FirstCorner;
}

// Keys over the whole 16-bit range with more than 2^17 polygons: the three
// keys and the place need more than 64 bits. Then the same polygons narrowed
// to a few depths and sizes, so that they fit.
TEST_F(DrawList, WideAndNarrowKeysOfManyPolygonsComeInTheTotalOrder) {
    BackFaceCulling = false;
    std::mt19937 random(8);
    std::uniform_int_distribution<int> coordinate(-32768, 32767);
    auto any = [&] { return static_cast<int16_t>(coordinate(random)); };
    for (const bool wide : {true, false}) {
        FreeScene();
        ASSERT_TRUE(StartBody());
        const int polygons = wide ? 140000 : 20000;
        for (int n = 0; n < polygons; ++n) {
            if (wide)
                Polygon({{CornerStart, {any(), any(), any()}},
                         {CornerVisibleEdge, {any(), any(), any()}},
                         {CornerVisibleEdge, {any(), any(), any()}}});
            else
                Polygon({{CornerStart, {0, 0, static_cast<int16_t>(Z + random() % 3)}},
                         {CornerVisibleEdge, {0, static_cast<int16_t>(random() % 4), Z}},
                         {CornerVisibleEdge, {static_cast<int16_t>(random() % 5), 0, Z}}});
        }
        const std::vector<DrawItem> items = Items();
        ASSERT_EQ(items.size(), static_cast<std::size_t>(polygons));
        if (wide) {
            const auto [nearest, farthest] = std::minmax_element(
                items.begin(), items.end(),
                [](const DrawItem& a, const DrawItem& b) { return a.NearDepth < b.NearDepth; });
            ASSERT_GT(farthest->NearDepth - nearest->NearDepth, 60000);
        }
        for (std::size_t i = 1; i < items.size(); ++i)
            ASSERT_TRUE(DrawsBefore(items[i - 1], items[i])) << i;
    }
}

TEST_F(DrawList, EqualPolygonsComeLaterFirst) {
    for (int n = 0; n < 5; ++n) Polygon(Base());
    const std::vector<DrawItem> items = Items();
    ASSERT_EQ(items.size(), 5u);
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].FirstCorner, Bodies[1].Corners + 3 * (4 - i));
}

}  // namespace
