// graphics_cards_tests.cpp -- every card and mode row: entering, drawing, bank procedures.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "graphics/colors.h"
#include "graphics/primitives.h"
#include "graphics_mode_fixture.h"
#include "platform/machine/video.h"

namespace {

// The depth is written as a number of colours, 1 shifted by the bits: 15 bits give 32768 and 24
// bits give 16777216.
std::string Describe(int card, const ModeRecord& m) {
    return std::string(EmulatedCardNames[card]) + " " + std::to_string(m.width) + "x" +
           std::to_string(m.height) + "x" + std::to_string(1ull << PhysicalBitsOf(m)) + " mode " +
           std::to_string(m.modeNumber);
}

// A frame round the screen, a filled block crossed by a black diagonal, one
// horizontal and one vertical line and a single pixel, all white on black.
void DrawTestPicture() {
    // Both quarters are truncated, and ExpectedLit must derive them in the same way or the two
    // pictures drift apart. On 640 × 480 they are 639 / 4 = 159 and 479 / 4 = 119.
    int16_t qx = static_cast<int16_t>(MaxX / 4), qy = static_cast<int16_t>(MaxY / 4);
    SetDrawColor(ColorWhite);
    DrawRectangle(0, 0, MaxX, MaxY);
    FillRectangle(qx, qy, static_cast<int16_t>(2 * qx), static_cast<int16_t>(2 * qy));
    SetDrawColor(ColorBlack);
    MoveTo(qx, qy);
    // With qy = 119 the diagonal runs from (159, 119) to (218, 178), both ends included, and so
    // stays inside the block, which reaches (318, 238).
    LineTo(static_cast<int16_t>(qx + qy / 2), static_cast<int16_t>(qy + qy / 2));
    SetDrawColor(ColorWhite);
    DrawLine(10, static_cast<int16_t>(3 * qy), static_cast<int16_t>(MaxX - 10),
             static_cast<int16_t>(3 * qy));
    DrawLine(static_cast<int16_t>(3 * qx), 10, static_cast<int16_t>(3 * qx),
             static_cast<int16_t>(MaxY - 10));
    PutPixel(static_cast<int16_t>(MaxX - 5), 5);
}

// This is DrawTestPicture written as a rule for one pixel, so a change to either must be made in
// both. The white lines are tested before the block because the black diagonal cuts into the block
// alone; with qy = 119 the horizontal line lies on row 357, well below the block's last row 238.
bool ExpectedLit(int x, int y) {
    int qx = MaxX / 4, qy = MaxY / 4;
    if (x == 0 || y == 0 || x == MaxX || y == MaxY) return true;
    if (x == MaxX - 5 && y == 5) return true;
    if (y == 3 * qy && x >= 10 && x <= MaxX - 10) return true;
    if (x == 3 * qx && y >= 10 && y <= MaxY - 10) return true;
    bool diagonal = x - qx == y - qy && x - qx >= 0 && x - qx <= qy / 2;
    return x >= qx && x <= 2 * qx && y >= qy && y <= 2 * qy && !diagonal;
}

// Counts pixels that differ from the expected picture (white >= 200, black 0).
int WrongPixels(const ScreenImage& image, std::string& first) {
    int wrong = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // The cast makes the product a size_t before it is multiplied out; three bytes a pixel
            // follow each other without gaps between the rows.
            const uint8_t* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
            bool lit = ExpectedLit(x, y);
            bool ok = lit ? (p[0] >= 200 && p[1] >= 200 && p[2] >= 200)
                          : (p[0] == 0 && p[1] == 0 && p[2] == 0);
            // `wrong` is raised only for a bad pixel, because && stops at a good one, and the text
            // is built when the old count was 0, that is for the first bad pixel in reading order.
            if (!ok && wrong++ == 0)
                first = std::to_string(x) + "," + std::to_string(y) + " = " + std::to_string(p[0]) +
                        "/" + std::to_string(p[1]) + "/" + std::to_string(p[2]);
        }
    return wrong;
}

// Rows whose card accepts the mode number but shows another mode: the table
// sets the ET4000 HiColor's 32768-colour rows with the plain BIOS call, whose
// numbers 2Dh..30h are the chip's 256-colour modes (the HiColor modes need
// int 10h AX = 10F0h, which only the other true-colour cards' procedures use).
bool CardShowsAnotherMode(int card, const ModeRecord& m) {
    return card == 12 && PhysicalBitsOf(m) == 15;
}

TEST(EnterGraphicsMode, EveryRowOfEveryCardShowsTheTestPicture) {
    for (int card = 0; card < CardCount; ++card) {
        ASSERT_TRUE(UseCard(card));
        int rows = CurrentCard.modeCount;
        if (card == VesaCardIndex) {
            EXPECT_GT(rows, VesaFixedRows) << "the VESA BIOS lists its modes";
        }
        for (int row = 0; row < rows; ++row) {
            // Row 0 uses the selection made just before the loop; each later row selects the card
            // again, so it does not start from what the previous mode left behind.
            if (row > 0) {
                ASSERT_TRUE(UseCard(card));
            }
            CurrentMode = CurrentCard.modes[row];
            std::string name = Describe(card, CurrentMode);
            if (CardShowsAnotherMode(card, CurrentMode)) {
                std::cout << "skipped " << name
                          << ": the BIOS call of its table row sets the 256-colour mode\n";
                continue;
            }
            // A row that cannot be entered is recorded as a failure and passed over, so the
            // remaining rows and cards are still tried.
            if (!EnterGraphicsMode(24)) {
                ADD_FAILURE() << name << ": " << LastErrorText;
                continue;
            }
            DrawTestPicture();
            ScreenImage image;
            CaptureScreen(image);
            LeaveGraphicsMode();
            // The size comes first because ExpectedLit places the frame by MaxX and MaxY, which
            // must be the last column and row of the captured image.
            ASSERT_EQ(image.width, MaxX + 1) << name;
            ASSERT_EQ(image.height, MaxY + 1) << name;
            std::string first;
            EXPECT_EQ(WrongPixels(image, first), 0) << name << ", first at " << first;
        }
    }
}

// Random lines, rectangles and a thick line in several colours.
void DrawBusyPicture() {
    // The seed is fixed, so two captures at the same size draw the same shapes, and any difference
    // between the cards comes from how their modes are written.
    std::mt19937 random(7);
    const Rgb colours[] = {ColorWhite,  ColorRed,  ColorGreen, ColorBlue,
                           ColorYellow, ColorCyan, ColorGrey};
    for (int i = 0; i < 120; ++i) {
        SetDrawColor(colours[i % 7]);
        // On 639 as MaxX the remainder is 0 to 679 and the result -20 to 659, so shapes reach up
        // to 20 pixels past each side and clipping is exercised too. The corners come in no
        // particular order.
        auto rx = [&] { return static_cast<int16_t>(random() % (MaxX + 41)) - 20; };
        auto ry = [&] { return static_cast<int16_t>(random() % (MaxY + 41)) - 20; };
        if (i % 10 == 0) {
            FillRectangle(static_cast<int16_t>(rx()), static_cast<int16_t>(ry()),
                          static_cast<int16_t>(rx()), static_cast<int16_t>(ry()));
        } else {
            DrawLine(static_cast<int16_t>(rx()), static_cast<int16_t>(ry()),
                     static_cast<int16_t>(rx()), static_cast<int16_t>(ry()));
        }
    }
    SetLineWidth(0, 0, 3);
    SetDrawColor(ColorMagenta);
    DrawLine(30, 40, static_cast<int16_t>(MaxX - 30), static_cast<int16_t>(MaxY - 50));
    SetLineWidth(0, 0, 1);
    PutPixelRGB(static_cast<int16_t>(MaxX - 1), static_cast<int16_t>(MaxY - 1), ColorGreen);
}

// False means that the mode could not be entered, and then `image` is untouched. On success the
// picture is captured before the mode is left, and the card passed in stays selected, which
// callers must allow for when they next use CurrentCard.
bool CapturePicture(int card, int width, int height, int bits, ScreenImage& image) {
    if (!EnterCardMode(card, width, height, bits, 24)) return false;
    DrawBusyPicture();
    CaptureScreen(image);
    LeaveGraphicsMode();
    return true;
}

TEST(SelectBankProc, BankedModesOfEveryCardShowTheSamePictureAsOnVesa) {
    int compared = 0;
    for (int card = 0; card < CardCount; ++card) {
        if (card == VesaCardIndex) continue;
        ASSERT_TRUE(UseCard(card));
        // The rows are copied by value because CapturePicture switches between VESA and this card
        // further down, so CurrentCard cannot be relied on there.
        std::vector<ModeRecord> banked;
        for (int row = 0; row < CurrentCard.modeCount; ++row) {
            const ModeRecord& m = CurrentCard.modes[row];
            // A mode counts as banked when its picture is larger than one 64 KiB window: 320 × 200
            // at one byte a pixel is 64000 bytes and stays out, 640 × 480 is 307200 and goes in.
            if (static_cast<uint32_t>(m.bytesPerLine) * m.height > 0x10000 &&
                !CardShowsAnotherMode(card, m))
                banked.push_back(m);
        }
        if (card == 0) {
            EXPECT_TRUE(banked.empty()) << "the standard VGA has no mode above 64 KiB";
            continue;
        }
        EXPECT_FALSE(banked.empty()) << EmulatedCardNames[card];
        int comparedHere = 0;
        for (const ModeRecord& m : banked) {
            const int bits = PhysicalBitsOf(m);
            ScreenImage reference, picture;
            // VESA has no mode of this geometry and depth: nothing to compare with
            if (!CapturePicture(VesaCardIndex, m.width, m.height, bits, reference)) continue;
            ASSERT_TRUE(CapturePicture(card, m.width, m.height, bits, picture))
                << Describe(card, m) << ": " << LastErrorText;
            EXPECT_TRUE(picture.rgb == reference.rgb) << Describe(card, m);
            ++comparedHere;
        }
        // Modes without a VESA counterpart are skipped above, so this makes sure that the card was
        // really compared at least once.
        EXPECT_GT(comparedHere, 0)
            << EmulatedCardNames[card] << " has no banked mode that VESA also offers";
        compared += comparedHere;
    }
    EXPECT_GT(compared, 16);
}

TEST(SelectBankProc, TrueColourRowsOfTheTrueColourCardsMatchVesa) {
    ScreenImage reference;
    ASSERT_TRUE(CapturePicture(VesaCardIndex, 640, 480, 24, reference));
    size_t lit = 0;
    // The bitwise ORs bind tighter than the conditional, so a pixel counts once if any of its
    // three bytes is not zero. Without this check two black pictures would match and the test
    // would pass.
    for (size_t i = 0; i < reference.rgb.size(); i += 3)
        lit += reference.rgb[i] | reference.rgb[i + 1] | reference.rgb[i + 2] ? 1 : 0;
    EXPECT_GT(lit, 20000u) << "the picture covers much of the screen";
    for (int card : {10, 11, 13, 14, 16}) {
        ScreenImage picture;
        ASSERT_TRUE(CapturePicture(card, 640, 480, 24, picture))
            << EmulatedCardNames[card] << ": " << LastErrorText;
        EXPECT_TRUE(picture.rgb == reference.rgb) << EmulatedCardNames[card];
    }
}

}  // namespace
