// The window's size for a new mode: whole factors, 1:1 on a display it fills, fractions only
// beyond.
#include <gtest/gtest.h>

#include "platform/host/window_fit.h"

namespace {

struct Case {
    int shownWidth, shownHeight;
    DesktopRoom room;
    WindowFit fit;
};

// Full HD with a 30-pixel panel, a frame of 2 × 2 and 2 + 30 pixels.
constexpr DesktopRoom FullHd{1920, 1050, 1920, 1080, 4, 32};

TEST(FitWindow, LargestWholeFactorThatFits) {
    const Case cases[] = {
        {640, 480, FullHd, {1280, 960, 2}},
        {320, 240, FullHd, {1280, 960, 4}},  // 320 × 200 shown in 4:3
        {640, 400, FullHd, {1280, 800, 2}},  // text mode
        {800, 600, FullHd, {800, 600, 1}},   // 1600 × 1200 does not fit
        {1280, 720, FullHd, {1280, 720, 1}},
        {480, 270, FullHd, {1440, 810, 3}},     // 4 × 270 = 1080 is higher than the room
        {1920, 1080, FullHd, {1920, 1080, 1}},  // fills the display: 1:1, not 0.9
        {1920, 1080, {2560, 1400, 2560, 1440, 4, 32}, {1920, 1080, 1}},
        {1280, 720, {2560, 1400, 2560, 1440, 4, 32}, {1280, 720, 1}},  // 2 × 720 + 32 > 1400
        {1280, 720, {2560, 1440, 2560, 1440, 0, 0}, {2560, 1440, 2}},
    };
    for (const Case& c : cases) {
        const WindowFit fit = FitWindow(c.shownWidth, c.shownHeight, c.room);
        EXPECT_EQ(fit.width, c.fit.width) << c.shownWidth << "x" << c.shownHeight;
        EXPECT_EQ(fit.height, c.fit.height) << c.shownWidth << "x" << c.shownHeight;
        EXPECT_EQ(fit.factor, c.fit.factor) << c.shownWidth << "x" << c.shownHeight;
    }
}

// Only a mode larger than the display is scaled by a fraction, the same across and down.
TEST(FitWindow, FractionOnlyBeyondTheDisplay) {
    WindowFit fit = FitWindow(2560, 1440, FullHd);
    EXPECT_EQ(fit.factor, 0);
    EXPECT_EQ(fit.height, 1018);          // 1050 - 32
    EXPECT_EQ(fit.width, 1809);           // 2560 × 1018 / 1440
    fit = FitWindow(1920, 1200, FullHd);  // higher than the display, not wider
    EXPECT_EQ(fit.factor, 0);
    EXPECT_EQ(fit.height, 1018);
    EXPECT_EQ(fit.width, 1628);
    EXPECT_EQ(FitWindow(0, 480, FullHd).width, 0);
}

}  // namespace
