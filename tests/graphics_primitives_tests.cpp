// graphics_primitives_tests.cpp -- lines, clipping, rectangles, windows and 24-bit banks.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/colors.h"
#include "graphics/drivers.h"
#include "graphics/primitives.h"
#include "graphics_mode_fixture.h"
#include "graphics_screen_support.h"
#include "platform/machine/video.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// 320 × 200 × 256 on the standard VGA, colours given as indices: every pixel
// is one byte of video memory at y × 320 + x.
class Mode13Test : public GraphicsModeTest {
protected:
    // The colour must not be index 0, because LitPixels takes a byte of 0 for a pixel that was not
    // drawn.
    void SetUp() override {
        Enter(0, 320, 200, 8, 8);
        SetDrawColorIndex(15);
    }
    // Reads video memory directly instead of going through GetPixelRGB, so neither the window nor
    // the palette affects what a test sees. It reports everything lit since the memory was last
    // zero, so a test that draws twice has to wipe the 64000 bytes in between.
    static PixelSet LitPixels() {
        PixelSet lit;
        const uint8_t* memory = VideoMemory();
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (memory[y * 320 + x] != 0) lit.insert({x, y});
        return lit;
    }
    // Both corners belong to the block: Block(5, 5, 10, 10) holds 36 pixels. The corners must come
    // in ascending order, otherwise the loops do not run and the set is empty.
    static PixelSet Block(int x1, int y1, int x2, int y2) {
        PixelSet block;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) block.insert({x, y});
        return block;
    }
};

// The pixel set is complete, so a stray pixel fails a case just as a missing one does. Being a
// set, it says nothing about the order of plotting or about pixels plotted twice.
struct LineCase {
    int x0, y0, x1, y1;
    PixelSet pixels;
};

TEST_F(Mode13Test, LineToPlotsTheStepsOfItsErrorTerm) {
    const LineCase cases[] = {
        {0,
         0,
         10,
         3,
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        // drawn from the end with the smaller x: the same pixels in reverse
        {10,
         3,
         0,
         0,
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}}},
        // flat lines, written as runs along each line
        {0,
         0,
         9,
         2,
         {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 2}, {9, 2}}},
        {12,
         2,
         0,
         5,
         {{0, 5},
          {1, 5},
          {2, 4},
          {3, 4},
          {4, 4},
          {5, 4},
          {6, 3},
          {7, 3},
          {8, 3},
          {9, 3},
          {10, 2},
          {11, 2},
          {12, 2}}},
        {5, 9, 5, 6, {{5, 6}, {5, 7}, {5, 8}, {5, 9}}},
        {7, 4, 3, 4, {{3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}}},
    };
    for (const LineCase& c : cases) {
        // LitPixels looks at the whole screen, so the previous case's line would otherwise be
        // counted with this one.
        std::fill(VideoMemory(), VideoMemory() + 320 * 200, 0);
        MoveTo(static_cast<int16_t>(c.x0), static_cast<int16_t>(c.y0));
        LineTo(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1));
        EXPECT_EQ(LitPixels(), c.pixels) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        // The position ends at the target that was asked for, even when the line was plotted from
        // the other end.
        EXPECT_EQ(CurrentX, c.x1);
        EXPECT_EQ(CurrentY, c.y1);
    }
}

TEST_F(Mode13Test, LineToOutsideTheWindowOnlyMovesThePosition) {
    SetWindow(100, 100, 200, 150, 1);
    // Rows 110 and 140 lie inside the window, but both ends are left of x = 100, so the left edge
    // alone rejects the line. The position still moves to the requested end, from which a
    // following LineTo would continue.
    MoveTo(10, 110);
    LineTo(90, 140);
    EXPECT_TRUE(LitPixels().empty());
    EXPECT_EQ(CurrentX, 90);
    EXPECT_EQ(CurrentY, 140);
}

TEST_F(Mode13Test, LineIntoTheWindowStopsAtItsEdge) {
    // Clipping changes which pixels are lit, not just how many. The shortened line from (5, 0) to
    // (10, 1) first reaches y above 0.5 at x = 8, whereas the full line from (0, 0) has its tie at
    // x = 5 and would step there.
    SetWindow(5, 0, 100, 100, 1);
    MoveTo(0, 0);
    LineTo(10, 1);
    // clipped start (5, 0): 1 + Round(-0.5) takes the half away from zero
    EXPECT_EQ(LitPixels(), (PixelSet{{5, 0}, {6, 0}, {7, 0}, {8, 1}, {9, 1}, {10, 1}}));
}

// The comparison with Block is needed as well: two calls that drew nothing would also agree with
// each other.
TEST_F(Mode13Test, FillRectangleSortsItsCorners) {
    FillRectangle(10, 10, 5, 5);
    PixelSet reversed = LitPixels();
    std::fill(VideoMemory(), VideoMemory() + 320 * 200, 0);
    FillRectangle(5, 5, 10, 10);
    EXPECT_EQ(reversed, LitPixels());
    EXPECT_EQ(reversed, Block(5, 5, 10, 10));
}

TEST_F(Mode13Test, FillRectangleIsClampedToTheWindow) {
    SetWindow(20, 30, 40, 50, 1);
    // Each axis is clamped separately: x from -100..300 to 20..40, and y from 45..400 to 45..50.
    FillRectangle(-100, 45, 300, 400);
    EXPECT_EQ(LitPixels(), Block(20, 45, 40, 50));
    // The corner (19, 29) is one pixel short of the window on both axes. Clamping without first
    // rejecting the rectangle would light (20, 30).
    FillRectangle(0, 0, 19, 29);  // completely outside
    EXPECT_EQ(LitPixels(), Block(20, 45, 40, 50));
}

TEST_F(Mode13Test, ThickHorizontalLineFillsItsRowsAndRoundCaps) {
    // Width 4 reaches 2 pixels to either side of row 20, which makes five rows, 18 to 22. The caps
    // reach just as far past the ends, to x = 8 and x = 32.
    SetLineWidth(0, 0, 4);
    MoveTo(10, 20);
    LineTo(30, 20);
    PixelSet lit = LitPixels();
    for (const auto& p : Block(10, 18, 30, 22))
        EXPECT_TRUE(lit.count(p)) << p.first << "," << p.second;
    EXPECT_TRUE(lit.count({8, 20})) << "left cap";
    EXPECT_TRUE(lit.count({32, 20})) << "right cap";
    for (const auto& [x, y] : lit) {
        EXPECT_TRUE(x >= 8 && x <= 32 && y >= 18 && y <= 22) << x << "," << y;
        if (x < 10 || x > 30) {
            // Adding the horizontal and vertical distance from the line's end tells a round cap
            // from a square one: the corner (8, 18) would give 2 + 2 = 4 and fail.
            EXPECT_LE(std::abs(y - 20) + std::abs(x < 10 ? 10 - x : x - 30), 3);
        }
    }
}

TEST_F(Mode13Test, ThickSlantedLineIsABandAlongTheThinOne) {
    MoveTo(20, 20);
    LineTo(60, 40);
    PixelSet thin = LitPixels();
    // Without this wipe the thin line would still be lit, and the check that the thick line covers
    // it would pass whatever was drawn.
    std::fill(VideoMemory(), VideoMemory() + 320 * 200, 0);
    SetLineWidth(0, 0, 3);
    MoveTo(20, 20);
    LineTo(60, 40);
    PixelSet thick = LitPixels();
    // offsets t = Round(1.5 / sqrt(5)) = 1, u = Round(1.5 / sqrt(1.25)) = 1
    for (const auto& [x, y] : thin) {
        EXPECT_TRUE(thick.count({x, y})) << x << "," << y;
        // The neighbours on both sides are required only for x from 23 to 57, clear of the two
        // ends. Near the ends only the thin line itself and the outer bounds are checked.
        if (x > 22 && x < 58) {
            EXPECT_TRUE(thick.count({x - 1, y + 1}) && thick.count({x + 1, y - 1}))
                << x << "," << y;
        }
    }
    for (const auto& [x, y] : thick)
        EXPECT_TRUE(x >= 19 && x <= 61 && y >= 19 && y <= 41) << x << "," << y;
    EXPECT_EQ(CurrentX, 60);
    EXPECT_EQ(CurrentY, 40);
}

TEST_F(Mode13Test, LineWidthZeroIsIgnored) {
    SetLineWidth(0, 0, 0);
    EXPECT_EQ(LineWidth, 1);
    MoveTo(10, 10);
    LineTo(20, 10);
    EXPECT_EQ(LitPixels(), Block(10, 10, 20, 10));  // still thin: no caps of radius 0
    // Width 1 is also what the test starts with, so the first half cannot tell an ignored zero
    // from a reset to 1. Starting from 3 can.
    SetLineWidth(0, 0, 3);
    SetLineWidth(0, 0, 0);
    EXPECT_EQ(LineWidth, 3);
}

TEST_F(Mode13Test, ClippedSpanSortsAndClamps) {
    SetWindow(10, 10, 50, 50, 1);
    // The arguments are two x values and a row. 70 and 0 are swapped first and then clamped to
    // 10..50.
    ClippedSpan(70, 0, 12);
    // Row 13 is inside the window, so only the x range can reject this span; clamping alone would
    // leave a pixel at (10, 13).
    ClippedSpan(0, 5, 13);   // left of the window
    ClippedSpan(0, 60, 60);  // below it
    EXPECT_EQ(LitPixels(), Block(10, 12, 50, 12));
}

TEST_F(Mode13Test, ClearWindowBlanksOnlyTheWindowAndKeepsTheColour) {
    FillRectangle(0, 0, 319, 199);
    // 9 differs both from the 15 that fills the screen and from the 0 that clearing writes, so
    // either of them left behind as the current colour would be noticed.
    SetDrawColorIndex(9);
    SetWindow(100, 100, 109, 104, 1);
    ClearWindow();
    EXPECT_EQ(CurrentColorIndex, 9);
    SetWindow(0, 0, 319, 199, 1);
    // The window is 10 columns by 5 rows, both edges included, hence 50 blank pixels. The two
    // bytes checked below lie on either side of its top edge, in rows 100 and 99.
    EXPECT_EQ(LitPixels().size(), 320u * 200 - 50);
    EXPECT_EQ(VideoMemory()[100 * 320 + 100], 0);
    EXPECT_EQ(VideoMemory()[99 * 320 + 100], 15);
}

// Draws the same 8 × 8 block before and after ClearWindow and compares the pixels. CurrentColorRGB
// alone would not show a change in the pattern that is actually drawn, and using the same place
// both times keeps the position from making a difference.
TEST_F(GraphicsModeTest, ClearWindowKeepsADitheredColour) {
    struct Case {
        int card, width, height;
        int bits;
        Rgb colour;
    };
    // the index of a dithered colour is one pattern pixel: 7 in 16 colours,
    // a 3-3-2 level in true colour
    const Case cases[] = {{0, 640, 480, 4, ColorWhite},
                          {0, 320, 200, 8, ColorGrey},
                          {9, 640, 480, 24, ColorGrey},
                          {9, 640, 480, 24, Rgb{200, 100, 50}}};
    for (const Case& c : cases) {
        Enter(c.card, c.width, c.height, c.bits, 24);
        SetDrawColor(c.colour);
        FillRectangle(0, 0, 7, 7);
        ScreenImage before = Screen();
        SetWindow(100, 100, 120, 110, 1);
        ClearWindow();
        // The block at 0..7 lies outside the window just cleared, so the second FillRectangle
        // would be clipped away without this.
        SetWindow(0, 0, MaxX, MaxY, 1);
        EXPECT_EQ(CurrentColorRGB, c.colour) << c.width << "x" << c.bits;
        FillRectangle(0, 0, 7, 7);
        ScreenImage after = Screen();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(ScreenPixel(after, x, y), ScreenPixel(before, x, y))
                    << c.width << "x" << c.bits << " at " << x << "," << y;
        // Every case enters a mode of its own, so this one is left first; the flag is cleared with
        // it to match.
        LeaveGraphicsMode();
        entered = false;
    }
}

TEST_F(Mode13Test, OutlinesKeepOrMoveThePositionAsDocumented) {
    MoveTo(3, 4);
    DrawRectangle(10, 10, 20, 15);
    EXPECT_EQ(CurrentX, 3);
    EXPECT_EQ(CurrentY, 4);
    DrawLine(0, 0, 5, 5);
    EXPECT_EQ(CurrentX, 3);
    EXPECT_EQ(CurrentY, 4);
    // The points are x, y pairs, and DrawPolygon is given the number of points, 3, not of values.
    // Unlike DrawRectangle and DrawLine, it leaves the position at its last point.
    const int16_t open[] = {50, 50, 60, 50, 60, 60};
    DrawPolygon(3, open, false);
    EXPECT_EQ(CurrentX, 60);
    EXPECT_EQ(CurrentY, 60);
    PixelSet lit = LitPixels();
    EXPECT_TRUE(lit.count({10, 10}) && lit.count({20, 15}) && lit.count({15, 15}) &&
                lit.count({10, 12}));
    EXPECT_FALSE(lit.count({15, 12})) << "an outline stays hollow";
    // (55, 55) lies on the diagonal from (60, 60) back to (50, 50), which is the side that closing
    // the polygon would add.
    EXPECT_FALSE(lit.count({55, 55})) << "the open polygon is not closed";
}

TEST_F(Mode13Test, PixelsOutsideTheWindowAreNeitherWrittenNorRead) {
    SetWindow(10, 10, 20, 20, 1);
    // 9 is one column left of the window and 21, in the next call, one column right of it, so both
    // edges are tested at their nearest outside pixel.
    PutPixel(9, 10);
    PutPixelRGB(21, 15, ColorWhite);
    EXPECT_TRUE(LitPixels().empty());
    // The probe starts with a recognisable value, to show that a read outside the window leaves
    // the caller's variable alone.
    Rgb probe{1, 2, 3};
    GetPixelRGB(5, 5, probe);
    EXPECT_EQ(probe, (Rgb{1, 2, 3}));
    PutPixel(10, 10);
    GetPixelRGB(10, 10, probe);
    EXPECT_EQ(probe, HardwarePalette[15]);
}

// The last four fields are the expected ends after clipping. They mean nothing when outside is
// true.
struct ClipCase {
    ClipWindow window;
    int16_t x1, y1, x2, y2;
    bool outside;
    int16_t cx1, cy1, cx2, cy2;
};

// ClipLine works on the global Window and needs no graphics mode. It changes the ends in place and
// returns true when nothing of the line is left. A clipped end is computed from the opposite end,
// which decides the ties: (-10, 0) to (10, 5) crosses x = 0 at y = 2.5 and gets 5 - 3 = 2, while
// counting from its own end would give 3.
TEST(ClipLine, MovesEndsOntoTheEdgesWithHalvesAwayFromZero) {
    const ClipCase cases[] = {
        {{5, 0, 100, 100, 1}, 0, 0, 10, 1, false, 5, 0, 10, 1},          // 1 + Round(-0.5) = 0
        {{0, 0, 100, 100, 1}, -10, 0, 10, 5, false, 0, 2, 10, 5},        // 5 + Round(-2.5) = 2
        {{0, 0, 100, 100, 1}, 50, 50, 150, 53, false, 50, 50, 100, 52},  // 50 + Round(1.5) = 52
        {{0, 0, 100, 100, 1}, 10, -20, 30, 20, false, 20, 0, 30, 20},
        {{0, 0, 100, 100, 1}, -20, 50, 120, 50, false, 0, 50, 100, 50},
        {{10, 10, 20, 20, 1}, 0, 0, 5, 30, true, 0, 0, 0, 0},
        {{10, 10, 20, 20, 1}, 12, 12, 18, 18, false, 12, 12, 18, 18},
    };
    for (const ClipCase& c : cases) {
        Window = c.window;
        int16_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        bool outside = ClipLine(x1, y1, x2, y2);
        EXPECT_EQ(outside, c.outside) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
        // The ends are compared only when both sides agree that something is left; a disagreement
        // has already been reported above.
        if (outside || c.outside) continue;
        EXPECT_EQ((std::vector<int16_t>{x1, y1, x2, y2}),
                  (std::vector<int16_t>{c.cx1, c.cy1, c.cx2, c.cy2}))
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}

TEST(SetWindow, SortsAndClampsToTheScreen) {
    // SetWindow clamps to these globals, so setting them is enough and no mode has to be entered.
    MaxX = 639, MaxY = 479;
    SetWindow(-20, 5, 700, 900, 1);
    ClipWindow w;
    GetWindow(w);
    EXPECT_EQ((std::vector<int>{w.x1, w.y1, w.x2, w.y2, w.clip}),
              (std::vector<int>{0, 5, 639, 479, 1}));
    // The axes are sorted independently: x becomes 100..300, and y becomes -3..200 before the -3
    // is clamped to 0.
    SetWindow(300, 200, 100, -3, 0);
    GetWindow(w);
    EXPECT_EQ((std::vector<int>{w.x1, w.y1, w.x2, w.y2, w.clip}),
              (std::vector<int>{100, 0, 300, 200, 0}));
}

class TrueColorTest : public GraphicsModeTest {};

TEST_F(TrueColorTest, PixelAtOffset65535IsSplitOverTwoBanks) {
    Enter(9, 800, 600, 24, 24);
    uint32_t pitch = CurrentMode.bytesPerLine;
    int x = -1, y = 0;
    // Looks for a row and column with y * pitch + 3 * x = 65535. The subtraction is unsigned and
    // wraps once a row starts beyond 65535, so the middle condition has to reject those rows. With
    // 2400 bytes per line the answer is row 27, which starts at 64800: 735 / 3 gives x = 245.
    for (; y < 600 && x < 0; ++y)
        if ((65535 - y * pitch) % 3 == 0 && 65535 >= y * pitch && (65535 - y * pitch) / 3 < 800)
            x = static_cast<int>((65535 - y * pitch) / 3);
    // The loop increments y once more after x has been found.
    --y;
    ASSERT_GE(x, 0) << "no pixel starts at offset 65535 with " << pitch << " bytes per line";
    PutPixelRGB(static_cast<int16_t>(x), static_cast<int16_t>(y), Rgb{10, 20, 30});
    const uint8_t* memory = VideoMemory();
    // stored blue first in the VESA rows
    bool blueFirst = CurrentMode.blueFirst;
    EXPECT_EQ(memory[65535], blueFirst ? 30 : 10);
    EXPECT_EQ(memory[65536], 20);
    EXPECT_EQ(memory[65537], blueFirst ? 10 : 30);
    // The first byte is the last of bank 0 and the other two open bank 1, so the write ends in
    // bank 1. Reading the pixel back then has to begin in bank 0 again.
    EXPECT_EQ(CurrentBank, 1);
    Rgb back;
    GetPixelRGB(static_cast<int16_t>(x), static_cast<int16_t>(y), back);
    EXPECT_EQ(back, (Rgb{10, 20, 30}));
}

TEST_F(TrueColorTest, SpansCrossingBanksLandInOnePiece) {
    Enter(9, 800, 600, 24, 24);
    SetDrawColor(Rgb{200, 100, 50});
    FillRectangle(0, 20, 799, 40);  // line 27 crosses the first bank boundary
    ScreenImage image;
    CaptureScreen(image);
    // Rows 19 and 41 are included to show that nothing spills over the rectangle's edges. Stepping
    // by 7 still hits x = 245, the pixel split between the banks in row 27 when a line takes 2400
    // bytes.
    for (int y = 19; y <= 41; ++y)
        for (int x = 0; x < 800; x += 7) {
            const uint8_t* p = &image.rgb[(y * 800 + x) * 3];
            Rgb expected = (y >= 20 && y <= 40) ? Rgb{200, 100, 50} : Rgb{0, 0, 0};
            ASSERT_EQ((Rgb{p[0], p[1], p[2]}), expected) << x << "," << y;
        }
}

// ClippedSpan provides the reference, row by row, and FillRectangle has to leave identical bytes,
// dither pattern included. The comparison covers every line of the screen, so a write above row 97
// or below row 211 fails too.
TEST_F(GraphicsModeTest, FillRectangleOverWholeLinesWritesTheBytesOfItsSpans) {
    struct Case {
        int card, width, height;
        int bits;
        uint8_t logicalBits;
    };
    const Case cases[] = {
        {2, 640, 480, 8, 24}, {2, 640, 480, 8, 8}, {16, 640, 480, 16, 24}, {9, 800, 600, 24, 24}};
    for (const Case& c : cases) {
        Enter(c.card, c.width, c.height, c.bits, c.logicalBits);
        uint32_t bytes = static_cast<uint32_t>(CurrentMode.bytesPerLine) * c.height;
        for (Rgb colour : {ColorGrey, Rgb{200, 100, 50}, ColorWhite}) {
            SetDrawColor(colour);
            for (int y = 97; y <= 211; ++y) ClippedSpan(0, MaxX, static_cast<int16_t>(y));
            std::vector<uint8_t> spans(VideoMemory(), VideoMemory() + bytes);
            // The spans must be gone before the rectangle is drawn, or their bytes would satisfy
            // the comparison by themselves.
            std::fill(VideoMemory(), VideoMemory() + bytes, 0);
            FillRectangle(-5, 97, 2000, 211);
            EXPECT_TRUE(std::equal(spans.begin(), spans.end(), VideoMemory()))
                << c.width << "x" << c.height << "x" << c.bits << " colour " << int(colour.r);
        }
        LeaveGraphicsMode();
        entered = false;
    }
}

TEST_F(GraphicsModeTest, RowsWrittenAreReadBackAndLeaveTheirNeighbours) {
    struct Case {
        int card, width, height;
        int bits;
        uint8_t logicalBits;
    };
    const Case cases[] = {{0, 640, 480, 4, 4}, {0, 640, 480, 1, 1},   {8, 1024, 768, 4, 4},
                          {0, 320, 200, 8, 8}, {9, 640, 480, 24, 24}, {9, 640, 480, 15, 24}};
    for (const Case& c : cases) {
        Enter(c.card, c.width, c.height, c.bits, c.logicalBits);
        // Rows carry three bytes per pixel when colours are given as RGB and one index byte
        // otherwise, whatever the card's own depth is.
        uint32_t per = c.logicalBits > 8 ? 3 : 1;
        auto value = [&](int i) {
            // RGB values are multiples of 8 so that they survive the 15-bit mode, which keeps five
            // bits per component; the background's 0x88 is one too. For example, i = 7 gives 280,
            // which wraps to 24. Indices wrap at MaxLogicalIndex to stay valid in each mode.
            return static_cast<uint8_t>(per == 3 ? (i * 40) & 0xF8 : i % (MaxLogicalIndex + 1));
        };
        int16_t y = static_cast<int16_t>(MaxY - 3);
        std::vector<uint8_t> background(static_cast<size_t>(MaxX + 1) * per, per == 3 ? 0x88 : 1);
        Drivers.PutRow(0, MaxX, y, background.data());
        std::vector<uint8_t> row(40 * per);
        for (size_t i = 0; i < row.size(); ++i) row[i] = value(static_cast<int>(i) + 1);
        // Columns 3 to 42 are 40 pixels that neither start nor end on a multiple of 8. Where eight
        // pixels share a byte, as in the 1-bit and 4-bit modes, the outer bytes also hold
        // background pixels that must be preserved.
        Drivers.PutRow(3, 42, y, row.data());
        std::vector<uint8_t> back(background.size());
        Drivers.GetRow(0, MaxX, y, back.data());
        std::string mode = std::to_string(c.width) + "x" + std::to_string(c.bits);
        for (int x = 0; x <= MaxX; ++x)
            for (uint32_t k = 0; k < per; ++k) {
                uint8_t expected =
                    (x >= 3 && x <= 42) ? row[(x - 3) * per + k] : background[x * per + k];
                ASSERT_EQ(back[x * per + k], expected) << mode << " x " << x;
            }
        LeaveGraphicsMode();
        entered = false;
    }
}

}  // namespace
