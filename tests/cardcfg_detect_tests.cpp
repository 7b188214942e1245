// cardcfg_detect_tests.cpp -- detection on the emulated cards, the /NoVESA
// switch, and the default configuration that the build places beside the programs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cardcfg/card_procedures.h"
#include "cardcfg/card_table.h"
#include "cardcfg/config_file.h"
#include "cardcfg/detection.h"
#include "platform/host/system.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/video.h"

namespace {

// Card table, current card and probe flag are shared by the whole program and DetectCard changes
// them, so each test is bracketed by Reset. After a test the emulated card is also put back to
// "vesa", whatever card the test chose.
class Detection : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        SelectEmulatedCard("vesa");
    }
    // Cutting the VESA list back to one row discards what an earlier detection appended.
    // CurrentCard is a copy of a table row, so it has to be assigned along with the index;
    // changing the index alone would leave the two disagreeing.
    static void Reset() {
        SetProtectedMode(false);
        CardTable[VesaCardIndex].modeCount = 1;
        CurrentCardIndex = 0;
        CurrentCard = CardTable[0];
        VesaProbeEnabled = true;
    }
};

TEST_F(Detection, ChipTestsAnswerOnTheirOwnCards) {
    struct Case {
        const char* card;
        bool ati, videoSeven;
    };
    // Both ATI cards must answer to the ATI signature and none to the Video Seven test. The last
    // three cards must answer to neither, which guards against false positives.
    const Case cases[] = {{"ati", true, false},    {"atiwonxl", true, false},
                          {"video7", false, true}, {"vga", false, false},
                          {"vesa", false, false},  {"et4000", false, false}};
    for (bool protectedMode : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.card << (protectedMode ? " protected" : " real"));
            ASSERT_TRUE(SelectEmulatedCard(c.card));
            // The card is chosen in real mode and the mode switched only around the two chip
            // tests; the switch back below keeps the next card's selection in real mode too.
            SetProtectedMode(protectedMode);
            EXPECT_EQ(AtiSignaturePresent(), c.ati);
            EXPECT_EQ(VideoSevenPresent(), c.videoSeven);
            SetProtectedMode(false);
        }
    }
}

TEST_F(Detection, WithoutTheVesaProbeTheChipTestsChooseTheCard) {
    struct Case {
        const char* card;
        int index;
        bool selected;
    };
    const Case cases[] = {{"ati", 4, false}, {"video7", 3, false}, {"vga", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        ASSERT_TRUE(SelectEmulatedCard(c.card));
        // Row 9 is a marker that none of the expected results uses. For "ati" the index must
        // become 4 while CurrentCard still carries the name of row 9; for "vga" both must change
        // to row 0.
        CurrentCardIndex = 9;
        CurrentCard = CardTable[9];
        VesaProbeEnabled = false;
        DetectCard();
        EXPECT_EQ(CurrentCardIndex, c.index);
        // 3 and 4 set the index only; VGA Standard is selected.
        EXPECT_EQ(CurrentCard.name, CardTable[c.selected ? 0 : 9].name);
        EXPECT_EQ(CardTable[VesaCardIndex].modeCount, 1);
    }
}

TEST_F(Detection, WithoutTheVesaProbeAVesaBiosIsNotAsked) {
    ASSERT_TRUE(SelectEmulatedCard("vesa"));
    // The emulated card does have a VESA BIOS, so index 0 and an unchanged count show that the
    // flag alone keeps the probe from running.
    VesaProbeEnabled = false;
    DetectCard();
    EXPECT_EQ(CurrentCardIndex, 0);
    EXPECT_EQ(CardTable[VesaCardIndex].modeCount, 1);
}

TEST_F(Detection, CardsWithoutVesaKeepTheVesaListShort) {
    // Here the probe is enabled by Reset and does run, but finds nothing to add.
    for (const char* card : {"vga", "et4000", "speedstar24"}) {
        SCOPED_TRACE(card);
        ASSERT_TRUE(SelectEmulatedCard(card));
        DetectCard();
        EXPECT_EQ(CurrentCardIndex, 0);
        EXPECT_EQ(CardTable[VesaCardIndex].modeCount, 1);
    }
}

TEST_F(Detection, DefaultConfigurationIsTheTrueColourModeOfTheVesaCard) {
    for (bool protectedMode : {false, true}) {
        SCOPED_TRACE(protectedMode);
        // SetUp covers only the first pass. Without this call the second pass would start with the
        // index and mode list that the first detection left.
        Reset();
        ASSERT_TRUE(SelectEmulatedCard("vesa"));
        SetProtectedMode(protectedMode);
        DetectCard();
        SetProtectedMode(false);
        ASSERT_EQ(CurrentCardIndex, VesaCardIndex);

        // The file the build puts beside the programs.
        const std::string path = std::string(KUBOLUX_BUILD_DIR) + "/GRAFCARD.CFG";
        const ConfigContents config = ReadConfigFile(path);
        ASSERT_EQ(config.status, ConfigStatus::Ok) << path;
        // These are assertions because both values index the table below. The mode index can only
        // be checked after DetectCard, which fills the VESA list.
        ASSERT_EQ(config.cardIndex, VesaCardIndex);
        ASSERT_LT(config.modeIndex, CardTable[VesaCardIndex].modeCount);
        const ModeRecord& mode = CardTable[config.cardIndex].modes[config.modeIndex];
        EXPECT_EQ(mode.width, 800);
        EXPECT_EQ(mode.height, 600);
        EXPECT_EQ(PhysicalBitsOf(mode), 24);
        EXPECT_EQ(mode.modeNumber, 0x115);
        EXPECT_EQ(mode.memoryKind, 1);
    }
}

TEST_F(Detection, VesaRowsSetTheirModesOnTheEmulatedCard) {
    ASSERT_TRUE(SelectEmulatedCard("vesa"));
    DetectCard();
    const CardRecord& vesa = CardTable[VesaCardIndex];
    // Rows 0 and 8 are the ends of the fixed part, VesaFixedRows (9) is the first row the
    // detection appended, and the last is the end of the list.
    for (int row : {0, 8, VesaFixedRows, vesa.modeCount - 1}) {
        SCOPED_TRACE(row);
        const ModeRecord& mode = vesa.modes[row];
        EXPECT_TRUE(SetModeVesa(mode));
        EXPECT_EQ(CurrentVideoMode(), static_cast<uint16_t>(mode.modeNumber));
        // Returning to mode 3 on each pass means the next SetModeVesa again finds mode 3 to save.
        RestoreModeBios();
        EXPECT_EQ(CurrentVideoMode(), 3);
    }
}

InterruptHandler EmulatedBios = nullptr;

// The emulated BIOS, leaving video memory filled with AAh after a mode set.
void BiosLeavingMemoryDirty(Registers& r) {
    // The emulated BIOS runs first, so the fill overwrites whatever it did to video memory. AX =
    // 0010h is the answer to an accepted vendor call; 2u << 20 bytes are 2 MiB, twice what the
    // procedure has to clear.
    EmulatedBios(r);
    if (r.ax == 0x0010) std::memset(VideoMemory(), 0xAA, 2u << 20);
}

TEST_F(Detection, SpeedStarTrueColourClearsTheFirstMegabyte) {
    ASSERT_TRUE(SelectEmulatedCard("speedstar24"));
    EmulatedBios = GetInterruptVector(0x10);
    SetInterruptVector(0x10, BiosLeavingMemoryDirty);
    const bool ok = SetModeSpeedStar24(CardTable[10].modes[22]);
    // The vector goes back before the assertion, since a failing ASSERT leaves the function at
    // once and would keep the hook installed.
    SetInterruptVector(0x10, EmulatedBios);
    ASSERT_TRUE(ok);
    const uint8_t* memory = VideoMemory();
    const uint32_t oneMiB = 1u << 20;
    uint32_t left = 0;
    for (uint32_t i = 0; i < oneMiB; ++i) left += memory[i] != 0;
    EXPECT_EQ(left, 0u);
    // The byte just past the first megabyte must still hold AAh. This shows both that the fill
    // took place and that the clearing stops exactly there.
    EXPECT_EQ(memory[oneMiB], 0xAA);
    RestoreModeBios();
}

// The screen of the mode now set, showing the same bytes of video memory.
ScreenImage ScreenOfPattern() {
    uint8_t* memory = VideoMemory();
    // The factor 37 is odd, so 256 neighbouring bytes all differ. The shift breaks the repetition
    // between blocks: byte 0 is 0, while byte 512 is 18944 + 1, which leaves 1 in eight bits.
    for (uint32_t i = 0; i < (1u << 20); ++i) memory[i] = static_cast<uint8_t>(i * 37 + (i >> 9));
    ScreenImage image;
    CaptureScreen(image);
    return image;
}

TEST_F(Detection, Et4000HiColorRowsShowTheChipsFifteenBitModes) {
    // The rows' numbers are also the chip's 256-colour modes; the card's own
    // procedure sets the 32768-colour modes, as AX = 10F0h does.
    ASSERT_TRUE(SelectEmulatedCard("et4000hicolor"));
    const CardRecord& card = CardTable[12];
    // Rows from 17 on are the 15-bit ones; each needs a partner with the same number among the
    // first 17 rows, which must have 8 bits.
    for (int row = 17; row < card.modeCount; ++row) {
        const ModeRecord& hiColor = card.modes[row];
        SCOPED_TRACE(hiColor.modeNumber);
        ASSERT_EQ(PhysicalBitsOf(hiColor), 15);
        const ModeRecord* eightBit = nullptr;
        for (int i = 0; i < 17; ++i)
            if (card.modes[i].modeNumber == hiColor.modeNumber) eightBit = &card.modes[i];
        ASSERT_NE(eightBit, nullptr);
        ASSERT_EQ(PhysicalBitsOf(*eightBit), 8);

        ASSERT_TRUE(card.setMode(hiColor));
        EXPECT_EQ(CurrentVideoMode(), hiColor.modeNumber);
        const ScreenImage shown = ScreenOfPattern();
        ASSERT_TRUE(card.setMode(*eightBit));
        const ScreenImage eight = ScreenOfPattern();
        // The reference picture comes from calling the BIOS directly, without the card's
        // procedure, so the procedure isn't compared with itself.
        Registers r;
        r.ax = 0x10F0;
        r.bx = static_cast<uint16_t>(hiColor.modeNumber);
        Interrupt(0x10, r);
        ASSERT_EQ(r.ax, 0x0010);
        const ScreenImage fifteen = ScreenOfPattern();
        card.restoreMode();

        EXPECT_EQ(shown.width, hiColor.width);
        EXPECT_EQ(shown.height, hiColor.height);
        EXPECT_TRUE(shown.rgb == fifteen.rgb);
        // Without this check the equality above would prove little, because a pattern that looks
        // the same at both depths would pass too.
        EXPECT_FALSE(shown.rgb == eight.rgb);
    }
}

// In a child process: PlatformStart with the arguments, TakeNoVesaSwitch,
// then exit code 0 when what is left and the switch are as expected.
void RunWithArguments(std::vector<std::string> args, std::vector<std::string> left, bool probe) {
    // The pointers refer to the strings in args, which is taken by value and so stays alive and
    // writable for the whole function. The closing null follows the C convention for argv and
    // isn't counted in argc.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    PlatformStart(static_cast<int>(args.size()), argv.data(), ProgramKind::Text);
    VesaProbeEnabled = true;
    TakeNoVesaSwitch();
    bool ok = VesaProbeEnabled == probe && ParamCount() == static_cast<int>(left.size());
    // ParamStr counts from 1 for the first argument after the program name, left from 0. Testing
    // ok first keeps left[i] in range when the counts differ.
    for (int i = 0; ok && i < ParamCount(); ++i) ok = ParamStr(i + 1) == left[i];
    Halt(ok ? 0 : 3);
}

TEST(TakeNoVesaSwitch, RemovesEverySpellingAndTurnsTheProbeOff) {
    // Either prefix and any mix of case is removed, even when repeated, but "/NoVESAx" stays
    // because the whole argument has to match.
    EXPECT_EXIT(RunWithArguments({"prog", "/novesa", "scene.3dd", "-NOVESA", "/NoVESAx", "/NoVesa"},
                                 {"scene.3dd", "/NoVESAx"}, false),
                testing::ExitedWithCode(0), "");
    // A bare "NoVESA" without slash or dash is an ordinary argument and leaves the probe on.
    EXPECT_EXIT(RunWithArguments({"prog", "scene.3dd", "NoVESA", "/d"},
                                 {"scene.3dd", "NoVESA", "/d"}, true),
                testing::ExitedWithCode(0), "");
}

}  // namespace
