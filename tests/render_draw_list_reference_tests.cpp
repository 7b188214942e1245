// render_draw_list_reference_tests.cpp -- BuildDrawList against a draw list made point by point
// with ProjectToPicture, FacesAway, LightLevel and LightSideParameter: the same items in the
// same order, and every point's Screen and ScreenDone the same afterwards. Triangles of a
// body's own points with back faces dropped take a short way through BuildDrawList; the
// cases are the ones where it could part from the other polygons' way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "graphics/draw_workers.h"
#include "render/filled_picture.h"
#include "render/lighting.h"
#include "render/projection.h"
#include "render/view_state.h"
#include "render_scene_support.h"
#include "scene/scene_model.h"
#include "scene/sphere.h"
#include "scene/transform.h"

namespace {

// NearDepth, FarDepth and ax, ay of the first three corners: near and far the
// first corners of the smallest and largest z (their start values stay at
// the 16-bit ends), far := the second corner when the two are equal points;
// the first corner equal to neither gives ax and ay, else the largest |x|
// and |y| of the corners projected by this polygon count.
void FirstThree(const Point (&p)[3], const bool (&wasNew)[3], DrawItem& item, int32_t& ax,
                int32_t& ay) {
    Point nearest{32767, 32767, 32767}, farthest{-32768, -32768, -32768};
    ax = ay = 0;
    for (int j = 0; j < 3; ++j) {
        if (wasNew[j]) {
            ax = std::max(ax, std::abs(int32_t{p[j].x}));
            ay = std::max(ay, std::abs(int32_t{p[j].y}));
        }
        if (p[j].z < nearest.z) nearest = p[j];
        if (p[j].z > farthest.z) farthest = p[j];
    }
    if (nearest == farthest) farthest = p[1];
    for (const Point& q : p)
        if (!(q == nearest) && !(q == farthest)) {
            ax = q.x;
            ay = q.y;
            break;
        }
    item.NearDepth = nearest.z;
    item.FarDepth = farthest.z;
}

// The brightness of a drawn polygon, false when it is dropped.
bool Brightness(const Point& p0, const Point& p1, const Point& p2, uint8_t& brightness) {
    if (BackFaceCulling) {
        if (FacesAway(p0, p1, p2)) return false;
        brightness =
            LightingOn ? static_cast<uint8_t>(128 + LightLevel(p0, p1, p2, LightSource)) : 0;
        return true;
    }
    brightness = 0;
    if (!LightingOn) return true;
    float t = 2.0f;
    LightSideParameter(p0, p1, p2, LightSource, t);
    const int r = std::abs(int{LightLevel(p0, p1, p2, LightSource)});
    brightness = static_cast<uint8_t>((t > 1.0f || t < 0.0f) ? 128 + r : 128 - r);
    return true;
}

// The draw list one point at a time: a body's own points start undone, each
// drawn polygon's first three corners and its later corners of kind 4 and 5
// are projected where they are stored; far to near, later first.
std::vector<DrawItem> ReferenceList() {
    std::vector<DrawItem> items;
    for (uint16_t b = 1; b <= BodyCount; ++b) {
        const Body& body = Bodies[b];
        ResetScreenDone(body);
        for (int32_t i = 0; i < body.CornerCount; ++i) {
            const uint32_t first = body.Corners + static_cast<uint32_t>(i);
            if (CornerAt(first).Kind != CornerStart) continue;
            const int32_t length = PolygonLength(body, i, 65535);
            i += length - 1;
            if (length < 3) continue;
            Point p[3];
            bool wasNew[3];
            for (int j = 0; j < 3; ++j) {
                ScenePoint& point = PointAt(CornerAt(first + j).Vertex);
                wasNew[j] = point.ScreenDone == 0;
                ProjectToPicture(point);
                p[j] = point.Screen;
            }
            DrawItem item;
            int32_t ax, ay;
            FirstThree(p, wasNew, item, ax, ay);
            if (!Brightness(p[0], p[1], p[2], item.Brightness)) continue;
            for (int32_t j = 3; j < length; ++j) {
                const Corner& c = CornerAt(first + static_cast<uint32_t>(j));
                if ((c.Kind & CornerKindMask) < CornerHiddenEdge) continue;
                ScenePoint& point = PointAt(c.Vertex);
                ProjectToPicture(point);
                ax = std::max(ax, std::abs(int32_t{point.Screen.x}));
                ay = std::max(ay, std::abs(int32_t{point.Screen.y}));
                item.NearDepth = std::min(item.NearDepth, point.Screen.z);
                item.FarDepth = std::max(item.FarDepth, point.Screen.z);
            }
            const int64_t sum = int64_t{ay} * ay + int64_t{ax} * ax;
            item.Extent = static_cast<int16_t>(
                std::min(32767.0, std::trunc(std::sqrt(static_cast<double>(sum / 2)))));
            item.BodyNumber = b;
            item.CornerTotal = static_cast<uint16_t>(length);
            item.FirstCorner = first;
            items.push_back(item);
        }
    }
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.NearDepth != b.NearDepth) return a.NearDepth > b.NearDepth;
        if (a.FarDepth != b.FarDepth) return a.FarDepth > b.FarDepth;
        if (a.Extent != b.Extent) return a.Extent > b.Extent;
        return a.FirstCorner > b.FirstCorner;
    });
    return items;
}

// The view settings every scene is compared under.
struct Settings {
    bool culling, lighting;
    uint16_t distance;
};
const Settings AllSettings[] = {
    {true, true, 9600}, {true, false, 9600}, {false, true, 9600}, {false, false, 9600},
    {true, true, 0},    {true, false, 0},    {true, true, 2000},
};

// BuildDrawList and ReferenceList from the same points give the same items
// and leave every point the same; `what` names the scene.
void ExpectSameAsReference(const char* what) {
    std::vector<ScenePoint> before;
    for (uint32_t i = 0; i < ScenePointTotal; ++i) before.push_back(PointAt(i));
    for (const Settings& s : AllSettings) {
        BackFaceCulling = s.culling;
        LightingOn = s.lighting;
        ViewDistance = s.distance;
        for (uint32_t i = 0; i < ScenePointTotal; ++i) PointAt(i) = before[i];
        std::vector<DrawItem> items;
        BuildDrawList(items);
        std::vector<ScenePoint> after;
        for (uint32_t i = 0; i < ScenePointTotal; ++i) after.push_back(PointAt(i));
        for (uint32_t i = 0; i < ScenePointTotal; ++i) PointAt(i) = before[i];
        const std::vector<DrawItem> expected = ReferenceList();
        const auto where = ::testing::Message()
                           << what << ", culling " << s.culling << ", lighting " << s.lighting
                           << ", distance " << s.distance;
        ASSERT_EQ(items.size(), expected.size()) << where;
        for (std::size_t n = 0; n < items.size(); ++n) {
            const DrawItem &a = items[n], &e = expected[n];
            ASSERT_EQ(a.FirstCorner, e.FirstCorner) << where << ", item " << n;
            ASSERT_EQ(a.BodyNumber, e.BodyNumber) << where << ", item " << n;
            ASSERT_EQ(a.CornerTotal, e.CornerTotal) << where << ", item " << n;
            ASSERT_EQ(a.Brightness, e.Brightness) << where << ", item " << n;
            ASSERT_EQ(a.NearDepth, e.NearDepth) << where << ", item " << n;
            ASSERT_EQ(a.FarDepth, e.FarDepth) << where << ", item " << n;
            ASSERT_EQ(a.Extent, e.Extent) << where << ", item " << n;
        }
        for (uint32_t i = 0; i < ScenePointTotal; ++i) {
            ASSERT_EQ(after[i].ScreenDone, PointAt(i).ScreenDone) << where << ", point " << i;
            ASSERT_EQ(after[i].Screen, PointAt(i).Screen) << where << ", point " << i;
        }
    }
}

class DrawListReference : public ::testing::Test {
protected:
    void SetUp() override { ResetRenderState(); }
    void TearDown() override { ResetRenderState(); }
};

constexpr int16_t Z = -5600;  // depth of scale 1 in the default view
constexpr uint8_t Start = CornerStart, Seen = CornerVisibleEdge, Hidden = CornerHiddenEdge;

// Small scenes, each a few polygons of one body; a second body borrows.
struct Case {
    const char* what;
    std::vector<CornerList> polygons;
};

std::vector<Case> Cases() {
    const Point a{10, 20, Z}, b{300, 20, Z}, c{10, -200, Z};  // clockwise: drawn
    auto tri = [](Point p, Point q, Point r) -> CornerList {
        return {{Start, p}, {Seen, q}, {Seen, r}};
    };
    auto at = [](Point p, int16_t z) { return Point{p.x, p.y, z}; };
    std::vector<Case> cases = {
        {"flat", {tri(a, b, c)}},
        {"facing away", {tri(a, c, b)}},
        {"every order of three depths",
         {tri(at(a, -5700), at(b, -5600), at(c, -5500)),
          tri(at(a, -5700), at(b, -5500), at(c, -5600)),
          tri(at(a, -5600), at(b, -5700), at(c, -5500)),
          tri(at(a, -5600), at(b, -5500), at(c, -5700)),
          tri(at(a, -5500), at(b, -5700), at(c, -5600)),
          tri(at(a, -5500), at(b, -5600), at(c, -5700))}},
        {"two depths equal",
         {tri(at(a, -5700), at(b, -5700), c), tri(a, at(b, -5700), at(c, -5700)),
          tri(at(a, -5500), b, at(c, -5500)), tri(at(a, -5500), at(b, -5500), c)}},
        {"the 16-bit depth ends",
         {tri(at(a, 32767), at(b, 32767), at(c, 32767)),
          tri(at(a, -32768), at(b, -32768), at(c, -32768)),
          tri(at(a, 32767), at(b, -32768), at(c, 32767)),
          tri(at(a, -32768), at(b, 0), at(c, 32767))}},
        {"a corner repeated", {tri(a, a, c), tri(a, b, b), tri(c, b, c), tri(a, a, a)}},
        // the second triangle's repeated corner was projected by the first: only
        // its new corner counts for ax and ay
        {"repeated corners projected before", {tri(a, b, c), tri(at(a, Z), {900, 5, Z}, a)}},
        {"collinear", {tri(a, {20, 40, Z}, {30, 60, Z}), tri(a, {20, 40, -5500}, {30, 60, -5400})}},
        {"one and two corners", {{{Start, a}}, {{Start, a}, {Seen, b}}, tri(a, b, c)}},
        {"four and more corners",
         {{{Start, a}, {Seen, b}, {Seen, c}, {Hidden, {-400, -30, -5650}}},
          {{Start, a}, {Seen, b}, {Seen, c}, {2, {-999, 999, -5000}}, {Seen, {5, 5, -5900}}},
          {{Start, a}, {Seen, c}, {Seen, b}, {Seen, {700, 700, Z}}}}},
        {"kinds of the later corners",
         {{{Start, a}, {Hidden, b}, {2, c}}, {{Start, a}, {2, b}, {Hidden, c}}}},
        {"large", {tri({-32768, 32767, -9000}, {32767, 32767, 200}, {-32768, -32768, 30000})}},
    };
    return cases;
}

TEST_F(DrawListReference, TableOfSmallScenesMatches) {
    for (const Case& c : Cases()) {
        FreeScene();
        ASSERT_TRUE(StartBody());
        for (const CornerList& polygon : c.polygons) AddTestPolygon(polygon);
        ExpectSameAsReference(c.what);
    }
}

// Points of another body: of the one before (projected already), of the one
// after (projected now, and again with its own polygons), and points left
// done from an earlier picture.
TEST_F(DrawListReference, TrianglesWithPointsOfOtherBodiesMatch) {
    const CornerList first = {{Start, {10, 20, Z}}, {Seen, {300, 20, Z}}, {Seen, {10, -200, Z}}};
    const CornerList second = {
        {Start, {-10, 20, -5500}}, {Seen, {-10, 300, -5600}}, {Seen, {-200, 20, -5700}}};
    for (int borrowed = 0; borrowed < 6; ++borrowed) {
        FreeScene();
        for (int b = 0; b < 2; ++b) {
            ASSERT_TRUE(StartBody());
            AddTestPolygon(first);
            AddTestPolygon(second);
        }
        const Body& user = Bodies[borrowed < 3 ? 2 : 1];
        const Body& owner = Bodies[borrowed < 3 ? 1 : 2];
        CornerAt(user.Corners + static_cast<uint32_t>(borrowed % 3)).Vertex = owner.Points + 1;
        PointAt(owner.Points + 2).ScreenDone = 1;  // a stale projection
        PointAt(owner.Points + 2).Screen = {123, -45, -5650};
        ExpectSameAsReference("borrowed");
    }
}

// A body whose corners end inside a polygon, before a body that starts with a
// polygon of one corner at a point of the first: the cut polygon has two
// corners and is skipped.
TEST_F(DrawListReference, PolygonCutByTheBodysEndMatches) {
    ASSERT_TRUE(StartBody());
    AddTestPolygon({{Start, {10, 20, Z}}, {Seen, {300, 20, Z}}, {Seen, {10, -200, Z}}});
    AddTestPolygon({{Start, {-10, 20, Z}}, {Seen, {-10, 300, Z}}});
    Body& first = Bodies[1];
    CornerAt(first.Corners + static_cast<uint32_t>(first.CornerCount) - 1).Kind = Seen;
    ASSERT_TRUE(StartBody());
    AddTestPolygon({{Start, {-200, 20, Z}}});
    AddTestPolygon({{Start, {10, 20, Z}}, {Seen, {300, 20, Z}}, {Seen, {10, -200, Z}}});
    CornerAt(Bodies[2].Corners).Vertex = first.Points + 3;
    ExpectSameAsReference("cut");
}

// Many polygons on a coarse grid, so that depths tie and points repeat and
// are shared between polygons; some corners borrow points of the other body;
// the corner lists cross the store's blocks.
TEST_F(DrawListReference, RandomScenesMatch) {
    std::mt19937 random(2024);
    auto grid = [&](int steps, int step) {
        return static_cast<int16_t>((static_cast<int>(random() % (2 * steps + 1)) - steps) * step);
    };
    for (int scene = 0; scene < 4; ++scene) {
        FreeScene();
        for (int b = 0; b < 2; ++b) {
            ASSERT_TRUE(StartBody());
            for (int n = 0; n < 6000; ++n) {
                const uint32_t roll = random() % 10;
                const int corners = roll < 7 ? 3 : static_cast<int>(1 + random() % 6);
                CornerList list;
                for (int k = 0; k < corners; ++k) {
                    const uint8_t kind =
                        k == 0 ? Start : (random() % 5 == 0 ? 2 : (random() % 2 ? Seen : Hidden));
                    list.push_back(
                        {kind,
                         {grid(6, 150), grid(6, 150), static_cast<int16_t>(Z + grid(3, 40))}});
                }
                AddTestPolygon(list);
            }
        }
        ASSERT_GT(SceneCornerTotal, 2u << CornerBlockShift);
        for (int n = 0; n < 100; ++n) {
            const Body& user = Bodies[1 + n % 2];
            const Body& owner = Bodies[2 - n % 2];
            CornerAt(user.Corners + static_cast<uint32_t>(random() % user.CornerCount)).Vertex =
                owner.Points + static_cast<uint32_t>(random() % owner.PointCount);
        }
        Matrix view = IdentityMatrix;
        RotateX(view, 0.4f * static_cast<float>(scene));
        RotateY(view, 1.1f * static_cast<float>(scene));
        ViewMatrix = view;
        ExpectSameAsReference("random");
    }
}

// A body large enough to be taken in parts by several workers: triangles on
// a coarse grid (ties of depth), some longer polygons, a few points shared by
// corners all over the body and triangles with a corner repeated; then a
// second body that borrows points of the first (taken whole).
TEST_F(DrawListReference, LargeBodiesTakenInPartsMatch) {
    std::mt19937 random(77);
    auto grid = [&](int steps, int step) {
        return static_cast<int16_t>((static_cast<int>(random() % (2 * steps + 1)) - steps) * step);
    };
    for (int b = 0; b < 2; ++b) {
        ASSERT_TRUE(StartBody());
        for (int n = 0; n < 120000; ++n) {
            const int corners = random() % 20 == 0 ? 4 + static_cast<int>(random() % 3) : 3;
            CornerList list;
            for (int k = 0; k < corners; ++k)
                list.push_back(
                    {k == 0 ? Start : (random() % 2 ? Seen : Hidden),
                     {grid(8, 120), grid(8, 120), static_cast<int16_t>(Z + grid(2, 60))}});
            AddTestPolygon(list);
        }
    }
    // body 1: corners of a few points everywhere, and triangles of two points
    const Body& first = Bodies[1];
    for (int n = 0; n < 60000; ++n) {
        const uint32_t corner = first.Corners + static_cast<uint32_t>(random() % first.CornerCount);
        CornerAt(corner).Vertex = first.Points + static_cast<uint32_t>(random() % 500);
        if (n % 3 == 0 && corner + 1 < first.Corners + static_cast<uint32_t>(first.CornerCount))
            CornerAt(corner + 1).Vertex = CornerAt(corner).Vertex;
    }
    for (int n = 0; n < 50; ++n)
        CornerAt(Bodies[2].Corners + static_cast<uint32_t>(random() % Bodies[2].CornerCount))
            .Vertex = Bodies[1].Points + static_cast<uint32_t>(random() % Bodies[1].PointCount);
    Matrix view = IdentityMatrix;
    RotateX(view, 0.3f);
    RotateY(view, 0.8f);
    ViewMatrix = view;
    for (int workers : {2, 3, 7}) {
        SetDrawWorkers(workers);
        ExpectSameAsReference(("large, workers " + std::to_string(workers)).c_str());
    }
    SetDrawWorkers(0);
}

}  // namespace
