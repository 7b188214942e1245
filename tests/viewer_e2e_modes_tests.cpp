// viewer_e2e_modes_tests.cpp -- the viewer in modes other than 800 × 600 VESA: VGA 320 × 200,
// HiColor rows.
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

// A copy of the viewer per card and mode row, each with its GRAFCARD.CFG.
class HiColorViewer : public ViewerTest {
protected:
    // A filled picture of the house in `row` of table card `cardIndex` on the emulated `card`.
    Image FilledPicture(const std::string& card, int cardIndex, int row) {
        const std::string name = card + "-" + std::to_string(row);
        fs::create_directories(dir / name);
        program = dir / name / "KUBOLUX4";
        fs::copy_file(fs::path(KUBOLUX_BUILD_DIR) / "KUBOLUX4", program);
        std::ofstream(dir / name / "GRAFCARD.CFG", std::ios::binary) << "GC 1.0\r\n"
                                                                     << cardIndex << "\r\n"
                                                                     << row << "\r\n";
        RunResult run = Run({"haus.3dd", "/d9600", "/f2000"},
                            IntoManual + " \"c\"" + ShotKey(name + ".png") + "Esc Esc",
                            {{"KUBOLUX_CARD", card}});
        EXPECT_EQ(run.exitCode, 0) << name << "\n" << run.out;
        return Shot(name + ".png");
    }
};

TEST_F(HiColorViewer, Et4000HiColorRowsShowTheSamePictureAsAnotherFifteenBitCard) {
    // ET4000 HiColor rows 17..20 and SpeedStar 24 rows 18..21: 640 × 350, 640 × 400, 640 × 480, 800
    // × 600
    const struct { int width, height; } sizes[] = {{640, 350}, {640, 400}, {640, 480}, {800, 600}};
    for (int i = 0; i < 4; ++i) {
        const Image hiColor = FilledPicture("et4000hicolor", 12, 17 + i);
        const Image speedStar = FilledPicture("speedstar24", 10, 18 + i);
        EXPECT_EQ(hiColor.width, sizes[i].width);
        EXPECT_EQ(hiColor.height, sizes[i].height);
        EXPECT_GT(hiColor.NonBlack(0, 0, hiColor.width - 1, hiColor.height / 2), 1000)
            << sizes[i].width;
        EXPECT_TRUE(hiColor == speedStar) << sizes[i].width << " x " << sizes[i].height;
    }
}

}  // namespace

namespace {

// A copy of the viewer configured for one of the VESA BIOS's modes of today's screens.
class WideViewer : public ViewerTest {
protected:
    void Configure(int modeRow) {
        fs::create_directories(dir / "bin");
        program = dir / "bin" / "KUBOLUX4";
        if (!fs::exists(program)) fs::copy_file(fs::path(KUBOLUX_BUILD_DIR) / "KUBOLUX4", program);
        std::ofstream(dir / "bin" / "GRAFCARD.CFG", std::ios::binary) << "GC 1.0\r\n9\r\n"
                                                                      << modeRow << "\r\n";
    }
};

TEST_F(WideViewer, ModernModesShowTheWholePictureCentred) {
    struct Case {
        int row;
        const char* modeLine;
        const char* trace;
        int width, height;
    };
    // the VESA rows as the detection lists them (after 1152 × 864 at row 29)
    const Case cases[] = {{31, "Modus: 1280x720x16777216", "mode 163", 1280, 720},
                          {32, "Modus: 1920x1080x65536", "mode 164", 1920, 1080},
                          {35, "Modus: 2560x1440x16777216", "mode 167", 2560, 1440}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modeLine);
        Configure(c.row);
        // manual control at once (no help screen), Esc to the title menu, Esc
        RunResult run =
            Run({"wuerfel.3dd", "/d9600", "/f2000", "/q"}, ShotKey("picture.png") + "Esc Esc");
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(run.TraceCount(c.trace), 1);
        // the text screen's lines went when the mode was set: nothing of them is left
        // in the terminal, the mode message least of all
        EXPECT_EQ(run.out.find(std::string(c.modeLine) + "\n"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Wenn Sie jetzt Text sehen"), std::string::npos) << run.out;
        const Image picture = Shot("picture.png");
        ASSERT_EQ(picture.width, c.width);
        ASSERT_EQ(picture.height, c.height);
        // the cube's white lines (black is dithered in 16 bits) in the picture
        // window of 3 : 2, which the height decides: 1.5 × the picture's height wide
        int left = c.width, right = -1;
        for (int y = 0; y < c.height * 3 / 4; ++y)
            for (int x = 0; x < c.width; ++x)
                if (picture.At(x, y).r > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, left);
        const double centre = 1500.0 * (c.height - 72) / 2000;  // 72: about the status field
        EXPECT_NEAR((left + right) / 2.0, centre, c.width / 20.0);
    }
}

}  // namespace
