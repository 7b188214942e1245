// The screen as captured: text cells, planar and packed pixels through the attribute registers and
// the DAC.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>

#include "platform_video_support.h"
#include "support/image.h"

namespace {

// Distance between planes in the emulated memory: plane p starts at p * PlaneSize.
constexpr uint32_t PlaneSize = 1u << 20;

ScreenImage Capture() {
    ScreenImage image;
    CaptureScreen(image);
    return image;
}

TEST(CaptureScreen, TextCellShowsItsGlyphInItsColours) {
    ASSERT_TRUE(SelectEmulatedCard("vga"));
    Video(0x0003);
    // Row 2, column 3, at two bytes per cell: the character, then its attribute.
    uint8_t* cell = VideoMemory() + (2 * 80 + 3) * 2;
    cell[0] = 'A';
    cell[1] = 0x1E;  // yellow on blue
    ScreenImage image = Capture();
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    int fg = 0, bg = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            // A glyph is 16 bytes, one per row, with bit 7 as the leftmost pixel.
            bool set = TextFont8x16['A' * 16 + y] >> (7 - x) & 1;
            Rgb8 c = PixelOf(image, 3 * 8 + x, 2 * 16 + y);
            EXPECT_EQ(c, set ? (Rgb8{255, 255, 85}) : (Rgb8{0, 0, 170})) << x << "," << y;
            (set ? fg : bg)++;
        }
    }
    // Without these two counts an empty or solid glyph would pass the loop above.
    EXPECT_GT(fg, 10);
    EXPECT_GT(bg, 10);
    EXPECT_EQ(PixelOf(image, 0, 0), (Rgb8{0, 0, 0}));  // blank, attribute 7
}

// The cell holds a space, so pixel (0, 0) is pure background and each step changes just how that
// colour is looked up.
TEST(CaptureScreen, TextColoursFollowAttributeRegistersDacAndBlink) {
    ASSERT_TRUE(SelectEmulatedCard("vga"));
    Video(0x0003);
    uint8_t* cell = VideoMemory();
    cell[0] = ' ';
    // With blinking on, bit 7 is not part of the background colour; with it off, the same byte
    // selects colour 9.
    cell[1] = 0x90;  // blinking, background 1
    EXPECT_EQ(PixelOf(Capture(), 0, 0), (Rgb8{0, 0, 170}));
    Video(0x1003, 0x0000);  // blink off: background 9
    EXPECT_EQ(PixelOf(Capture(), 0, 0), (Rgb8{85, 85, 255}));
    Video(0x1000, 0x2209);  // palette register 9 -> colour register 22h
    SetDac(0x22, 63, 0, 0);
    EXPECT_EQ(PixelOf(Capture(), 0, 0), (Rgb8{255, 0, 0}));
}

TEST(CaptureScreen, PlanarPixelsGoThroughPaletteAndDac) {
    ASSERT_TRUE(SelectEmulatedCard("vga"));
    Video(0x0012);
    // pixel (10, 5): planes 0 and 1 set, value 3
    uint32_t at = 5 * 80 + 10 / 8;
    // Pixel 10 is the third in its byte, so the bit is 20h, at offset 5 * 80 + 1 = 401 in each
    // plane.
    uint8_t bit = 0x80 >> (10 % 8);
    VideoMemory()[0 * PlaneSize + at] = bit;
    VideoMemory()[1 * PlaneSize + at] = bit;
    Video(0x1000, 0x0903);  // register 3 -> colour 9
    // The lookup runs from pixel value 3 through palette register 3 to colour 9 and its DAC entry.
    SetDac(9, 0, 0, 63);
    ScreenImage image = Capture();
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    EXPECT_EQ(PixelOf(image, 10, 5), (Rgb8{0, 0, 255}));
    EXPECT_EQ(PixelOf(image, 11, 5), (Rgb8{0, 0, 0}));
    // plane 1 disabled by the colour plane enable: value 1
    InPort(0x3DA);
    // The read of 3DAh makes this write an index. 32h is register 12h with bit 5 set, which keeps
    // the picture on while the register is changed.
    OutPort(0x3C0, 0x32);
    // 0Dh is 1101b: plane 1 is left out, and value 3 becomes 1, shown as ordinary blue.
    OutPort(0x3C0, 0x0D);
    EXPECT_EQ(PixelOf(Capture(), 10, 5), (Rgb8{0, 0, 170}));
}

TEST(CaptureScreen, EightBitPixelsGoThroughTheDac) {
    ASSERT_TRUE(SelectEmulatedCard("vga"));
    Video(0x0013);
    VideoMemory()[2 * 320 + 3] = 7;
    SetDac(7, 63, 32, 0);
    ScreenImage image = Capture();
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    // DAC levels run from 0 to 63 and are stretched to 0-255, so 32 becomes 130.
    EXPECT_EQ(PixelOf(image, 3, 2), (Rgb8{255, 130, 0}));
    // Pixel width over height when 320 × 200 fills a 4:3 screen: (4 * 200) / (3 * 320).
    EXPECT_NEAR(image.pixelAspect, 0.8333, 0.001);
}

struct DirectCase {
    const char* card;
    uint16_t ax, bx;  // the mode call
    int width, height;
    uint32_t offset;  // of pixel (1, 1)
    uint8_t bytes[3];
    Rgb8 expected;
};

std::ostream& operator<<(std::ostream& os, const DirectCase& c) {
    return os << c.card << " " << std::hex << c.bx;
}

class DirectColour : public ::testing::TestWithParam<DirectCase> {};

TEST_P(DirectColour, PixelsAreShownInTheModesFormat) {
    const DirectCase& c = GetParam();
    ASSERT_TRUE(SelectEmulatedCard(c.card));
    Registers r = Video(c.ax, c.bx);
    // Calls below 100h are plain BIOS mode sets, which return no status; for them the picture size
    // checked below shows whether the mode was taken.
    ASSERT_TRUE(r.ax == 0x004F || r.ax == 0x0010 || c.ax < 0x100);
    for (int i = 0; i < 3; ++i) VideoMemory()[c.offset + i] = c.bytes[i];
    ScreenImage image = Capture();
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    EXPECT_EQ(PixelOf(image, 1, 1), c.expected);
    // The neighbour stays black, so a wrong line length or pixel size cannot pass by colouring the
    // whole picture.
    EXPECT_EQ(PixelOf(image, 0, 0), (Rgb8{0, 0, 0}));
}

// Each offset is one line plus one pixel, as in 1280 + 2 or 2048 + 3, so the line length is tested
// too. Some 24-bit lines are padded to 2048 bytes, others are packed at 640 * 3 = 1920. The byte
// order also differs: the speedstar cards store red first, vesa and genoa blue first.
INSTANTIATE_TEST_SUITE_P(
    Formats, DirectColour,
    ::testing::Values(
        DirectCase{
            "vesa", 0x4F02, 0x110, 640, 480, 1280 + 2, {0x00, 0x7C, 0}, {255, 0, 0}},  // 5-5-5 red
        DirectCase{
            "vesa", 0x4F02, 0x111, 640, 480, 1280 + 2, {0xE0, 0x07, 0}, {0, 255, 0}},  // 5-6-5
                                                                                       // green
        DirectCase{"vesa",
                   0x4F02,
                   0x112,
                   640,
                   480,
                   1920 + 3,
                   {0x10, 0x20, 0x30},
                   {0x30, 0x20, 0x10}},  // blue first
        DirectCase{"speedstar24",
                   0x10E0,
                   0x2E,
                   640,
                   480,
                   2048 + 3,
                   {0x10, 0x20, 0x30},
                   {0x10, 0x20, 0x30}},
        DirectCase{
            "genoa", 0x10F0, 0x3E, 640, 480, 2048 + 3, {0x10, 0x20, 0x30}, {0x30, 0x20, 0x10}},
        DirectCase{
            "speedstar24x", 0x0072, 0, 640, 480, 1920 + 3, {0x10, 0x20, 0x30}, {0x10, 0x20, 0x30}},
        DirectCase{"atiwonxl", 0x0073, 0, 800, 600, 1600 + 2, {0x1F, 0x00, 0}, {0, 0, 255}}));

TEST(WritePng, WritesTheImageThatReadsBack) {
    ScreenImage image;
    image.width = 3;
    image.height = 2;
    // Unequal values show up swapped rows, columns or colour channels.
    image.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The process id keeps test processes running at the same time from sharing a file.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("kubolux_video_png_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(WritePng(path.string(), image));
    Image read;
    ASSERT_TRUE(ReadPng(path, read));
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.height, 2);
    EXPECT_EQ(read.rgb, image.rgb);
    std::filesystem::remove(path);
    EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", image));
}

TEST(WriteScreenshot, WritesTheTextScreenAt640By400) {
    ASSERT_TRUE(SelectEmulatedCard("vga"));
    Video(0x0003);
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("kubolux_video_shot_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(WriteScreenshot(path.string()));
    Image read;
    ASSERT_TRUE(ReadPng(path, read));
    EXPECT_EQ(read.width, 640);
    EXPECT_EQ(read.height, 400);
    std::filesystem::remove(path);
}

// Width and height of the PNG at `path`.
std::pair<int, int> PngSize(const std::filesystem::path& path) {
    Image read;
    // No case expects 0 × 0, so an unreadable file fails the comparison.
    if (!ReadPng(path, read)) return {0, 0};
    return {read.width, read.height};
}

TEST(WriteScreenshot, DisplayAspectOnlyWhenAskedFor) {
    struct Case {
        const char* card;
        uint16_t mode;
        int width, nativeHeight, aspectHeight;
    } cases[] = {
        {"vga", 0x0003, 640, 400, 480},  // text
        {"vga", 0x0013, 320, 200, 240}, {"vga", 0x000E, 640, 200, 480},
        {"vga", 0x0010, 640, 350, 480}, {"vga", 0x0012, 640, 480, 480},
    };
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("kubolux_video_aspect_" + std::to_string(::getpid()) + ".png");
    for (const Case& c : cases) {
        ASSERT_TRUE(SelectEmulatedCard(c.card));
        Video(c.mode);
        // Empty and "0" both mean native size. The setting changes between calls in one process,
        // so it has to be read at each screenshot.
        for (const char* setting : {"", "0", "1"}) {
            ::setenv("KUBOLUX_SCREENSHOT_ASPECT", setting, 1);
            ASSERT_TRUE(WriteScreenshot(path.string()));
            // The stretched height is three quarters of the width, 480 for 640 and 240 for 320,
            // whatever the mode's own line count.
            const int height = std::string(setting) == "1" ? c.aspectHeight : c.nativeHeight;
            EXPECT_EQ(PngSize(path), std::make_pair(c.width, height))
                << std::hex << c.mode << " '" << setting << "'";
        }
    }
    ::unsetenv("KUBOLUX_SCREENSHOT_ASPECT");
    std::filesystem::remove(path);
}

TEST(ScaleToDisplayAspect, RepeatsTheNearestRows) {
    ScreenImage image;
    image.width = 1;
    image.height = 200;
    image.pixelAspect = 4.0 * 200 / (3.0 * 320);
    for (int y = 0; y < 200; ++y)
        image.rgb.insert(image.rgb.end(), {static_cast<uint8_t>(y), 0, 0});
    ScaleToDisplayAspect(image);
    ASSERT_EQ(image.height, 240);
    EXPECT_EQ(image.pixelAspect, 1.0);
    // Each new row takes the old row under its centre, (y + 0.5) * 200 / 240, in whole numbers.
    // Rows 2 and 3 both give 2, and the last, 239, gives 199.
    for (int y = 0; y < 240; ++y) EXPECT_EQ(image.rgb[y * 3], (2 * y + 1) * 200 / 480) << y;

    ScreenImage square;
    square.width = 2;
    square.height = 2;
    square.rgb.assign(12, 7);
    // An image whose pixelAspect was never set counts as square and keeps its height.
    ScaleToDisplayAspect(square);
    EXPECT_EQ(square.height, 2);
}

}  // namespace
