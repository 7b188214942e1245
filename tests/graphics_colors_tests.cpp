// graphics_colors_tests.cpp -- palettes, the nearest-colour search, dithering and pattern rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/colors.h"
#include "graphics/drivers.h"
#include "graphics/primitives.h"
#include "graphics_screen_support.h"

namespace {

// Sets the depth globals DitheredPixel reads, and puts them back.
struct DepthScope {
    // The member initialisers run before the constructor's body, so both fields hold the old
    // values when the body overwrites the globals.
    uint8_t bits = PhysicalBits;
    uint8_t blueFirst = CurrentMode.blueFirst;
    DepthScope(uint8_t physical, uint8_t blue = 0) {
        PhysicalBits = physical;
        CurrentMode.blueFirst = blue;
    }
    ~DepthScope() {
        PhysicalBits = bits;
        CurrentMode.blueFirst = blueFirst;
    }
};

// A 256-colour mode with 24 logical bits: dithered to the 3-3-2 palette.
class Dithered256 : public ::testing::Test {
protected:
    // If an assertion fails here, gtest leaves out the test body but still calls TearDown.
    void SetUp() override {
        ASSERT_TRUE(SelectCardMode("et4000", 640, 480, 8));
        ASSERT_TRUE(EnterGraphicsMode(24));
    }
    void TearDown() override { LeaveGraphicsMode(); }
};

// Takes levels of 0 to 7 for red and green and 0 to 3 for blue, and stretches them to 0 to 255:
// red 3 gives 109, red 4 gives 145, blue 2 gives 170.
Rgb Entry332(int r, int g, int b) {
    return {static_cast<uint8_t>(r * 255 / 7), static_cast<uint8_t>(g * 255 / 7),
            static_cast<uint8_t>(b * 85)};
}

// A palette colour as the screen shows it: through the DAC's 6 bits.
Rgb ThroughDac(Rgb c) {
    // Keeps the upper six bits and fills the two lowest from the top ones, so that 255 stays 255.
    // 145 becomes 36 in six bits and comes back as 144 + 2 = 146.
    auto six = [](uint8_t v) { return static_cast<uint8_t>((v >> 2) << 2 | (v >> 2) >> 4); };
    return {six(c.r), six(c.g), six(c.b)};
}

}  // namespace

TEST(BuildShadePalette, SixteenBrightnessStepsOfTheBaseColours) {
    Rgb palette[256];
    BuildShadePalette(palette);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(palette[i], BaseColors[i]) << i;
    // Entry 17 is base colour 1 one step down. The expected values fit a brightness of (16 - step)
    // / 16, rounded down: 255 gives 239 at step 1, 127 at step 8 and 15 at step 15.
    EXPECT_EQ(palette[17], (Rgb{0, 120, 239}));
    EXPECT_EQ(palette[255], (Rgb{15, 15, 15}));
    EXPECT_EQ(palette[16 * 8 + 12], (Rgb{127, 0, 0}));  // red at half brightness
    EXPECT_EQ(palette[16 * 15], (Rgb{0, 0, 0}));
}

TEST(NearestPaletteIndex, ExactMatchWinsOverALaterEqualEntry) {
    const Rgb palette[6] = {{0, 0, 0},    {10, 10, 10}, {50, 60, 70},
                            {50, 61, 70}, {9, 9, 9},    {50, 60, 70}};
    EXPECT_EQ(NearestPaletteIndex({50, 60, 70}, palette, 0, 5), 2);
    // The last two arguments are the first and last index to search, both included. The result
    // counts from the start of the palette, not of the range: searching from 3 finds the second
    // equal entry as 5.
    EXPECT_EQ(NearestPaletteIndex({50, 60, 70}, palette, 3, 5), 5);
}

TEST(NearestPaletteIndex, ExactMatchEndsALargeSearch) {
    // the weighted distances of a large search: the first exact entry is the answer
    Rgb palette[256];
    // Everything else is far from the colour looked for, so only entries 1 and 2 can match.
    for (auto& p : palette) p = {200, 200, 200};
    palette[1] = {1, 2, 3};
    palette[2] = {1, 2, 3};
    EXPECT_EQ(NearestPaletteIndex({1, 2, 3}, palette, 0, 255), 1);
}

TEST(NearestPaletteIndex, EqualCoarseDistanceIsDecidedByTheFineOne) {
    // both are 10 away in the largest component; the first differs in two components
    const Rgb palette[3] = {{10, 10, 0}, {10, 0, 0}, {0, 0, 0}};
    // Entry 2 would match exactly but lies outside the range 0 to 1, so it must not be found.
    EXPECT_EQ(NearestPaletteIndex({0, 0, 0}, palette, 0, 1), 1);
    // a tie on both distances keeps the earlier entry
    const Rgb tie[2] = {{10, 0, 0}, {0, 10, 0}};
    EXPECT_EQ(NearestPaletteIndex({0, 0, 0}, tie, 0, 1), 0);
}

TEST(NearestPaletteIndex, LargeSearchesWeightGreenOverRedOverBlue) {
    // more than 64 entries: coarse max(2|dR|, 4|dG|, |dB|)
    Rgb palette[100];
    // White is 1020 away from black by the coarse measure, so the filling cannot win against the
    // three entries set below.
    for (auto& p : palette) p = {255, 255, 255};
    palette[10] = {0, 30, 0};   // coarse 120
    palette[20] = {40, 0, 0};   // coarse 80
    palette[30] = {0, 0, 100};  // coarse 100
    EXPECT_EQ(NearestPaletteIndex({0, 0, 0}, palette, 0, 99), 20);
    // the same entries in a small search: max(|dR|, |dG|, |dB|), green is nearest
    const Rgb small[3] = {{0, 30, 0}, {40, 0, 0}, {0, 0, 100}};
    // Unweighted, the distances are 30, 40 and 100, so the order of green and red turns round.
    EXPECT_EQ(NearestPaletteIndex({0, 0, 0}, small, 0, 2), 0);
}

TEST(DitheredPixel, FollowsTheTableOfEachDepth) {
    struct Case {
        uint8_t bits, blueFirst;
        int16_t x, y;
        Rgb c;
        // The palette index up to 8 bits, the packed word at 15 and 16 bits, and at 24 bits the
        // three bytes with the first one in memory lowest.
        uint32_t value;
    };
    // In 1 and 4 bits a component is on when it and the matrix value reach 256: 106 + 200 = 306 is
    // on, 106 + 136 = 242 is off. At 15 bits with matrix value 6, red 250 + 6 saturates to 31,
    // green 2 + 6 = 8 gives 8 / 8 = 1, and blue 106 / 8 = 13. At 16 bits green has six bits, so
    // the same 8 gives 8 / 4 = 2.
    const Case cases[] = {
        // 1 bit: k = (x mod 4) × 4 + y mod 4; L = 106 needs a matrix value of 150
        {1, 0, 0, 1, {106, 106, 106}, 1},  // k 1: 200 (the other order would give k 4: 136)
        {1, 0, 1, 0, {106, 106, 106}, 0},  // k 4: 136
        {1, 0, 1, 3, {128, 128, 128}, 0},  // k 7: 120 + 128
        {1, 0, 5, 4, {255, 255, 255}, 1},
        // 4 bits: k = (y mod 4) × 4 + x mod 4; red 128 + 200 at k 1
        {4, 0, 1, 0, {128, 0, 255}, 5},
        {4, 0, 0, 0, {128, 0, 255}, 1},
        {4, 0, 7, 0, {0, 255, 0}, 2},
        // 8 bits: white, black and grey at the matrix values 1 and 31
        {8, 0, 0, 0, {255, 255, 255}, 255},
        {8, 0, 3, 2, {0, 0, 0}, 0},
        {8, 0, 0, 0, {128, 128, 128}, 3 * 32 + 3 * 4 + 1},
        {8, 0, 3, 0, {128, 128, 128}, 4 * 32 + 4 * 4 + 2},
        // 15 and 16 bits: c + matrix value (6 at k 1), saturated
        {15, 0, 1, 0, {250, 2, 100}, (31u << 10) | (1u << 5) | 13u},
        {16, 0, 1, 0, {250, 2, 100}, (31u << 11) | (2u << 5) | 13u},
        {15, 0, 0, 0, {255, 255, 255}, 0x7FFF},
        // 24 bits: memory order, swapped for blue-first modes
        {24, 0, 9, 9, {1, 2, 3}, 0x030201},
        {24, 1, 9, 9, {1, 2, 3}, 0x010203},
    };
    for (const Case& c : cases) {
        // No mode is entered: the depth globals are set for this one case and put back at the end
        // of each turn of the loop.
        DepthScope depth(c.bits, c.blueFirst);
        EXPECT_EQ(DitheredPixel(c.x, c.y, c.c), c.value)
            << int(c.bits) << " bits at (" << c.x << ", " << c.y << ")";
    }
}

TEST(DitherRow, AgreesWithDitheredPixelInEveryDepth) {
    std::mt19937 random(5);
    // 37 pixels are not a multiple of the four columns of the matrix, so the row also ends in the
    // middle of a pattern.
    std::vector<uint8_t> rgb(3 * 37);
    for (auto& v : rgb) v = static_cast<uint8_t>(random());
    for (uint8_t bits : {1, 4, 8, 15, 16, 24})
        for (uint8_t blue : {0, 1}) {
            DepthScope depth(bits, blue);
            // Below 15 bits DitherRow writes one byte for each pixel, even in 1 and 4 bits where
            // the screen packs them tighter.
            const int bytes = bits == 24 ? 3 : bits >= 15 ? 2 : 1;
            std::vector<uint8_t> out(bytes * 37);
            // The line enters the dithering only modulo 4, so four lines cover the whole matrix.
            for (int16_t y = 0; y < 4; ++y) {
                // The row begins at column 3, so its first pixel must take the matrix column 3 and
                // not 0.
                DitherRow(rgb.data(), 37, 3, y, out.data());
                for (int i = 0; i < 37; ++i) {
                    uint32_t got = 0;
                    // Puts the bytes together lowest first, the order DitheredPixel uses: bytes 1,
                    // 2, 3 become 0x030201.
                    for (int b = 0; b < bytes; ++b) got |= uint32_t(out[i * bytes + b]) << (8 * b);
                    const Rgb c{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
                    ASSERT_EQ(got, DitheredPixel(static_cast<int16_t>(3 + i), y, c))
                        << int(bits) << " bits, pixel " << i << " of line " << y;
                }
            }
        }
}

TEST_F(Dithered256, WhiteAndBlackAreSolid) {
    SetDrawColor(ColorGreen);  // away from the start colour, so the rows are rebuilt
    for (const Rgb colour : {ColorWhite, ColorBlack}) {
        SetDrawColor(colour);
        FillRectangle(10, 10, 29, 29);
        const ScreenImage screen = Screen();
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 30; ++x)
                ASSERT_EQ(ScreenPixel(screen, x, y), colour) << x << ", " << y;
    }
    // Black was the last colour of the loop, so its index is read first; white is then filled in
    // again for the second check.
    for (int16_t y = 10; y < 14; ++y)
        for (int16_t x = 10; x < 14; ++x) EXPECT_EQ(Drivers.GetIndex(x, y), 0);
    SetDrawColor(ColorWhite);
    FillRectangle(10, 10, 29, 29);
    for (int16_t y = 10; y < 14; ++y)
        for (int16_t x = 10; x < 14; ++x) EXPECT_EQ(Drivers.GetIndex(x, y), 255);
}

TEST_F(Dithered256, GreyIsAFourByFourPatternOfTwoNeighbouringLevels) {
    SetDrawColor(ColorGrey);
    FillRectangle(0, 0, 63, 31);
    const ScreenImage screen = Screen();
    // As the screen shows them the two levels are 109, 109, 85 and 146, 146, 170. Green and red
    // move by one step of seven, blue by one of three.
    const Rgb dark = ThroughDac(Entry332(3, 3, 1)), light = ThroughDac(Entry332(4, 4, 2));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            // matrix values from 17 up give the lighter level
            const Rgb expected = DitherMatrix32[(y % 4) * 4 + x % 4] >= 16 ? light : dark;
            ASSERT_EQ(ScreenPixel(screen, x, y), expected) << x << ", " << y;
        }
}

TEST_F(Dithered256, SetDrawColorRebuildsThePatternOnlyForANewColour) {
    SetDrawColor(ColorRed);
    // Setting a colour does not build the rows; the first span drawn with it does, and
    // PatternColor then names the colour they hold.
    ClippedSpan(0, 7, 0);
    EXPECT_EQ(PatternColor, ColorRed);
    // the rows are built for the colour, not for the span: changing them shows
    LineBuffers[0][2] = 0x03;
    SetDrawColor(ColorRed);
    ClippedSpan(0, 7, 4);
    EXPECT_EQ(Drivers.GetIndex(2, 4), 0x03);
    SetDrawColor(ColorBlue);  // a colour nothing draws with leaves the rows alone
    SetDrawColor(ColorRed);
    ClippedSpan(0, 7, 4);
    EXPECT_EQ(Drivers.GetIndex(2, 4), 0x03);
    SetDrawColor(ColorBlue);
    // This span builds the rows for blue, so red must build them anew below. The changed byte is
    // then gone, and the pixel has 0xE0, full red in the top three bits.
    ClippedSpan(0, 7, 8);
    SetDrawColor(ColorRed);
    ClippedSpan(0, 7, 4);
    EXPECT_EQ(Drivers.GetIndex(2, 4), 0xE0);
}

TEST_F(Dithered256, ColorIndexAndNearestFollowThePalettes) {
    SetDrawColorIndex(0xE0);
    EXPECT_EQ(CurrentColorRGB, LogicalPalette[0xE0]);
    SetDrawColorNearest({250, 5, 5});
    EXPECT_EQ(CurrentColorIndex, 0xE0);
    // The colour becomes that of the entry found, not the one asked for.
    EXPECT_EQ(CurrentColorRGB, (Rgb{255, 0, 0}));
    Rgb shown;
    GetDrawColor(shown);
    EXPECT_EQ(shown, HardwarePalette[0xE0]);
}

TEST(SetDrawColor, TakesTheNearestEntryInAnUnditheredPaletteMode) {
    ASSERT_TRUE(SelectCardMode("et4000", 640, 480, 8));
    // With as many logical as physical bits there is no dithering, and a colour is drawn as a
    // single palette index.
    ASSERT_TRUE(EnterGraphicsMode(8));
    Rgb palette[256];
    BuildShadePalette(palette);
    SetPalette(palette);
    SetDrawColor({1, 127, 254});
    EXPECT_EQ(CurrentColorIndex, 1);
    // The colour asked for is kept as it was given, while the pixels show the palette entry, as
    // the last check tells.
    EXPECT_EQ(CurrentColorRGB, (Rgb{1, 127, 254}));
    FillRectangle(0, 0, 3, 3);
    EXPECT_EQ(ScreenPixel(Screen(), 2, 2), ThroughDac(HardwarePalette[1]));
    LeaveGraphicsMode();
}

TEST(SetDrawColor, DirectColourModesPackThePatternRows) {
    struct Case {
        const char* card;
        int bits;
    };
    for (const Case c : {Case{"atiwonxl", 15}, Case{"w32", 24}}) {
        ASSERT_TRUE(SelectCardMode(c.card, 640, 480, c.bits)) << c.card;
        ASSERT_TRUE(EnterGraphicsMode(24));
        const Rgb colour{200, 100, 50};
        SetDrawColor(colour);
        // Eight by eight pixels hold the four by four pattern twice in each direction.
        FillRectangle(20, 20, 27, 27);
        const ScreenImage screen = Screen();
        for (int y = 20; y < 28; ++y)
            for (int x = 20; x < 28; ++x) {
                Rgb got = ScreenPixel(screen, x, y);
                if (c.bits == 24) {
                    ASSERT_EQ(got, colour) << x << ", " << y;
                } else {
                    // 5 bits per component after adding the matrix value
                    const int d = DitherMatrix8[(y % 4) * 4 + x % 4];
                    // Only the upper five bits are compared, as the mode stores no more. With a
                    // matrix value of 6 the three components give 206 / 8 = 25, 106 / 8 = 13 and
                    // 56 / 8 = 7.
                    EXPECT_EQ(got.r >> 3, (200 + d) / 8) << x << ", " << y;
                    EXPECT_EQ(got.g >> 3, (100 + d) / 8) << x << ", " << y;
                    EXPECT_EQ(got.b >> 3, (50 + d) / 8) << x << ", " << y;
                }
            }
        LeaveGraphicsMode();
    }
}

TEST(SetDrawColor, SixteenColourModesDitherToTheCubeCorners) {
    ASSERT_TRUE(SelectCardMode("vga", 640, 480, 4));
    ASSERT_TRUE(EnterGraphicsMode(24));
    SetDrawColor({128, 255, 0});
    FillRectangle(0, 0, 15, 3);
    const ScreenImage screen = Screen();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) {
            // Green is on and blue off at every pixel; only red, at half strength, varies. At (1,
            // 0) the matrix holds 200, and 128 + 200 = 328 turns it on, so that pixel is yellow.
            const bool red = 128 + DitherMatrix256[(y % 4) * 4 + x % 4] >= 256;
            EXPECT_EQ(ScreenPixel(screen, x, y), (Rgb{static_cast<uint8_t>(red ? 255 : 0), 255, 0}))
                << x << ", " << y;
        }
    LeaveGraphicsMode();
}

TEST(SetDrawColorNearest, SixteenColourModesFillThePlainIndex) {
    ASSERT_TRUE(SelectCardMode("vga", 640, 480, 4));
    ASSERT_TRUE(EnterGraphicsMode(24));
    SetDrawColorNearest({20, 230, 240});
    EXPECT_EQ(CurrentColorIndex, 3);
    EXPECT_EQ(CurrentColorRGB, ColorCyan);
    // No span has been drawn yet, but the rows already belong to cyan: here the call itself fills
    // them, with the plain index instead of a dithered pattern.
    EXPECT_EQ(PatternColor, ColorCyan);
    FillRectangle(5, 5, 20, 8);
    const ScreenImage screen = Screen();
    for (int x = 5; x <= 20; ++x) EXPECT_EQ(ScreenPixel(screen, x, 6), ColorCyan) << x;
    LeaveGraphicsMode();
}

TEST(SetDrawColorNearest, MonochromeAndDirectColourModesDeriveTheirColour) {
    struct Case {
        const char* card;
        int bits;
        Rgb asked;
        uint16_t index;
        // What CurrentColorRGB must hold afterwards: pure black or white at 1 bit, the colour
        // asked for in the direct colour modes.
        Rgb derived;
    };
    const Case cases[] = {
        {"vga", 1, {200, 190, 180}, 1, ColorWhite},
        {"vga", 1, {60, 40, 90}, 0, ColorBlack},
        // the nearest entry of the 3-3-2 copy takes the colour itself
        {"w32", 24, {1, 2, 3}, 0, {1, 2, 3}},
        {"atiwonxl", 15, {250, 250, 250}, 255, {250, 250, 250}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SelectCardMode(c.card, 640, 480, c.bits)) << c.card;
        ASSERT_TRUE(EnterGraphicsMode(24));
        SetDrawColorNearest(c.asked);
        EXPECT_EQ(CurrentColorIndex, c.index) << c.bits << " bits";
        EXPECT_EQ(CurrentColorRGB, c.derived) << c.bits << " bits";
        // In direct colour modes the entry found is overwritten with the colour asked for. {1, 2,
        // 3} is nearest to the black entry 0, and entry 0 then holds {1, 2, 3}.
        if (c.bits > 8) {
            EXPECT_EQ(HardwarePalette[c.index], c.asked) << c.bits << " bits";
        }
        LeaveGraphicsMode();
    }
}

TEST(SetDrawColor, MonochromeModesInvertForAnInvertedPalette) {
    ASSERT_TRUE(SelectCardMode("vga", 640, 480, 1));
    ASSERT_TRUE(EnterGraphicsMode(24));
    SetDrawColor(ColorWhite);
    EXPECT_EQ(CurrentColorIndex, 1);
    EXPECT_EQ(CurrentColorRGB, ColorWhite);
    // Swaps black and white directly in the palette. From then on SetDrawColor takes the
    // complement, so 200 becomes 255 - 200 = 55.
    HardwarePalette[0] = ColorWhite;
    HardwarePalette[1] = ColorBlack;
    SetDrawColor({200, 200, 200});
    EXPECT_EQ(CurrentColorRGB, (Rgb{55, 55, 55}));
    // luminance 55 sets the bits where the matrix is 201 or more: k 3, 9 and 11
    FillRectangle(0, 0, 7, 7);
    for (int16_t y = 0; y < 8; ++y)
        for (int16_t x = 0; x < 8; ++x) {
            const int k = (x % 4) * 4 + y % 4;
            EXPECT_EQ(Drivers.GetIndex(x, y), k == 3 || k == 9 || k == 11 ? 1 : 0)
                << x << ", " << y;
        }
    LeaveGraphicsMode();
}

// Bytes built span by span are those of the whole rows, in every packed depth;
// rows built in part are completed by EnsurePatternRows.
TEST(EnsurePatternBytes, BuildsTheBytesOfTheWholeRows) {
    struct Case {
        const char* card;
        int bits;
        uint8_t logical;
    };
    std::mt19937 random(5);
    for (const Case c : {Case{"et4000", 8, 24}, Case{"et4000", 8, 8}, Case{"atiwonxl", 15, 24},
                         Case{"w32", 16, 24}, Case{"w32", 24, 24}, Case{"speedstar24", 24, 24}}) {
        ASSERT_TRUE(SelectCardMode(c.card, 640, 480, c.bits)) << c.card;
        ASSERT_TRUE(EnterGraphicsMode(c.logical));
        const uint32_t row = CurrentMode.bytesPerLine;
        for (int round = 0; round < 200; ++round) {
            const Rgb colour{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                             static_cast<uint8_t>(random())};
            SetDrawColor(colour);
            // Builds the four rows in full; they are copied next because the same buffers are used
            // again for the partial building.
            RebuildPatternRows();
            std::vector<std::vector<uint8_t>> whole;
            for (uint8_t* r : LineBuffers) whole.emplace_back(r, r + row);
            // Differs from the wanted colour only in the lowest bit of red, so even this small
            // change must make the rows count as another colour's.
            SetDrawColor({static_cast<uint8_t>(colour.r ^ 1), colour.g, colour.b});
            RebuildPatternRows();  // the rows hold another colour
            SetDrawColor(colour);
            // Start values turned round, so that the first span sets both limits.
            uint32_t lowest = row, highest = 0;
            for (int span = 0; span < 1 + round % 4; ++span) {
                // The end may lie past the row: with 640 bytes, a first byte of 600 and 100 bytes
                // asked for, it is 700. Only bytes up to 640 are compared later.
                const uint32_t first = static_cast<uint32_t>(random() % row),
                               end = first + 1 + random() % 100;
                EnsurePatternBytes(first, end);
                lowest = std::min(lowest, first);
                highest = std::max(highest, std::min(end, row));
            }
            for (int j = 0; j < 4; ++j)
                for (uint32_t b = lowest; b < highest; ++b)
                    ASSERT_EQ(LineBuffers[j][b], whole[j][b])
                        << c.card << " " << c.bits << " row " << j << " byte " << b;
            // Completes what the spans left unbuilt, so from here on the full rows have to match.
            EnsurePatternRows();
            for (int j = 0; j < 4; ++j)
                ASSERT_TRUE(std::equal(whole[j].begin(), whole[j].end(), LineBuffers[j]))
                    << c.card << " row " << j;
        }
        LeaveGraphicsMode();
    }
}

// Spans of changing colours, their pattern bytes built span by span, give the
// screen the same spans give with the whole rows built before each.
TEST(EnsurePatternBytes, SpansDrawWhatWholeRowsDraw) {
    struct Case {
        const char* card;
        int bits;
    };
    for (const Case c :
         {Case{"et4000", 8}, Case{"atiwonxl", 15}, Case{"w32", 16}, Case{"w32", 24}}) {
        ASSERT_TRUE(SelectCardMode(c.card, 640, 480, c.bits)) << c.card;
        ASSERT_TRUE(EnterGraphicsMode(24));
        ScreenImage screens[2];
        for (int whole = 0; whole < 2; ++whole) {
            // The same seed in both passes gives the same colours and spans, so only the way the
            // pattern is built differs.
            std::mt19937 random(9);
            SetDrawColor(ColorBlack);
            // Both passes run in the same mode, so the picture of the first has to be wiped before
            // the second.
            FillRectangle(0, 0, MaxX, MaxY);
            for (int n = 0; n < 3000; ++n) {
                // Seven spans share a colour, so later ones meet rows that are already built in
                // part and have to extend them. The first turn sets a colour too.
                if (n % 7 == 0)
                    SetDrawColor({static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                                  static_cast<uint8_t>(random())});
                const int16_t x1 = static_cast<int16_t>(random() % 640),
                              y = static_cast<int16_t>(random() % 480);
                // Up to 90 pixels long and cut at column 639, so the span stays on the screen and
                // x2 is never less than x1.
                const int16_t x2 =
                    static_cast<int16_t>(std::min<int>(639, x1 + int(random() % 90)));
                if (whole) RebuildPatternRows();
                ClippedSpan(x1, x2, y);
            }
            screens[whole] = Screen();
        }
        EXPECT_TRUE(screens[0].rgb == screens[1].rgb) << c.card << " " << c.bits;
        LeaveGraphicsMode();
    }
}

// The units spans may copy from hold the bytes of the whole rows from every
// multiple of the period on, in every packed depth, also when the colour
// comes back after another one and for colours that differ in one bit.
TEST(PatternUnits, HoldTheRowsFromEveryPeriod) {
    struct Case {
        const char* card;
        int bits;
        uint8_t logical;
    };
    std::mt19937 random(11);
    for (const Case c : {Case{"et4000", 8, 24}, Case{"atiwonxl", 15, 24}, Case{"w32", 16, 24},
                         Case{"w32", 24, 24}, Case{"speedstar24", 24, 24}}) {
        ASSERT_TRUE(SelectCardMode(c.card, 640, 480, c.bits)) << c.card;
        ASSERT_TRUE(EnterGraphicsMode(c.logical));
        // The period is read after entering the mode, since it belongs to the mode's depth.
        const uint32_t row = CurrentMode.bytesPerLine, period = PatternPeriod();
        Rgb previous = ColorBlack;
        for (int round = 0; round < 100; ++round) {
            Rgb colour{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                       static_cast<uint8_t>(random())};
            if (round % 5 == 1) colour = previous;
            if (round % 5 == 2) colour.b ^= 1;
            previous = colour;
            SetDrawColor(colour);
            RebuildPatternRows();
            const uint8_t* units[4];
            // Fills in four pointers, one for each line of the pattern; the test only reads
            // through them and frees nothing.
            PatternUnits(units);
            for (int j = 0; j < 4; ++j) {
                const uint8_t* unit = units[j];
                // Every seventh period is tried, which samples the whole row without comparing it
                // everywhere. A unit starts at the beginning of the pattern, so it fits only at
                // multiples of the period, and the condition keeps the comparison inside the row.
                for (uint32_t base = 0; base + PatternUnitBytes <= row; base += period * 7)
                    ASSERT_TRUE(std::equal(unit, unit + PatternUnitBytes, LineBuffers[j] + base))
                        << c.card << " " << c.bits << " row " << j << " from " << base;
            }
        }
        LeaveGraphicsMode();
    }
}
