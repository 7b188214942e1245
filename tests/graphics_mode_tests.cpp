// graphics_mode_tests.cpp -- entering and leaving modes: announcement, palettes, fonts, failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/colors.h"
#include "graphics/graphics_mode.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "graphics_mode_fixture.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/heap.h"
#include "platform/host/system.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/ports.h"
#include "platform/machine/video.h"

namespace {

// Enters and leaves graphics modes on emulated cards and checks what is visible from outside:
// messages, palettes, fonts, drawn pixels, the exit chain and the heap. Tests on the fixture pick
// a mode by size and depth, and the fixture leaves it on tear-down while `entered` is set; a test
// that leaves the mode itself must clear that flag. The failure tests set CurrentMode directly,
// then spoil the BIOS, the mode data or the heap limit before calling EnterGraphicsMode. Hooks,
// limits and vectors are global, so they are put back before the next test. The last tests check
// the memory helpers on their own.
std::vector<std::string> HookLines;
void RecordLine(std::string_view line) {
    // Stores a copy, because the view is only good for as long as the caller keeps its text.
    HookLines.emplace_back(line);
}

struct AnnouncementCase {
    int card, width, height;
    // Depth in bits; the announced text gives the number of colours instead, so 24 appears as
    // 16777216.
    int bits;
    const char* line;
};

TEST_F(GraphicsModeTest, EnterGraphicsModeAnnouncesTheModeInDecimal) {
    const AnnouncementCase cases[] = {
        {0, 320, 200, 8, "Graphikmodus 19 (320x200x256) wird gesetzt..."},
        {9, 640, 480, 24, "Graphikmodus 274 (640x480x16777216) wird gesetzt..."},
        {2, 640, 480, 8, "Graphikmodus 46 (640x480x256) wird gesetzt..."},
    };
    auto savedHook = WriteLineHook;
    for (const AnnouncementCase& c : cases) {
        HookLines.clear();
        WriteLineHook = RecordLine;
        testing::internal::CaptureStdout();
        // A failed ASSERT inside Enter returns from Enter only, so the capture still ends and the
        // hook is still put back below.
        Enter(c.card, c.width, c.height, c.bits, 24);
        std::string out = testing::internal::GetCapturedStdout();
        WriteLineHook = savedHook;
        EXPECT_NE(out.find(std::string(c.line) + "\n"), std::string::npos) << out;
        // The hook must receive just the two warning lines; the announcement itself goes to
        // standard output.
        EXPECT_EQ(HookLines, (std::vector<std::string>{"Wenn Sie jetzt Text sehen, beherrscht",
                                                       "Ihre Grafikkarte diesen Modus nicht!"}));
        LeaveGraphicsMode();
        // The mode has been left already; with the flag still set, tear-down would leave it a
        // second time.
        entered = false;
    }
}

TEST(BiosWriteLine, WritesTheLineThroughTheTeletypeWithCrLf) {
    ASSERT_TRUE(SelectEmulatedCard("vga"));
    testing::internal::CaptureStdout();
    BiosWriteLine("Ihre Grafikkarte");
    BiosWriteLine("zweite");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Ihre Grafikkarte\nzweite\n");
    // A text cell holds the character in its low byte and the attribute in its high byte, so 'I'
    // in attribute 7 reads as 0x0749.
    EXPECT_EQ(ReadScreenCell(0, 0) & 0xFF, 'I');
    EXPECT_EQ(ReadScreenCell(0, 0) >> 8, 7);
    // Finding 'z' in column 0 of row 1 shows that the line end moved the cursor back to the left
    // as well as down.
    EXPECT_EQ(ReadScreenCell(0, 1) & 0xFF, 'z');
}

struct FontCase {
    int card, width, height;
    int bits;
    uint16_t font;
};

TEST_F(GraphicsModeTest, DefaultFontFollowsTheResolution) {
    // Size alone decides: 320x200 gives font 10 at 8 bits and at 1 bit. 1024x768 and 960x720 both
    // give font 12.
    const FontCase cases[] = {
        {0, 320, 200, 8, 10}, {0, 320, 200, 1, 10}, {0, 640, 200, 4, 0},   {0, 640, 350, 4, 8},
        {0, 640, 480, 4, 8},  {9, 800, 600, 8, 8},  {2, 1024, 768, 8, 12}, {1, 960, 720, 4, 12},
    };
    for (const FontCase& c : cases) {
        // Font, size and alignment are moved off the expected values first, so the checks pass
        // only if entering the mode resets them.
        SelectFont(9, 1, 3);  // something else before
        SetTextAlign(2, 0);
        Enter(c.card, c.width, c.height, c.bits, 24);
        TextSettings settings;
        GetTextSettings(settings);
        EXPECT_EQ(settings.font, c.font) << c.width << "x" << c.height;
        EXPECT_EQ(settings.direction, 0);
        EXPECT_EQ(settings.size, 1);
        EXPECT_EQ(settings.horizontalAlign, 0);
        EXPECT_EQ(settings.verticalAlign, 2);
        LeaveGraphicsMode();
        entered = false;
    }
}

// The card's DAC entry, 6 bits per component.
std::vector<int> DacEntry(uint8_t index) {
    // Writing the index to 3C7h selects the entry to read; three reads of 3C9h then deliver red,
    // green and blue in turn.
    OutPort(0x3C7, index);
    // The three variables are initialised from left to right, which keeps the reads in the order
    // the card delivers them.
    int r = InPort(0x3C9), g = InPort(0x3C9), b = InPort(0x3C9);
    return {r, g, b};
}

TEST_F(GraphicsModeTest, DitheredPaletteModeLoads332Palette) {
    Enter(0, 320, 200, 8, 24);
    EXPECT_TRUE(DitherActive);
    EXPECT_EQ(MaxX, 319);
    EXPECT_EQ(MaxY, 199);
    uint16_t aspectX = 0, aspectY = 0;
    GetAspectRatio(aspectX, aspectY);
    // 320x200 pixels on a 4:3 screen are narrower than high: (4 / 320) / (3 / 200) = 0.8333.
    EXPECT_EQ(aspectX, 8333);
    EXPECT_EQ(aspectY, 10000);
    for (int r = 0; r < 8; ++r)
        for (int g = 0; g < 8; ++g)
            for (int b = 0; b < 4; ++b) {
                // Spreads 3 bits of red and green and 2 bits of blue over 0 to 255: level 1 of 7
                // gives 36, level 2 gives 72, and blue level 3 gives 255.
                Rgb expected{static_cast<uint8_t>(r * 255 / 7), static_cast<uint8_t>(g * 255 / 7),
                             static_cast<uint8_t>(b * 85)};
                ASSERT_EQ(HardwarePalette[r * 32 + g * 4 + b], expected);
                ASSERT_EQ(LogicalPalette[r * 32 + g * 4 + b], expected);
            }
    EXPECT_EQ(DacEntry(255), (std::vector<int>{63, 63, 63}));
    // Entry 43 is (36, 72, 255); the DAC keeps the upper six bits, so it must read 9, 18, 63.
    EXPECT_EQ(DacEntry(1 * 32 + 2 * 4 + 3), (std::vector<int>{36 >> 2, 72 >> 2, 255 >> 2}));
    EXPECT_EQ(CurrentColorIndex, 255) << "white";
    EXPECT_EQ(PixelUnpackTable, nullptr) << "only for fewer logical than physical bits below 8";
}

TEST_F(GraphicsModeTest, TrueColourModeCopiesTheLogicalPalette) {
    Enter(9, 640, 480, 24, 24);
    EXPECT_FALSE(DitherActive);
    EXPECT_EQ(std::memcmp(HardwarePalette, LogicalPalette, sizeof HardwarePalette), 0);
    EXPECT_EQ(HardwarePalette[255], ColorWhite);
    // Index 4 has green level 1 and no red or blue in the 3-3-2 layout, hence 36 in the middle.
    EXPECT_EQ(HardwarePalette[4], (Rgb{0, 36, 0}));
    EXPECT_EQ(PixelUnpackTable, nullptr);
}

TEST_F(GraphicsModeTest, UnditheredPaletteModeReadsTheCardsPalette) {
    Enter(0, 320, 200, 8, 8);
    EXPECT_FALSE(DitherActive);
    for (int i : {0, 1, 15, 100, 255}) {
        std::vector<int> dac = DacEntry(static_cast<uint8_t>(i));
        // Six bits become eight by multiplying with 4, so full brightness is 63 * 4 = 252 here,
        // not 255.
        EXPECT_EQ(HardwarePalette[i],
                  (Rgb{static_cast<uint8_t>(dac[0] * 4), static_cast<uint8_t>(dac[1] * 4),
                       static_cast<uint8_t>(dac[2] * 4)}))
            << i;
    }
}

TEST_F(GraphicsModeTest, UnpackTableHoldsThePixelsOfEveryByte) {
    Enter(0, 320, 200, 8, 4);
    ASSERT_NE(PixelUnpackTable, nullptr);
    // Each byte value owns eight entries, leftmost pixel first. At 4 bits per pixel 0xA7 splits
    // into 0xA and 0x7.
    EXPECT_EQ(PixelUnpackTable[0xA7 * 8 + 0], 0xA);
    EXPECT_EQ(PixelUnpackTable[0xA7 * 8 + 1], 0x7);
    LeaveGraphicsMode();
    entered = false;
    EXPECT_EQ(PixelUnpackTable, nullptr);
    Enter(0, 320, 200, 8, 1);
    // 0xB1 is 10110001 in binary, one entry per bit from the highest down.
    const uint8_t expected[8] = {1, 0, 1, 1, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(PixelUnpackTable + 0xB1 * 8, expected, 8), 0);
}

TEST_F(GraphicsModeTest, SixteenColourModeShowsTheRgbCubeThroughIdentityAttributes) {
    Enter(0, 640, 480, 4, 24);
    EXPECT_TRUE(PlanarFastPath);
    SetDrawColor(ColorYellow);  // index 6, which the BIOS's own attribute table maps elsewhere
    FillRectangle(100, 100, 200, 150);
    SetDrawColor(ColorCyan);
    MoveTo(0, 300);
    LineTo(639, 400);
    ScreenImage image;
    CaptureScreen(image);
    // Stops the test here on any other width, since the lookup below computes with rows of 640
    // pixels.
    ASSERT_EQ(image.width, 640);
    auto at = [&](int x, int y) {
        // Three bytes per pixel, row after row: (150, 120) starts at (120 * 640 + 150) * 3 =
        // 230850.
        const uint8_t* p = &image.rgb[(y * 640 + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(150, 120), ColorYellow);
    EXPECT_EQ(at(0, 300), ColorCyan);
    EXPECT_EQ(at(639, 400), ColorCyan);
    EXPECT_EQ(at(50, 50), ColorBlack);
}

TEST_F(GraphicsModeTest, BiosBuffersArePassedAsSelectorsInProtectedMode) {
    // Must come before Enter, because the BIOS calls under test are made while the mode is being
    // entered.
    SetProtectedMode(true);
    Enter(0, 320, 200, 8, 8);
    std::vector<int> dac = DacEntry(100);
    EXPECT_EQ(HardwarePalette[100],
              (Rgb{static_cast<uint8_t>(dac[0] * 4), static_cast<uint8_t>(dac[1] * 4),
                   static_cast<uint8_t>(dac[2] * 4)}));
    LeaveGraphicsMode();
    entered = false;
    Enter(0, 640, 480, 4, 24);
    SetDrawColor(ColorYellow);
    FillRectangle(0, 0, 9, 9);
    // Switched back before the picture is checked, so protected mode does not carry over into
    // later tests.
    SetProtectedMode(false);
    ScreenImage image;
    CaptureScreen(image);
    EXPECT_EQ((Rgb{image.rgb[0], image.rgb[1], image.rgb[2]}), ColorYellow);
}

TEST_F(GraphicsModeTest, LeaveGraphicsModeRestoresTextModeAndTheExitChain) {
    // Being static, the counter can be used by the lambda without a capture, which lets the lambda
    // serve as a plain function pointer.
    static int outerRuns = 0;
    ExitProc = [] { ++outerRuns; };
    ExitHandler outer = ExitProc;
    Enter(2, 800, 600, 8, 24);
    EXPECT_TRUE(GraphicsModeShown());
    // Entering the mode puts its own handler at the head of the chain; leaving must put the
    // earlier one back.
    EXPECT_NE(ExitProc, outer);
    LeaveGraphicsMode();
    entered = false;
    EXPECT_EQ(ExitProc, outer);
    EXPECT_FALSE(GraphicsModeShown());
    EXPECT_EQ(CurrentVideoMode(), 3);
    for (uint8_t* buffer : LineBuffers) EXPECT_EQ(buffer, nullptr);

    // the linked handler leaves the mode and passes on to the previous one
    Enter(2, 800, 600, 8, 24);
    ExitHandler handler = ExitProc;
    // The handler has to restore the previous ExitProc itself, and starting from null shows that
    // it does.
    ExitProc = nullptr;  // as the chain runner does
    handler();
    entered = false;
    EXPECT_FALSE(GraphicsModeShown());
    EXPECT_EQ(ExitProc, outer);
    // Takes this test's handler out of the chain, so it does not run at the end of the program.
    ExitProc = nullptr;
}

// Video BIOS that refuses VESA mode sets, passing everything else on.
InterruptHandler RealVideoBios = nullptr;
void RefusingVideoBios(Registers& regs) {
    if (regs.ax == 0x4F02) {
        // AL = 4Fh says the function is supported, AH = 01h that the call failed: a refusal, not a
        // missing VESA BIOS.
        regs.ax = 0x014F;
        return;
    }
    // Needs the saved vector, so RealVideoBios must be filled before this handler is installed.
    RealVideoBios(regs);
}

TEST(EnterGraphicsMode, FailsWhenTheVesaBiosRefusesTheMode) {
    ASSERT_TRUE(UseCard(9));
    int row = FindModeRow(640, 480, 8);
    ASSERT_GE(row, 9);
    CurrentMode = CurrentCard.modes[row];
    RealVideoBios = GetInterruptVector(0x10);
    SetInterruptVector(0x10, RefusingVideoBios);
    bool entered = EnterGraphicsMode(24);
    // Put back before the checks, so their outcome cannot leave the refusing handler in place.
    SetInterruptVector(0x10, RealVideoBios);
    EXPECT_FALSE(entered);
    EXPECT_EQ(LastErrorText, "Videomodus konnte nicht gesetzt werden");
    EXPECT_FALSE(GraphicsModeShown());
    for (uint8_t* buffer : LineBuffers) EXPECT_EQ(buffer, nullptr);
}

TEST(EnterGraphicsMode, FailsWhenTheCardIgnoresTheModeNumber) {
    ASSERT_TRUE(UseCard(0));
    CurrentMode = CurrentCard.modes[0];
    CurrentMode.modeNumber = 0x5F;  // the standard VGA has no such mode
    EXPECT_FALSE(EnterGraphicsMode(24));
    EXPECT_EQ(LastErrorText, "Videomodus konnte nicht gesetzt werden");
    EXPECT_EQ(CurrentVideoMode(), 3);
}

TEST(EnterGraphicsMode, FailsWithoutMemoryForItsBuffers) {
    ASSERT_TRUE(UseCard(0));
    CurrentMode = CurrentCard.modes[7];  // 640 × 480 × 16: tables and line buffers
    std::size_t inUse = HeapInUse();
    // Each limit allows a number of bytes on top of what is in use. Whatever was taken before
    // memory ran out must be returned, which the comparison of HeapInUse with its first value
    // shows.
    for (std::size_t spare : {std::size_t{100}, std::size_t{4300}, std::size_t{5200}}) {
        SetHeapLimit(inUse + spare);
        LastErrorText.clear();
        bool entered = EnterGraphicsMode(24);
        // Lifted before the checks and before the next round sets its own limit.
        SetHeapLimit(SIZE_MAX);
        EXPECT_FALSE(entered) << spare;
        EXPECT_EQ(LastErrorText, "Nicht genügend Speicher"_cp437) << spare;
        EXPECT_EQ(HeapInUse(), inUse) << "everything taken is given back";
        EXPECT_FALSE(GraphicsModeShown());
    }
}

TEST(EnterGraphicsMode, UnknownVideoSegmentEndsTheProgram) {
    ASSERT_TRUE(UseCard(0));
    CurrentMode = CurrentCard.modes[8];
    CurrentMode.memoryKind = 4;
    // The call ends the process, so EXPECT_EXIT runs it in a child and checks for exit code 1; the
    // test program itself goes on.
    EXPECT_EXIT(EnterGraphicsMode(24), testing::ExitedWithCode(1), "");
}

TEST(AllocateOrFail, RefusesBlocksLargerThanTheLargestFreeOne) {
    void* block = nullptr;
    ASSERT_TRUE(AllocateOrFail(block, 1000));
    EXPECT_NE(block, nullptr);
    // The size must be passed again when freeing, and the pointer is set to null, which the next
    // check relies on.
    FreeBlock(block, 1000);
    EXPECT_EQ(block, nullptr);
    // Leaves room for 500 bytes, so a request for 1000 must be refused without touching the
    // pointer.
    SetHeapLimit(HeapInUse() + 500);
    LastErrorText.clear();
    EXPECT_FALSE(AllocateOrFail(block, 1000));
    SetHeapLimit(SIZE_MAX);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(LastErrorText, "Nicht genügend Speicher"_cp437);
}

TEST(MoveBytes, CopiesOverlappingRangesInBothDirections) {
    for (int count : {5, 31, 32, 100}) {
        std::vector<uint8_t> buffer(200), expected;
        for (int i = 0; i < 200; ++i) buffer[i] = static_cast<uint8_t>(i);
        std::vector<uint8_t> up = buffer, down = buffer;
        // Source comes first, target second. Moving up by 3 overlaps, so a plain copy from the
        // front would read bytes it has already overwritten; the move down has the same trouble
        // from the back.
        MoveBytes(up.data() + 10, up.data() + 13, static_cast<uint16_t>(count));
        MoveBytes(down.data() + 13, down.data() + 10, static_cast<uint16_t>(count));
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(up[13 + i], 10 + i) << count;
            ASSERT_EQ(down[10 + i], 13 + i) << count;
        }
        // The byte just before the upper target and the one just after the lower target must keep
        // their old values.
        EXPECT_EQ(up[12], 12);
        EXPECT_EQ(down[10 + count], 10 + count);
    }
}

TEST(FillBytes, FillsExactlyTheCountFromAnyAlignment) {
    for (int offset : {0, 1, 2, 3}) {
        // A count of 0 must write nothing; 15, 16 and 17 lie on both sides of a 16-byte step.
        for (int count : {0, 1, 15, 16, 17, 100}) {
            // The largest fill ends at 3 + 100 = 103, so at least 37 bytes of 0xEE remain behind
            // it to reveal an overrun.
            std::vector<uint8_t> buffer(140, 0xEE);
            FillBytes(buffer.data() + offset, static_cast<uint16_t>(count), 0x5A);
            for (int i = 0; i < 140; ++i)
                ASSERT_EQ(buffer[i], (i >= offset && i < offset + count) ? 0x5A : 0xEE)
                    << offset << " " << count;
        }
    }
}

}  // namespace
