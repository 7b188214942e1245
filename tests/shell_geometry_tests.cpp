// shell_geometry_tests.cpp -- the screen geometry of the projection for a mode's size, aspect and
// font.
#include <gtest/gtest.h>

#include "graphics/graphics_state.h"
#include "graphics/text.h"
#include "render/view_state.h"
#include "shell/startup.h"

namespace {

struct GeometryCase {
    const char* name;
    int16_t maxX, maxY, aspectX;
    uint16_t font;  // 0: 8 × 8, 8: 8 × 14, 10: 6 × 8
    uint16_t statusHeight;
    float scaleX, scaleY;
    int16_t centreX, centreY;
    ClipWindow window;
};

const GeometryCase Cases[] = {
    // square pixels, 8-pixel text: the width decides (640 / 453 is below 1.5)
    {"640x480",
     639,
     479,
     10000,
     0,
     27,
     640.0f / 3000,
     640.0f / 3000,
     320,
     213,
     {0, 0, 639, 426, 1}},
    // 320 × 200 with pixels 1.2 times as high as wide: 320 / 207 is above 1.5, the height decides
    {"320x200",
     319,
     199,
     8333,
     10,
     27,
     207.0f / 2000,
     207.0f / 2000 * 0.8333f,
     155,
     86,
     {0, 0, 310, 172, 1}},
    // the viewer's 800 × 600 with the 14-pixel font
    {"800x600",
     799,
     599,
     10000,
     8,
     47,
     800.0f / 3000,
     800.0f / 3000,
     400,
     267,
     {0, 0, 799, 533, 1}},
    // 640 × 350: h = trunc(303 · 10000 / 7750 - 1) = 389, 640 / 390 is above 1.5
    {"640x350",
     639,
     349,
     7750,
     8,
     47,
     390.0f / 2000,
     390.0f / 2000 * 0.775f,
     292,
     151,
     {0, 0, 584, 302, 1}},
};

TEST(ComputeScreenGeometry, ForSizeAspectAndFont) {
    for (const GeometryCase& c : Cases) {
        SCOPED_TRACE(c.name);
        MaxX = c.maxX;
        MaxY = c.maxY;
        AspectX = c.aspectX;
        AspectY = 10000;
        SelectFont(c.font, 0, 1);
        ComputeScreenGeometry();
        EXPECT_EQ(StatusHeight, c.statusHeight);
        EXPECT_EQ(DrawRight, c.maxX);
        EXPECT_EQ(DrawBottom, c.maxY);
        EXPECT_FLOAT_EQ(ProjScaleX, c.scaleX);
        EXPECT_FLOAT_EQ(ProjScaleY, c.scaleY);
        EXPECT_EQ(ProjCenterX, c.centreX);
        EXPECT_EQ(ProjCenterY, c.centreY);
        EXPECT_EQ(PictureWindow.x1, c.window.x1);
        EXPECT_EQ(PictureWindow.y1, c.window.y1);
        EXPECT_EQ(PictureWindow.x2, c.window.x2);
        EXPECT_EQ(PictureWindow.y2, c.window.y2);
        EXPECT_EQ(PictureWindow.clip, c.window.clip);
    }
}

}  // namespace
