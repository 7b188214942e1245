// Projection, draw order, lighting and the two picture styles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "cardcfg/card_table.h"
#include "cardcfg/detection.h"
#include "graphics/colors.h"
#include "graphics/graphics_mode.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "graphics_mode_fixture.h"
#include "platform/machine/video.h"
#include "render/filled_picture.h"
#include "render/lighting.h"
#include "render/picture.h"
#include "render/projection.h"
#include "render/view_state.h"
#include "render/wire_frame.h"
#include "render_scene_support.h"
#include "scene/scene_model.h"
#include "scene/sphere.h"
#include "scene/transform.h"

namespace {

void NewBody(Rgb colour) {
    ASSERT_TRUE(StartBody());
    Bodies[BodyCount].Colour = colour;
}

void Polygon(const CornerList& corners) {
    AddTestPolygon(corners);
}

// A triangle at depth z, clockwise on the screen (front facing), of the given size.
CornerList Triangle(int16_t z, int16_t size, int16_t x = 0) {
    return {{CornerStart, {x, 0, z}},
            {CornerVisibleEdge, {x, size, z}},
            {CornerVisibleEdge, {static_cast<int16_t>(x + size), 0, z}}};
}

class Render : public ::testing::Test {
protected:
    void SetUp() override { ResetRenderState(); }
    void TearDown() override { FreeScene(); }
};

// 800 × 600 in true colour on the emulated VESA card, the picture over the whole screen.
class RenderOnScreen : public Render {
protected:
    void SetUp() override {
        Render::SetUp();
        ASSERT_TRUE(EnterPictureMode800x600());
        StatusHeight = 47;
        PictureWindow = {0, 0, MaxX, MaxY, 1};
        SurfaceMode = false;
        CreateLineLists();
    }
    void TearDown() override {
        ReleaseLineLists();
        LeaveGraphicsMode();
        Render::TearDown();
    }
    static std::vector<uint8_t> Screen() {
        ScreenImage image;
        CaptureScreen(image);
        return image.rgb;
    }
    static Rgb At(int16_t x, int16_t y) {
        Rgb c;
        GetPixelRGB(x, y, c);
        return c;
    }
};

}  // namespace

TEST_F(Render, PerspectiveFactorAroundTheCentre) {
    EXPECT_FLOAT_EQ(PerspectiveFactor(2000 - 9600 + 2000), 1.0f);
    EXPECT_FLOAT_EQ(PerspectiveFactor(-7600 - 500), PerspectiveFactor(-7600 + 500));
    EXPECT_FLOAT_EQ(PerspectiveFactor(-7600), 2000.0f);  // at the centre: as if one unit away
}

TEST_F(Render, ProjectionOncePerPicture) {
    NewBody(ColorWhite);
    Polygon(Triangle(-5600, 300));
    ScenePoint& p = PointAt(CornerAt(Bodies[1].Corners + 1).Vertex);
    ProjectToPicture(p);
    EXPECT_EQ(p.Screen, (Point{0, 300, -5600}));  // k = 1
    p.Screen.x = 77;                              // a second request keeps the stored projection
    ProjectToPicture(p);
    EXPECT_EQ(p.Screen.x, 77);
}

// Screen x and y are view x and y times the perspective factor, rounded to
// the nearest integer with ties to even and kept to 16 bits.
TEST_F(Render, ProjectionRoundsTheProductHalfToEven) {
    std::srand(77);
    for (int n = 0; n < 20000; ++n) {
        const uint16_t focal[] = {1, 2, 3, 7, 2000, 65535};
        FocalLength = focal[n % 6];
        ViewDistance = 9600;
        ScenePoint p;
        p.World = {static_cast<int16_t>(std::rand() % 65536 - 32768),
                   static_cast<int16_t>(std::rand() % 65536 - 32768),
                   static_cast<int16_t>(std::rand() % 65536 - 32768)};
        if (n % 4 == 0)
            p.World.z = static_cast<int16_t>(FocalLength - ViewDistance + 2);  // k = f / 2: halves
        ProjectToPicture(p);
        const Point screen = p.Screen;
        const float k = PerspectiveFactor(p.World.z);
        ASSERT_EQ(screen.x, RoundToInt16(static_cast<long double>(p.World.x) * k)) << n;
        ASSERT_EQ(screen.y, RoundToInt16(static_cast<long double>(p.World.y) * k)) << n;
    }
    ScenePoint half;
    FocalLength = 1;
    half.World = {5, -3, static_cast<int16_t>(1 - 9600 + 2)};  // k = 0.5
    ProjectToPicture(half);
    EXPECT_EQ(half.Screen, (Point{2, -2, half.World.z}));
}

TEST_F(Render, DrawOrderFarToNearThenExtentThenLaterFirst) {
    NewBody(ColorWhite);
    Polygon(Triangle(100, 50));   // 0: nearest
    Polygon(Triangle(900, 50));   // 1: farthest
    Polygon(Triangle(500, 50));   // 2
    Polygon(Triangle(500, 400));  // 3: same depths as 2, larger extent
    Polygon(Triangle(500, 50));   // 4: equal to 2 in every key: drawn before 2
    std::vector<DrawItem> items;
    BuildDrawList(items);
    ASSERT_EQ(items.size(), 5u);
    std::vector<uint32_t> order;
    for (const DrawItem& item : items) order.push_back((item.FirstCorner - Bodies[1].Corners) / 3);
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 3, 4, 2, 0}));
    EXPECT_EQ(items[0].NearDepth, 900);
    EXPECT_EQ(items[0].CornerTotal, 3);
}

TEST_F(Render, ShortPolygonsAreSkippedWithoutTakingTheNextOnesCorners) {
    NewBody(ColorWhite);
    Polygon({{CornerStart, {0, 0, 0}}});                                  // one corner
    Polygon({{CornerStart, {5, 5, 0}}, {CornerVisibleEdge, {9, 9, 0}}});  // two corners
    Polygon(Triangle(0, 100, 300));
    std::vector<DrawItem> items;
    BuildDrawList(items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].FirstCorner, Bodies[1].Corners + 3);
    EXPECT_EQ(items[0].CornerTotal, 3);
}

TEST_F(Render, BackFacesAreDropped) {
    NewBody(ColorWhite);
    Polygon({{CornerStart, {0, 0, 0}},
             {CornerVisibleEdge, {100, 0, 0}},
             {CornerVisibleEdge, {0, 100, 0}}});
    std::vector<DrawItem> items;
    BuildDrawList(items);
    EXPECT_TRUE(items.empty());  // counter-clockwise with y up
    BackFaceCulling = false;
    BuildDrawList(items);
    EXPECT_EQ(items.size(), 1u);
}

TEST_F(Render, BrightnessFromTheLight) {
    // the front-facing triangle's normal points at the viewer (-z)
    Point p0{0, 0, 0}, p1{0, 100, 0}, p2{100, 0, 0};
    EXPECT_EQ(LightLevel(p0, p1, p2, {0, 0, -5000}), 127);  // along the normal: 255
    EXPECT_EQ(LightLevel(p0, p1, p2, {5000, 3000, 0}), 0);  // in the plane: 128
    EXPECT_EQ(LightLevel(p0, p1, p2, {0, 0, 5000}), -127);
    EXPECT_EQ(LightLevel(p0, p0, p2, {0, 0, -5000}), 0);  // degenerate: edge-on
    EXPECT_FALSE(FacesAway(p0, p0, p0));
    NewBody(ColorWhite);
    LightSource = {0, 0, -30000};
    Polygon(Triangle(0, 100));
    std::vector<DrawItem> items;
    BuildDrawList(items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Brightness, 255);
}

TEST_F(Render, LightSideWithBackFacesDrawn) {
    BackFaceCulling = false;
    NewBody(ColorWhite);
    Polygon(Triangle(0, 100));
    LightSource = {0, 0, -30000};  // viewer and light on the same side
    std::vector<DrawItem> items;
    BuildDrawList(items);
    EXPECT_EQ(items[0].Brightness, 128 + 127);
    LightSource = {0, 0, 30000};  // the plane lies between them
    BuildDrawList(items);
    EXPECT_EQ(items[0].Brightness, 128 - 127);
    float t = 0;
    EXPECT_TRUE(LightSideParameter({0, 0, 0}, {0, 100, 0}, {100, 0, 0}, {0, 0, 30000}, t));
    EXPECT_GT(t, 0.0f);
    EXPECT_LT(t, 1.0f);
    EXPECT_FALSE(LightSideParameter({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 30000}, t));
}

TEST_F(RenderOnScreen, LightingOffFillsBlackWithOutlines) {
    LightingOn = false;
    NewBody({200, 100, 50});
    // kinds 1, 5, 4, 0x85: the edge into the third corner is hidden
    Polygon({{CornerStart, {-600, -600, -5600}},
             {CornerVisibleEdge, {-600, 600, -5600}},
             {CornerHiddenEdge, {600, 600, -5600}},
             {CornerVisibleEdge, {600, -600, -5600}}});
    SurfaceMode = true;
    ReleaseLineLists();
    SetDrawColor(ColorRed);
    FillRectangle(0, 0, MaxX, MaxY);
    DrawFilledPicture();
    int16_t x0, y0, x1, y1;
    PictureToPixel(-600, 600, x0, y0);
    PictureToPixel(600, -600, x1, y1);
    Rgb body{200, 100, 50};
    EXPECT_EQ(At((x0 + x1) / 2, (y0 + y1) / 2), ColorBlack);
    EXPECT_EQ(At(x0, (y0 + y1) / 2), body);        // edge into corner 2 (left side)
    EXPECT_EQ(At((x0 + x1) / 2, y0), ColorBlack);  // hidden edge (top) stays unlined
    EXPECT_EQ(At(x1, (y0 + y1) / 2), body);        // edge into corner 4 (right side)
    EXPECT_EQ(At((x0 + x1) / 2, y1), body);        // closing edge (bottom)
    EXPECT_EQ(At(5, 5), ColorBlack);               // the picture window was cleared
    SurfaceMode = false;
}

TEST_F(RenderOnScreen, WireFrameHiddenEdgeAndClosingLine) {
    NewBody({0, 255, 0});
    Polygon({{CornerStart, {-600, -600, -5600}},
             {CornerVisibleEdge, {-600, 600, -5600}},
             {CornerHiddenEdge, {600, 600, -5600}},
             {CornerVisibleEdge, {600, -600, -5600}}});
    DrawWireFramePicture();
    int16_t x0 = PointAt(CornerAt(Bodies[1].Corners).Vertex).Screen.x;
    int16_t y0 = PointAt(CornerAt(Bodies[1].Corners + 1).Vertex).Screen.y;
    int16_t x1 = PointAt(CornerAt(Bodies[1].Corners + 2).Vertex).Screen.x;
    int16_t y1 = PointAt(CornerAt(Bodies[1].Corners).Vertex).Screen.y;
    EXPECT_EQ(At(x0, (y0 + y1) / 2), ColorGreen);
    EXPECT_EQ(At((x0 + x1) / 2, y0), ColorBlack);
    EXPECT_EQ(At(x1, (y0 + y1) / 2), ColorGreen);
    EXPECT_EQ(At((x0 + x1) / 2, y1), ColorGreen);
}

TEST_F(RenderOnScreen, WireFrameErasesThePreviousPictureExactly) {
    NewBody(ColorWhite);
    Polygon(Triangle(-5600, 900, -300));
    Polygon(Triangle(-4000, 700, 200));
    DrawWireFramePicture();
    RotateZ(ViewMatrix, 0.3f);
    RotateX(ViewMatrix, 0.2f);
    DrawWireFramePicture();
    std::vector<uint8_t> erased = Screen();
    // the second picture alone on a cleared window
    ClearWindow();
    ReleaseLineLists();
    CreateLineLists();
    DrawWireFramePicture();
    EXPECT_EQ(erased, Screen());
}

TEST_F(RenderOnScreen, EmptySceneGivesAClearedPictureWithTheDial) {
    SurfaceMode = true;
    ReleaseLineLists();
    ClockOn = true;
    SetDrawColor(ColorRed);
    FillRectangle(0, 0, MaxX, MaxY);
    DrawFilledPicture();
    ClockOn = false;
    EXPECT_EQ(At(10, 10), ColorBlack);
    // the hour mark at 0°: a thick line right of the centre, one sixth of the radius
    int16_t rx = static_cast<int16_t>(1000 * ProjScaleX);
    EXPECT_NE(At(static_cast<int16_t>(ProjCenterX + rx - 5), ProjCenterY), ColorBlack);
    SurfaceMode = false;
}
