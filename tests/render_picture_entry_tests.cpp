// render_picture_entry_tests.cpp -- DrawPicture and the two styles on the emulated 800 × 600 × 24
// screen: what a wire-frame picture leaves alone, the fill colour at full brightness, the clock
// dial's rounding.
#include <gtest/gtest.h>

#include <vector>

#include "cardcfg/card_table.h"
#include "cardcfg/detection.h"
#include "graphics/colors.h"
#include "graphics/graphics_mode.h"
#include "graphics/primitives.h"
#include "graphics_mode_fixture.h"
#include "platform/machine/video.h"
#include "render/filled_picture.h"
#include "render/picture.h"
#include "render/projection.h"
#include "render/view_state.h"
#include "render/wire_frame.h"
#include "render_scene_support.h"
#include "scene/scene_model.h"
#include "scene/sphere.h"
#include "scene/transform.h"
#include "shell/startup.h"

namespace {

constexpr int16_t Z = -5600;  // depth of scale 1 at distance 9600, focal length 2000

class PictureEntry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnterCardMode(VesaCardIndex, 800, 600, 24, 24));
        ComputeScreenGeometry();
        ResetRenderState();
        SurfaceMode = true;
        ToggleSurfaceMode();  // wire frame with fresh line lists
        ASSERT_TRUE(StartBody());
    }
    void TearDown() override {
        ReleaseLineLists();
        LeaveGraphicsMode();
        FreeScene();
    }
    // A square at depth Z facing the viewer, from (x, y) with edge `size`.
    static void Square(int16_t x, int16_t y, int16_t size) {
        AddCorner(CornerStart, {x, y, Z});
        AddCorner(CornerVisibleEdge, {x, static_cast<int16_t>(y + size), Z});
        AddCorner(CornerVisibleEdge,
                  {static_cast<int16_t>(x + size), static_cast<int16_t>(y + size), Z});
        AddCorner(CornerVisibleEdge | CornerLast, {static_cast<int16_t>(x + size), y, Z});
        ++Bodies[BodyCount].PolygonCount;
        ++TotalPolygons;
    }
    static Rgb At(int16_t x, int16_t y) {
        Rgb c;
        GetPixelRGB(x, y, c);
        return c;
    }
    // The pixel of a picture-unit point.
    static void Pixel(int16_t px, int16_t py, int16_t& x, int16_t& y) {
        PictureToPixel(px, py, x, y);
    }
};

TEST_F(PictureEntry, WireFrameLeavesAnEarlierDialAlone) {
    Bodies[1].Colour = ColorWhite;
    Square(-300, -300, 600);
    ClockOn = true;
    DrawPicture();  // ClockStepHook is null: the dial, no hands
    int16_t x, y;
    Pixel(950, 0, x, y);  // inside the thick mark at 3 o'clock
    ASSERT_EQ(At(x, y), (Rgb{128, 128, 128}));
    ClockOn = false;
    ViewMatrix[0][0] = 0.5f;  // the square changes, its old lines are erased
    DrawPicture();
    EXPECT_EQ(At(x, y), (Rgb{128, 128, 128}));  // the dial stays
    int16_t oldX, oldY;
    Pixel(300, 0, oldX, oldY);  // the old right edge
    EXPECT_EQ(At(oldX, oldY), (Rgb{0, 0, 0}));
    int16_t newX, newY;
    Pixel(150, 0, newX, newY);  // the new right edge
    EXPECT_EQ(At(newX, newY), ColorWhite);
}

TEST_F(PictureEntry, FullBrightnessFillsInTheBodyColour) {
    ToggleSurfaceMode();
    Bodies[1].Colour = {200, 100, 50};
    Square(-300, -300, 600);
    LightSource = {0, 0, -30000};  // along the normal: brightness 255
    DrawPicture();
    EXPECT_EQ(At(static_cast<int16_t>(ProjCenterX), static_cast<int16_t>(ProjCenterY)),
              (Rgb{200, 100, 50}));
    LightSource = {30000, 0, Z};  // in the plane: brightness 128
    DrawPicture();
    EXPECT_EQ(At(static_cast<int16_t>(ProjCenterX), static_cast<int16_t>(ProjCenterY)),
              (Rgb{128 * 200 / 255, 128 * 100 / 255, 128 * 50 / 255}));
}

TEST_F(PictureEntry, ClockDialRoundsTheExactCosineAndSine) {
    // 1000 · 0.073 · sin 30° lies just above 36.5: the mark at 1 o'clock reaches up to 37 rows
    ProjScaleX = ProjScaleY = 0.073f;
    const int16_t cx = ProjCenterX, cy = ProjCenterY;
    auto box = [&] {
        std::vector<Rgb> pixels;
        for (int16_t y = static_cast<int16_t>(cy - 41); y <= cy - 34; ++y)
            for (int16_t x = static_cast<int16_t>(cx + 60); x <= cx + 66; ++x)
                pixels.push_back(At(x, y));
        return pixels;
    };
    DrawClockDial();
    const std::vector<Rgb> dial = box();
    ClearWindow();
    // the hour mark of 30°: rx 63, ry 37, inner end one sixth of them in
    SetDrawColorNearest(ColorGrey);
    SetLineWidth(0, 0, 3);
    DrawLine(static_cast<int16_t>(cx + 53), static_cast<int16_t>(cy - 31),
             static_cast<int16_t>(cx + 63), static_cast<int16_t>(cy - 37));
    SetLineWidth(0, 0, 1);
    EXPECT_EQ(dial, box());
}

}  // namespace
