// viewer_e2e_modes_tests.cpp -- the viewer in a mode other than 800 × 600: the standard VGA's 320 × 200.
#include <algorithm>
#include <string>
#include <vector>

#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

// A copy of the viewer with a GRAFCARD.CFG for the standard VGA's mode 13h.
class VgaViewer : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        fs::create_directories(dir / "bin");
        program = dir / "bin" / "KUBOLUX4";
        fs::copy_file(fs::path(KUBOLUX_BUILD_DIR) / "KUBOLUX4", program);
        std::ofstream(dir / "bin" / "GRAFCARD.CFG", std::ios::binary) << "GC 1.0\r\n0\r\n8\r\n";
    }
    RunResult RunVga(const std::string& keys, const std::vector<std::string>& options = {}) {
        std::vector<std::string> args = {"wuerfel.3dd", "/d9600", "/f2000"};
        args.insert(args.end(), options.begin(), options.end());
        return Run(args, keys, {{"KUBOLUX_CARD", "vga"}});
    }
};

TEST_F(VgaViewer, PictureIsCentredOnTheOriginWithTheModesAspect) {
    // manual control at once (no help screen), Esc to the title menu, Esc
    RunResult run = RunVga(ShotKey("picture.png") + "Esc Esc", {"/q"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.trace.front(), "mode 13");
    const Image picture = Shot("picture.png");
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 200);
    // the cube's outline around the origin (155, 86) of the picture window (0, 0, 310, 172)
    int left = 320, right = -1, top = 200, bottom = -1;
    for (int y = 0; y <= 172; ++y)
        for (int x = 0; x <= 310; ++x)
            if (!picture.Black(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left);
    EXPECT_NEAR((left + right) / 2.0, 155, 1.0);
    EXPECT_NEAR((top + bottom) / 2.0, 86, 1.0);
    // pixels 1.2 times as high as wide: the square face is 1.2 times as wide in pixels
    EXPECT_NEAR(static_cast<double>(right - left) / (bottom - top), 1.2, 0.08);
}

TEST_F(VgaViewer, TitleMenuAtScaleOne) {
    RunResult run = RunVga("Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const Image menu = Shot("start.png");
    ASSERT_EQ(menu.width, 320);
    EXPECT_EQ(MenuMarks(menu), Marks({4}));
    // the frame around the title of 25 characters, 8 pixels wide at scale 1
    EXPECT_TRUE(IsWhite(menu.At(0, 0)));
    EXPECT_TRUE(IsWhite(menu.At(25 * 8 + 4, 0)));
    EXPECT_TRUE(menu.Black(25 * 8 + 6, 0));
}

}  // namespace
