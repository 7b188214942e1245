// graphics_buffer_tests.cpp -- buffered drawing: the picture in memory, the flush in every depth,
// low memory.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "graphics/buffered_drawing.h"
#include "graphics/colors.h"
#include "graphics/drivers.h"
#include "graphics/polygon_fill.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "graphics_screen_support.h"
#include "platform/dos/cp437.h"
#include "platform/dos/heap.h"

namespace {

// The `logical` bits go to EnterGraphicsMode and the other fields pick the card's mode, so one
// physical depth can be tested with several logical ones, as et4000 is below with 8 physical bits
// and 24, 8 or 4 logical ones.
struct ModeCase {
    const char* card;
    int width, height, bits;
    uint8_t logical;
};

// The result names the parameterised test and the saved picture, so it must be unique in the suite
// and hold only letters, digits and underscores. {"et4000", 640, 480, 8, 4} gives "et4000_8_4";
// the size is not part of it, so two cases that differ only in size would collide.
std::string Name(const ModeCase& c) {
    return std::string(c.card) + "_" + std::to_string(c.bits) + "_" + std::to_string(c.logical);
}

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << Name(c);
}

// The "vesa" branch ignores the size and depth in the case and takes mode 0x115 at 800 × 600 in 24
// bits, so a VESA case must be written with those numbers to be described rightly. When the
// selection fails, EnterGraphicsMode is not called and LastErrorText is left for the caller to
// print.
bool EnterCase(const ModeCase& c) {
    const bool selected = c.card == std::string("vesa")
                              ? SelectVesaMode(0x115, 800, 600, 24)
                              : SelectCardMode(c.card, c.width, c.height, c.bits);
    return selected && EnterGraphicsMode(c.logical);
}

// Spans and a polygon in mixed colours; lines, pixels and text in colours
// every depth shows without dithering (the direct drivers plot those in the
// colour's index, the buffer keeps their RGB). A 1-bit mode with 1 logical bit
// plots RGB directly but indices into the buffer, so there they are white.
void DrawPicture(bool whiteLines) {
    ClearWindow();  // dithered black is not zero in every depth
    SetDrawColor(ColorGrey);
    FillRectangle(10, 10, 300, 200);
    SetDrawColor({200, 30, 90});
    const int16_t triangle[] = {50, 20, 400, 150, 120, 420};
    FillPolygon(3, triangle);
    SetDrawColor({17, 240, 120});
    FillEllipse(500, 300, 60, 40);
    SetDrawColor(whiteLines ? ColorWhite : ColorCyan);
    MoveTo(0, 479);
    LineTo(639, 0);
    SetDrawColor(whiteLines ? ColorWhite : ColorYellow);
    DrawText(20, 300, "Flush äöü"_cp437);
    SetDrawColor(ColorWhite);
    PutPixel(639, 479);
    PutPixel(0, 0);
}

// The first pixel where two screens differ, as text; "" when they are equal.
std::string FirstDifference(const ScreenImage& a, const ScreenImage& b) {
    // The sizes must agree before the loops start, because they run over the size of `a` and read
    // the same x, y from `b`.
    if (a.width != b.width || a.height != b.height) return "sizes differ";
    int count = 0;
    std::string first;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (ScreenPixel(a, x, y) != ScreenPixel(b, x, y)) {
                // The count runs on over the whole picture while the text is built for the first
                // difference alone, so the message tells both where a fault begins and how far it
                // spreads.
                if (count++ == 0) {
                    std::ostringstream s;
                    s << "at " << x << ", " << y << ": " << ScreenPixel(a, x, y) << " vs "
                      << ScreenPixel(b, x, y);
                    first = s.str();
                }
            }
    return count ? first + " (" + std::to_string(count) + " pixels)" : "";
}

class BufferedDrawing : public ::testing::TestWithParam<ModeCase> {
protected:
    // This also runs when an ASSERT leaves the test body early, so a failed case does not hand its
    // graphics mode on to the next one. The second mode entered by the test is left here and
    // nowhere else.
    void TearDown() override { LeaveGraphicsMode(); }
};

}  // namespace

TEST_P(BufferedDrawing, FlushShowsWhatDirectDrawingShows) {
    const ModeCase c = GetParam();
    ASSERT_TRUE(EnterCase(c)) << LastErrorText;
    const bool whiteLines = c.logical == 1;
    DrawPicture(whiteLines);
    // The screen has to be copied while the mode is still set; the copy then outlives
    // LeaveGraphicsMode and serves as the expected picture for the buffered pass.
    const ScreenImage direct = Screen();
    LeaveGraphicsMode();

    ASSERT_TRUE(EnterCase(c)) << LastErrorText;
    StartBufferedDrawing();
    ASSERT_TRUE(Buffered);
    // Taken after buffering starts and before drawing, this is the baseline that shows drawing
    // stays off the screen until FlushBuffer.
    const ScreenImage before = Screen();
    DrawPicture(whiteLines);
    EXPECT_EQ(FirstDifference(Screen(), before), "") << "drawn before the flush";
    FlushBuffer();
    const ScreenImage flushed = Screen();
    EXPECT_EQ(FirstDifference(flushed, direct), "") << Name(c);
    if (flushed.rgb != direct.rgb) SaveScreenFor("BufferedDrawing_" + Name(c));
    EXPECT_TRUE(Buffered);
    StopBufferedDrawing();
}

INSTANTIATE_TEST_SUITE_P(
    EveryDepth, BufferedDrawing,
    ::testing::Values(ModeCase{"vga", 640, 480, 1, 24}, ModeCase{"vga", 640, 480, 4, 24},
                      ModeCase{"et4000", 640, 480, 8, 24}, ModeCase{"atiwonxl", 640, 480, 15, 24},
                      ModeCase{"w32", 640, 480, 16, 24}, ModeCase{"w32", 640, 480, 24, 24},
                      ModeCase{"speedstar24", 640, 480, 24, 24}, ModeCase{"vesa", 800, 600, 24, 24},
                      ModeCase{"et4000", 640, 480, 8, 8}, ModeCase{"et4000", 640, 480, 8, 4},
                      ModeCase{"vga", 640, 480, 4, 4}, ModeCase{"vga", 640, 480, 1, 1}),
    [](const auto& info) { return Name(info.param); });

TEST(StartBufferedDrawing, ReadsComeFromTheBufferUntilStopped) {
    ASSERT_TRUE(SelectCardMode("et4000", 640, 480, 8));
    ASSERT_TRUE(EnterGraphicsMode(24));
    // Measured after the mode is entered, since the mode takes heap memory of its own; the
    // differences below then belong to the buffer alone.
    const std::size_t before = HeapInUse();
    StartBufferedDrawing();
    const std::size_t buffered = HeapInUse();
    // Three bytes a pixel make 640 * 480 * 3 = 921600 bytes. The check is a lower bound, which
    // leaves room for whatever is allocated besides the pixels.
    EXPECT_GE(buffered - before, 640u * 480u * 3u);
    StartBufferedDrawing();  // already buffered: nothing more taken
    EXPECT_EQ(HeapInUse(), buffered);

    PutPixelRGB(5, 5, {1, 2, 3});
    Rgb got;
    GetPixelRGB(5, 5, got);
    EXPECT_EQ(got, (Rgb{1, 2, 3}));  // the triple itself, not its dithered index
    StopBufferedDrawing();
    EXPECT_EQ(HeapInUse(), before);
    EXPECT_FALSE(Buffered);
    StopBufferedDrawing();  // not buffered: nothing happens

    SetDrawColor(ColorRed);
    FillRectangle(0, 0, 9, 9);
    EXPECT_EQ(ScreenPixel(Screen(), 9, 9), ColorRed);  // straight to the screen again
    LeaveGraphicsMode();
}

TEST(StartBufferedDrawing, TooLittleMemoryShowsTheMessageAndDrawsOnTheScreen) {
    ASSERT_TRUE(SelectCardMode("et4000", 640, 480, 8));
    ASSERT_TRUE(EnterGraphicsMode(24));
    const std::size_t before = HeapInUse();
    // That is 192000 bytes where the whole picture needs 921600, so StartBufferedDrawing must fail
    // and give back anything it took on the way.
    SetHeapLimit(before + 100 * 640 * 3);  // room for a hundred rows
    SetDrawColor(ColorBlue);
    StartBufferedDrawing();
    SetHeapLimit(SIZE_MAX);
    EXPECT_FALSE(Buffered);
    EXPECT_EQ(HeapInUse(), before);
    EXPECT_EQ(CurrentColorRGB, ColorBlue);

    // "Nicht genügend Speicher" in white, centred on (319, 239) in the 8 × 8 font
    const ScreenImage screen = Screen();
    // The message has 23 characters of 8 pixels, 184 in all, so half of it is 92 and the ink must
    // lie within x 228 to 411. The 8 rows of the font, centred on 239, are 235 to 242.
    const InkBox box = BoxOfInk(screen);
    EXPECT_GE(box.x1, 319 - 92 + 1);
    EXPECT_LE(box.x2, 319 + 92);
    EXPECT_GT(box.x2 - box.x1, 20 * 8);
    EXPECT_GE(box.y1, 235);
    EXPECT_LE(box.y2, 242);
    for (int y = box.y1; y <= box.y2; ++y)
        for (int x = box.x1; x <= box.x2; ++x) {
            const Rgb p = ScreenPixel(screen, x, y);
            ASSERT_TRUE(p == ColorWhite || p == ColorBlack) << x << ", " << y << ": " << p;
        }
    TextSettings settings;
    GetTextSettings(settings);
    EXPECT_EQ(settings.font, 8);  // the mode's own font again
    EXPECT_EQ(settings.verticalAlign, 2);

    FillRectangle(0, 0, 9, 9);
    EXPECT_EQ(ScreenPixel(Screen(), 5, 5), ColorBlue);
    LeaveGraphicsMode();
}

TEST(LeaveGraphicsMode, EndsBufferedDrawing) {
    ASSERT_TRUE(SelectCardMode("w32", 640, 480, 24));
    ASSERT_TRUE(EnterGraphicsMode(24));
    const std::size_t before = HeapInUse();
    StartBufferedDrawing();
    ASSERT_TRUE(Buffered);
    LeaveGraphicsMode();
    EXPECT_FALSE(Buffered);
    EXPECT_EQ(BufferRows, nullptr);
    // Less than `before`, not equal to it: leaving returns the memory of the mode as well as the
    // buffer.
    EXPECT_LT(HeapInUse(), before);
}

TEST(FlushBuffer, RowsOfTriplesKeepTheirColoursInBlueFirstModes) {
    ASSERT_TRUE(SelectVesaMode(0x115, 800, 600, 24));
    ASSERT_TRUE(EnterGraphicsMode(24));
    StartBufferedDrawing();
    ASSERT_TRUE(Buffered);
    const uint8_t row[9] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    Drivers.PutRow(5, 7, 3, row);
    uint8_t back[9] = {};
    Drivers.GetRow(5, 7, 3, back);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 9), std::vector<uint8_t>(row, row + 9));
    Rgb c;
    GetPixelRGB(6, 3, c);
    EXPECT_EQ(c, (Rgb{40, 50, 60}));
    FlushBuffer();
    const ScreenImage screen = Screen();
    EXPECT_EQ(ScreenPixel(screen, 5, 3), (Rgb{10, 20, 30}));
    EXPECT_EQ(ScreenPixel(screen, 7, 3), (Rgb{70, 80, 90}));
    // A line is 800 * 3 = 2400 bytes, so pixel (5, 3) starts at byte 7200 + 15 = 7215. Its blue 30
    // comes first there and its red 10 last, the reverse of the order in `row`.
    const uint8_t* memory = VideoMemory() + 3 * 2400 + 3 * 5;  // stored blue first
    EXPECT_EQ(memory[0], 30);
    EXPECT_EQ(memory[2], 10);
    StopBufferedDrawing();
    LeaveGraphicsMode();
}
