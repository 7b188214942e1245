// graphics_text_tests.cpp -- text metrics, alignment, directions, scaling, clipping and messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "graphics/colors.h"
#include "graphics/drivers.h"
#include "graphics/font_table.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "graphics_screen_support.h"
#include "platform/dos/cp437.h"

namespace {

// The program's events go to a trace file, so that the bell can be seen.
const std::string TracePath = std::string(KUBOLUX_BUILD_DIR) + "/graphics_text_tests.trace";
// Initialising a constant makes setenv run before main and so before any test. TracePath has to be
// defined above it, because objects in one source file are initialised in order.
const bool TraceSet = setenv("KUBOLUX_TRACE", TracePath.c_str(), 1) == 0;

// Reads the whole trace again on each call and counts the lines that are exactly "bell". A file
// that cannot be opened counts as 0. The trace can hold bells from earlier, so callers compare two
// counts.
int Bells() {
    std::ifstream trace(TracePath);
    int n = 0;
    for (std::string line; std::getline(trace, line);) n += line == "bell";
    return n;
}

// 640 × 480 with 256 colours: the 8 × 14 font by default.
class TextOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SelectCardMode("et4000", 640, 480, 8));
        ASSERT_TRUE(EnterGraphicsMode(24));
    }
    void TearDown() override {
        // The picture has to be saved before the mode is left, while the screen can still be
        // captured.
        if (HasFailure())
            SaveScreenFor(std::string("Text_") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        LeaveGraphicsMode();
    }
    // Whether font `font`'s glyph c has pixel (k, r) set (k from the left).
    static bool GlyphBit(uint16_t font, uint8_t c, int k, int r) {
        // leftBitMask marks the leftmost pixel of a row, and shifting it right by k selects column
        // k: with a mask of 80h, column 3 is bit 10h.
        const BuiltInFont& f = FontTable[FontIndex(font)];
        return (FontGlyphRow(f, c, r) & (f.leftBitMask >> k)) != 0;
    }
    // Expects the screen's ink to be exactly `text` in font `font`, the first
    // glyph's top-left bit at (x0, y0), running in `direction`.
    static void ExpectText(uint16_t font, std::string_view text, int size, int direction, int x0,
                           int y0) {
        const BuiltInFont& f = FontTable[FontIndex(font)];
        const ScreenImage screen = Screen();
        // Builds the expected picture from the font tables and compares every pixel of the screen
        // with it, so ink left from an earlier drawing fails as well. Callers clear the screen
        // between cases.
        std::vector<uint8_t> expected(static_cast<size_t>(screen.width) * screen.height);
        for (size_t i = 0; i < text.size(); ++i) {
            const int advance = static_cast<int>(i) * f.charWidth * size;
            const int gx = direction == 0 ? x0 + advance : x0,
                      gy = direction == 0 ? y0 : y0 - advance;
            for (int r = 0; r < f.charHeight; ++r)
                for (int k = 0; k < f.charWidth; ++k) {
                    // The cast keeps character codes above 127 from turning negative where char is
                    // signed.
                    if (!GlyphBit(font, static_cast<uint8_t>(text[i]), k, r)) continue;
                    // direction 1: rows become columns, bits run upwards
                    const int bx = direction == 0 ? gx + k * size : gx + r * size;
                    // Only the origin of each enlarged pixel is turned; the block still grows
                    // right and down from it. At size 2, column 0 covers gy and gy + 1, and column
                    // 1 covers gy - 2 and gy - 1.
                    const int by = direction == 0 ? gy + r * size : gy - k * size;
                    // The expectation is clipped to the current Window one pixel at a time, so the
                    // window must still be the one that was in force when the text was drawn.
                    for (int dy = 0; dy < size; ++dy)
                        for (int dx = 0; dx < size; ++dx)
                            if (bx + dx >= Window.x1 && by + dy >= Window.y1 &&
                                bx + dx <= Window.x2 && by + dy <= Window.y2)
                                expected[static_cast<size_t>(by + dy) * screen.width + bx + dx] = 1;
                }
        }
        const std::vector<uint8_t> ink = InkMask(screen);
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x)
                ASSERT_EQ(ink[static_cast<size_t>(y) * screen.width + x],
                          expected[static_cast<size_t>(y) * screen.width + x])
                    << "pixel " << x << ", " << y;
    }
};

}  // namespace

TEST_F(TextOnScreen, WidthAndHeightFollowFontAndSize) {
    EXPECT_EQ(TextWidth("Hallo"), 40);
    EXPECT_EQ(TextHeight("Hallo"), 14);
    EXPECT_EQ(TextHeight(""), 14);
    // Width and height are measured along the text, so direction 1 does not swap them: 2 letters ×
    // 12 × 3 = 72, and 20 × 3 = 60.
    SelectFont(12, 1, 3);
    EXPECT_EQ(TextWidth("ab"), 72);
    EXPECT_EQ(TextHeight("ab"), 60);
    SelectFont(10, 0, 0);  // the user scale counts as 1
    EXPECT_EQ(TextWidth("abc"), 18);
    EXPECT_EQ(TextHeight("abc"), 8);
}

TEST_F(TextOnScreen, SelectFontFallsBackToFontZeroAndKeepsAnInvalidDirection) {
    SelectFont(9, 1, 2);
    // The three arguments are treated separately: the unknown font 3 becomes font 0, direction 5
    // is dropped in favour of the earlier 1, and size 1 is accepted.
    SelectFont(3, 5, 1);
    TextSettings s;
    GetTextSettings(s);
    EXPECT_EQ(s.font, 0);
    EXPECT_EQ(s.direction, 1);
    EXPECT_EQ(s.size, 1);
    EXPECT_EQ(TextWidth("A"), 8);
    EXPECT_EQ(TextHeight("A"), 8);
    SelectFont(10, 0, 0);
    GetTextSettings(s);
    EXPECT_EQ(s.size, 0);  // stored as given
}

TEST_F(TextOnScreen, SetTextAlignStoresOnlyValidValues) {
    // A valid pair is stored first, so that the rejected 3 and 7 have known values to leave in
    // place.
    SetTextAlign(1, 0);
    SetTextAlign(3, 7);
    TextSettings s;
    GetTextSettings(s);
    EXPECT_EQ(s.horizontalAlign, 1);
    EXPECT_EQ(s.verticalAlign, 0);
}

TEST_F(TextOnScreen, LetterAWithItsTopLeftAtThePoint) {
    SelectFont(0, 0, 1);
    // Horizontal 0 and vertical 2 put the given point at the top left of the text, so the 8 × 8
    // cell covers 100..107 and 50..57.
    SetTextAlign(0, 2);
    MoveTo(3, 4);
    DrawText(100, 50, "A");
    ExpectText(0, "A", 1, 0, 100, 50);
    const InkBox box = BoxOfInk(Screen());
    EXPECT_GE(box.x1, 100);
    EXPECT_LE(box.x2, 107);
    EXPECT_GE(box.y1, 50);
    EXPECT_LE(box.y2, 57);
    EXPECT_EQ(CurrentX, 3);  // the current position is not used or changed
    EXPECT_EQ(CurrentY, 4);
}

TEST_F(TextOnScreen, UserScaleIsDrawnAsSizeOne) {
    SelectFont(0, 0, 0);
    SetTextAlign(1, 1);
    DrawText(100, 50, "A");
    ExpectText(0, "A", 1, 0, 100 - 4 + 1, 50 - 4);
}

TEST_F(TextOnScreen, LetterACentredAtDoubleSize) {
    SelectFont(0, 0, 2);
    SetTextAlign(1, 1);
    DrawText(100, 50, "A");
    // the 16 × 16 cell starts at (100 - 8 + 1, 50 - 8)
    ExpectText(0, "A", 2, 0, 93, 42);
}

TEST_F(TextOnScreen, AlignmentMovesTheTextInBothDirections) {
    struct Case {
        uint16_t direction, horizontal, vertical;
        int x, y;  // where the glyph's top-left bit lands
    };
    // 8 × 14 font, "AB": half width 8, height 14
    const Case cases[] = {
        {0, 2, 0, 200 - 16, 300 - 14}, {0, 0, 1, 200, 300 - 7},     {1, 0, 2, 200, 300},
        {1, 2, 0, 200 - 14, 300 + 16}, {1, 1, 1, 200 - 7, 300 + 8},
    };
    for (const Case& c : cases) {
        ClearWindow();
        SetDrawColor(ColorWhite);
        SelectFont(8, c.direction, 1);
        SetTextAlign(c.horizontal, c.vertical);
        DrawText(200, 300, "AB");
        ExpectText(8, "AB", 1, c.direction, c.x, c.y);
        // A failed ASSERT inside ExpectText returns only from that helper, so the test has to ask
        // for the failure itself to name the case and stop.
        if (HasFailure()) {
            ADD_FAILURE() << "direction " << c.direction << ", alignment " << c.horizontal << ", "
                          << c.vertical;
            return;
        }
    }
}

TEST_F(TextOnScreen, DirectionOneTurnsTheGlyphsAndRunsUpwards) {
    SelectFont(12, 1, 2);
    SetTextAlign(0, 2);
    DrawText(100, 400, "Ab");
    ExpectText(12, "Ab", 2, 1, 100, 400);
    const InkBox box = BoxOfInk(Screen());
    // Letters are 12 × 2 = 24 pixels long here. The first one reaches up to 400 - 22 = 378, so ink
    // above that can only belong to the second, whose origin is at 376.
    EXPECT_LT(box.y1, 400 - 22);  // the second letter lies above the first
}

TEST_F(TextOnScreen, TextIsCutAtTheWindowEdgePixelByPixel) {
    SelectFont(8, 0, 3);
    SetWindow(0, 0, 110, 55, 1);
    // At size 3, column 3 of the block covers x = 109..111 and row 5 covers y = 55..57, so both
    // window edges run through a block. The "A" would start at 124 and is cut off entirely.
    DrawText(100, 40, "█A"_cp437);  // the full block: cut in the middle of a 3 × 3 block
    ExpectText(8, "█A"_cp437, 3, 0, 100, 40);
    const InkBox box = BoxOfInk(Screen());
    EXPECT_EQ(box.x1, 100);
    EXPECT_EQ(box.y1, 40);
    EXPECT_EQ(box.x2, 110);
    EXPECT_EQ(box.y2, 55);
}

TEST_F(TextOnScreen, CharactersAbove127ComeFromTheSameTables) {
    for (const uint16_t font : {0, 8, 9, 10, 12}) {
        ClearWindow();
        SetDrawColor(ColorWhite);
        SelectFont(font, 0, 1);
        // In code page 437 each of these characters is a single byte, so ExpectText can count
        // letters by bytes.
        DrawText(10, 10, "äÜß─╗"_cp437);
        ExpectText(font, "äÜß─╗"_cp437, 1, 0, 10, 10);
        if (HasFailure()) {
            ADD_FAILURE() << "font " << font;
            return;
        }
    }
}

TEST_F(TextOnScreen, ShowGraphicsMessageCentresWhiteTextAndRestoresTheSettings) {
    // These settings all differ from the ones the message uses, so a value that is not restored
    // shows up below.
    SelectFont(12, 1, 2);
    SetTextAlign(2, 0);
    SetDrawColor(ColorRed);
    // "Halt" is 32 pixels wide and starts at 304, so only its first two letters fit before the
    // edge at 319. The text is centred on the screen, not on the window.
    SetWindow(0, 0, 319, 479, 1);  // the window is left as it is: the message is cut
    ASSERT_TRUE(TraceSet);
    const int bells = Bells();
    ShowGraphicsMessage("Halt");
    EXPECT_EQ(Bells(), bells + 1);
    // font 0, centred on (319, 239): x from 319 - 16 + 1, y from 239 - 4
    ExpectText(0, "Halt", 1, 0, 304, 235);
    TextSettings s;
    GetTextSettings(s);
    EXPECT_EQ(s.font, 12);
    EXPECT_EQ(s.direction, 1);
    EXPECT_EQ(s.size, 2);
    EXPECT_EQ(s.horizontalAlign, 2);
    EXPECT_EQ(s.verticalAlign, 0);
    // The measured height, 20 × 2, shows that the restored font is really in effect and not merely
    // reported.
    EXPECT_EQ(TextHeight("x"), 40);
    EXPECT_EQ(CurrentColorRGB, ColorRed);
}

TEST(SelectDefaultFont, FollowsTheResolution) {
    struct Case {
        const char* card;
        int width, height, bits;
        uint16_t font;
    };
    // The first two cases both have 200 lines but get different fonts, so the number of lines
    // alone does not decide.
    const Case cases[] = {
        {"vga", 320, 200, 8, 10}, {"vga", 640, 200, 4, 0},      {"vga", 640, 350, 4, 8},
        {"vga", 640, 480, 4, 8},  {"et4000", 1024, 768, 8, 12}, {"et4000", 800, 600, 8, 8},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SelectCardMode(c.card, c.width, c.height, c.bits))
            << c.width << "x" << c.height;
        // Leaves a different font, direction and size behind, so that the values checked below
        // must come from entering the mode.
        SelectFont(9, 1, 4);
        ASSERT_TRUE(EnterGraphicsMode(24));
        TextSettings s;
        GetTextSettings(s);
        EXPECT_EQ(s.font, c.font) << c.width << "x" << c.height;
        EXPECT_EQ(s.direction, 0);
        EXPECT_EQ(s.size, 1);
        LeaveGraphicsMode();
    }
}

TEST(DrawText, SixteenColourModesUseTheFastPathAndRestorePlotPixel) {
    ASSERT_TRUE(SelectCardMode("vga", 640, 480, 4));
    ASSERT_TRUE(EnterGraphicsMode(24));
    ASSERT_TRUE(PlanarFastPath);
    // Remembers the driver's pixel routine, which must be installed again once DrawText returns.
    // Plotting a blue pixel afterwards checks that ordinary drawing still works and uses the new
    // colour.
    const auto plot = Drivers.PlotPixel;
    SetDrawColor(ColorYellow);
    SelectFont(8, 0, 1);
    DrawText(50, 60, "M");
    EXPECT_EQ(Drivers.PlotPixel, plot);
    const ScreenImage screen = Screen();
    const InkBox box = BoxOfInk(screen);
    EXPECT_EQ(box.x1, 50);
    EXPECT_EQ(ScreenPixel(screen, box.x1, box.y1 + 3), ColorYellow);
    SetDrawColor(ColorBlue);
    PutPixel(5, 5);
    EXPECT_EQ(ScreenPixel(Screen(), 5, 5), ColorBlue);
    LeaveGraphicsMode();
}
