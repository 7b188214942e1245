// cardcfg_vesa_tests.cpp -- the VESA probe and mode enumeration against a fake
// VESA BIOS (int 10h functions 4F00h/4F01h of the test's own; the rest goes on
// to the emulated card's BIOS).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cardcfg/card_table.h"
#include "cardcfg/detection.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/host/system.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"
#include "platform/machine/video.h"

namespace {

// In code page 437 each character is one byte, the umlaut included, so the text is 63 bytes long
// and fills 63 screen cells.
constexpr std::string_view Warning =
    "Wenn Ihr Rechner hängt, starten Sie bitte mit Parameter /NoVESA"_cp437;

struct FakeMode {
    // The tests fill this struct by position, so the order of the fields matters: number, width,
    // height, bits, planes, attributes, line length, segment, failure.
    uint16_t number;
    int16_t width, height;
    uint8_t bits, planes = 1;
    uint16_t attributes = 0x1B;  // supported, extended information, colour, graphics
    uint16_t bytesPerLine = 0;
    uint16_t windowSegment = 0xA000;
    bool fails = false;  // 4F01h answers 014Fh
};

struct FakeVesa {
    bool present = true;
    const char* signature = "VESA";
    std::vector<FakeMode> modes;
    std::vector<uint16_t> list;  // the mode-number list; FFFFh is appended
    uint16_t listOffset = 0x0010;
    bool endMarker = true;
} Vesa;

InterruptHandler EmulatedBios = nullptr;
// The DOS block for the mode list belongs to the whole suite. The segment addresses it; the
// selector is needed to free it.
uint16_t ListSelector = 0, ListSegment = 0;
std::string Teletype;  // characters written through AH = 0Eh
// The first 4F01h call of a test also triggers the two snapshots below, so the counter has to be
// zero when a test starts.
int ModeInfoCalls = 0;
std::string TeletypeAtFirstModeInfo;
std::string ScreenAtFirstModeInfo;  // row 5 from column 10, 63 cells
// Sampled while 4F00h is being answered, since the stack may be gone again once the detection
// returns.
bool StackDuringCall = false;

// Each cell holds the character in its low byte and the attribute in its high byte; the mask keeps
// the character.
std::string ScreenText(uint8_t column, uint8_t row, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text.push_back(
            static_cast<char>(ReadScreenCell(static_cast<uint8_t>(column + i), row) & 0xFF));
    return text;
}

void WriteBlock(uint16_t segment, uint16_t offset, const void* data, uint32_t count) {
    CopyToMemory(RealAddress(segment, offset), data, count);
}

void FakeVideo(Registers& r) {
    // Only a copy is kept. The call still reaches the emulated BIOS at the end, so the screen and
    // the cursor really change.
    if (r.ah() == 0x0E) Teletype.push_back(static_cast<char>(r.al()));
    if (r.ax == 0x4F00) {
        if (!Vesa.present) return;  // AX stays 4F00h
        StackDuringCall = RealModeStackAllocated();
        WriteBlock(r.es, r.di, Vesa.signature, 4);
        WriteWord(RealAddress(r.es, r.di + 4), 0x0102);
        WriteWord(RealAddress(r.es, r.di + 14), Vesa.listOffset);  // list at ListSegment:listOffset
        WriteWord(RealAddress(r.es, r.di + 16), ListSegment);
        // One extra round writes FFFFh when the end marker is wanted. The list is written afresh
        // on each call, at the offset the test chose.
        for (std::size_t i = 0; i < Vesa.list.size() + (Vesa.endMarker ? 1 : 0); ++i)
            WriteWord(RealAddress(ListSegment, static_cast<uint16_t>(Vesa.listOffset + 2 * i)),
                      i < Vesa.list.size() ? Vesa.list[i] : 0xFFFF);
        r.ax = 0x004F;
        return;
    }
    if (r.ax == 0x4F01) {
        // Counted before the number is looked up, so failing and unknown modes count as queries
        // too.
        if (ModeInfoCalls++ == 0) {
            TeletypeAtFirstModeInfo = Teletype;
            ScreenAtFirstModeInfo = ScreenText(10, 5, 63);
        }
        for (const FakeMode& m : Vesa.modes) {
            if (m.number != r.cx) continue;
            if (m.fails) {
                r.ax = 0x014F;
                return;
            }
            // Starting from zeros means fields the fake doesn't fill read as 0, not as stray stack
            // contents.
            uint8_t info[256] = {};
            auto word = [&](int at, uint16_t v) {
                info[at] = v & 0xFF;
                info[at + 1] = v >> 8;
            };
            word(0, m.attributes);
            word(4, 64);
            word(8, m.windowSegment);
            // A line length of 0 asks for the natural one, with the bits rounded up to whole
            // bytes: 640 pixels at 24 bits give 1920, and 320 pixels at 15 bits give 640.
            word(16, m.bytesPerLine ? m.bytesPerLine
                                    : static_cast<uint16_t>(m.width * ((m.bits + 7) / 8)));
            word(18, static_cast<uint16_t>(m.width));
            word(20, static_cast<uint16_t>(m.height));
            info[24] = m.planes;
            info[25] = m.bits;
            WriteBlock(r.es, r.di, info, sizeof info);
            r.ax = 0x004F;
            return;
        }
        // Reached when no entry has this number: a mode that is listed but unknown to the BIOS
        // fails like any other.
        r.ax = 0x014F;
        return;
    }
    EmulatedBios(r);
}

void ResetCards() {
    CardTable[VesaCardIndex].modeCount = 1;
    CurrentCardIndex = 0;
    CurrentCard = CardTable[0];
    // DetectCard also sets the current mode when it selects the VESA card, so that has to be put
    // back together with the card.
    CurrentMode = CardTable[0].modes[0];
    VesaProbeEnabled = true;
}

// Parameter: the program runs in protected mode (the viewer) or real mode (grafconf).
class VesaEnumeration : public testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        // The card is selected before its vector is read, so that EmulatedBios is the handler of
        // the plain VGA card and all VESA answers come from the fake.
        SelectEmulatedCard("vga");
        EmulatedBios = GetInterruptVector(0x10);
        SetInterruptVector(0x10, FakeVideo);
        // The size counts paragraphs of 16 bytes. A whole segment is needed because one test
        // places its list at the very end.
        ASSERT_TRUE(AllocateDosBlock(0x1000, ListSelector, ListSegment));  // 64 KiB for the list
    }
    static void TearDownTestSuite() {
        SetProtectedMode(false);
        FreeDosBlock(ListSelector);
        SetInterruptVector(0x10, EmulatedBios);
    }
    void SetUp() override {
        // A fresh FakeVesa drops modes, list and offset of the previous test; tests state only
        // what differs from the defaults.
        Vesa = FakeVesa{};
        Teletype.clear();
        TeletypeAtFirstModeInfo.clear();
        ModeInfoCalls = 0;
        StackDuringCall = false;
        ResetCards();
        SetProtectedMode(GetParam());
    }
    void TearDown() override {
        SetProtectedMode(false);
        ResetCards();
    }
    static const CardRecord& VesaCard() { return CardTable[VesaCardIndex]; }
    static const ModeRecord& Row(int i) { return VesaCard().modes[i]; }
};

TEST_P(VesaEnumeration, NoVesaBiosSelectsNothing) {
    // The first pass gets no answer at all, the second an answer with the wrong signature. The
    // listed mode is valid, so a detection that went on regardless would add a row and be noticed.
    for (bool present : {false, true}) {
        Vesa.present = present;
        Vesa.signature = "VBE2";  // answers, but without the signature
        Vesa.list = {0x101};
        Vesa.modes = {{0x101, 640, 480, 8}};
        DetectCard();
        EXPECT_EQ(CurrentCardIndex, 0);
        EXPECT_EQ(VesaCard().modeCount, 1);
        EXPECT_EQ(ModeInfoCalls, 0);
        EXPECT_TRUE(Teletype.empty());
    }
}

TEST_P(VesaEnumeration, VesaBiosSelectsTheVesaCardWithItsModes) {
    Vesa.list = {0x101, 0x112};
    Vesa.modes = {{0x101, 640, 480, 8}, {0x112, 640, 480, 24}};
    DetectCard();
    EXPECT_EQ(CurrentCardIndex, VesaCardIndex);
    // Nine fixed rows plus the two listed modes. CurrentCard is a separate copy, so its count
    // shows that it was taken after the list had been filled.
    EXPECT_EQ(VesaCard().modeCount, 11);
    EXPECT_EQ(CurrentCard.modeCount, 11);
    EXPECT_EQ(CurrentMode, Row(0));
    EXPECT_EQ(Row(10).modeNumber, 0x112);
}

TEST_P(VesaEnumeration, StandardNumberListedTwiceGivesTwoRows) {
    Vesa.list = {0x101, 0x101};
    Vesa.modes = {{0x101, 640, 480, 8}};
    DetectCard();
    ASSERT_EQ(VesaCard().modeCount, 11);
    // Modes with standard numbers are added without looking for an equal row; the check for
    // duplicates concerns the other numbers only.
    EXPECT_EQ(Row(9), Row(10));
    EXPECT_EQ(Row(10).modeNumber, 0x101);
}

TEST_P(VesaEnumeration, StandardNumbersUseTheBuiltInGeometry) {
    // 101h claims 800 × 600; the row is 640 × 480 with the BIOS's line length.
    Vesa.list = {0x101, 0x102, 0x10D, 0x100, 0x118};
    // Depth is overridden as well as size: 101h claims 16 bits and becomes 8, and the 4-bit 102h
    // becomes four planes of one bit. Only the line length is taken over, even an odd one such as
    // 100.
    Vesa.modes = {{0x101, 800, 600, 16, 1, 0x1B, 1024},
                  {0x102, 800, 600, 4, 4, 0x1B, 100},
                  {0x10D, 320, 200, 15, 1, 0x1B, 640},
                  {0x100, 640, 400, 8, 1, 0x1B, 640},
                  {0x118, 1024, 768, 24, 1, 0x1B, 3072}};
    DetectCard();
    ASSERT_EQ(VesaCard().modeCount, 14);
    struct Expected {
        int16_t width, height, bitsPerPlane, planes;
        uint16_t bytesPerLine, number;
        int16_t aspectX;
    };
    // An aspect of 8333 to 10000 fits 640 × 400 pixels on a 4:3 screen: (4/3) / (640/400) =
    // 0.8333. For 640 × 480 the same sum gives 1.
    const Expected expected[] = {{640, 480, 8, 1, 1024, 0x101, 10000},
                                 {800, 600, 1, 4, 100, 0x102, 10000},
                                 {320, 200, 15, 1, 640, 0x10D, 8333},
                                 {640, 400, 8, 1, 640, 0x100, 8333},
                                 {1024, 768, 24, 1, 3072, 0x118, 10000}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const ModeRecord& m = Row(9 + i);
        EXPECT_EQ(m.width, expected[i].width);
        EXPECT_EQ(m.height, expected[i].height);
        EXPECT_EQ(m.bitsPerPlane, expected[i].bitsPerPlane);
        EXPECT_EQ(m.planes, expected[i].planes);
        EXPECT_EQ(m.bytesPerLine, expected[i].bytesPerLine);
        EXPECT_EQ(m.modeNumber, expected[i].number);
        EXPECT_EQ(m.aspectX, expected[i].aspectX);
        EXPECT_EQ(m.aspectY, 10000);
        EXPECT_EQ(m.blueFirst, 1);
        EXPECT_EQ(m.memoryKind, 1);
        EXPECT_EQ(m.frameSelector, 0);
    }
}

TEST_P(VesaEnumeration, NonStandardModesComeFromTheBiosWithoutDuplicates) {
    Vesa.list = {0x101, 0x150, 0x151, 0x152, 0x153, 0x154, 0x155, 0x156, 0x157};
    Vesa.modes = {
        {0x101, 640, 480, 8},
        {0x150, 1152, 864, 8, 1, 0x1B, 1200},  // new: taken as the BIOS says
        {0x151, 640, 480, 8},                  // same as the 101h row: dropped
        {0x152, 320, 200, 8},                  // same as fixed row 0: dropped
        {0x153, 1152, 864, 16},                // same size, other depth: taken
        {0x154, 640, 350, 8, 1, 0x0B},         // text mode (no graphics bit): skipped
        {0x155, 640, 350, 8, 1, 0x19},         // no extended information: skipped
        {0x156, 1152, 864, 4, 4},              // planar: skipped
        {0x157, 640, 350, 8},                  // new, with the 640 × 350 aspect
    };
    DetectCard();
    // Nine fixed rows and the four modes that pass: 101h, 150h, 153h and 157h. They keep the order
    // of the list, without gaps for those skipped.
    ASSERT_EQ(VesaCard().modeCount, 13);
    EXPECT_EQ(Row(9).modeNumber, 0x101);
    const ModeRecord& big = Row(10);
    EXPECT_EQ(big.modeNumber, 0x150);
    EXPECT_EQ(big.width, 1152);
    EXPECT_EQ(big.height, 864);
    EXPECT_EQ(big.bitsPerPlane, 8);
    EXPECT_EQ(big.planes, 1);
    EXPECT_EQ(big.bytesPerLine, 1200);
    EXPECT_EQ(big.blueFirst, 1);
    EXPECT_EQ(Row(11).modeNumber, 0x153);
    EXPECT_EQ(Row(11).bitsPerPlane, 16);
    EXPECT_EQ(Row(12).modeNumber, 0x157);
    EXPECT_EQ(Row(12).aspectX, 7750);
}

TEST_P(VesaEnumeration, NonStandardModesOfOtherDepthsAreSkipped) {
    // A row holds 1, 8, 15, 16 or 24 bits per pixel; a 32-bit or packed 4-bit
    // mode would be drawn wrongly and 2 to the power of its bits overflows.
    Vesa.list = {0x150, 0x151, 0x152, 0x153, 0x154, 0x155, 0x156, 0x157, 0x158};
    Vesa.modes = {{0x150, 640, 480, 32},  {0x151, 800, 600, 4},   {0x152, 800, 600, 255},
                  {0x153, 640, 480, 0},   {0x154, 1152, 864, 1},  {0x155, 1152, 864, 8},
                  {0x156, 1152, 864, 15}, {0x157, 1152, 864, 16}, {0x158, 1152, 864, 24}};
    DetectCard();
    // Of the nine modes the first four are refused, for 32, 4, 255 and 0 bits, which leaves five
    // new rows.
    ASSERT_EQ(VesaCard().modeCount, 14);
    // The accepted modes are numbered 154h to 158h in a row, so the number can be computed from i.
    // All five share one size, so depth alone must keep them from being taken for duplicates.
    const int16_t bits[] = {1, 8, 15, 16, 24};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Row(9 + i).modeNumber, 0x154 + i);
        EXPECT_EQ(Row(9 + i).bitsPerPlane, bits[i]);
    }
}

TEST_P(VesaEnumeration, UnsupportedAndFailingModesAreSkipped) {
    Vesa.list = {0x103, 0x105, 0x107, 0x1FF, 0x111};
    Vesa.modes = {{0x103, 800, 600, 8, 1, 0x1A},                    // attribute bit 0 clear
                  {0x105, 1024, 768, 8, 1, 0x1B, 0, 0xA000, true},  // 4F01h fails
                  {0x111, 640, 480, 16}};  // 107h, 1FFh: unknown to the BIOS
    DetectCard();
    // Only 111h, the last in the list, survives. A failure in the middle must not end the walk.
    ASSERT_EQ(VesaCard().modeCount, 10);
    EXPECT_EQ(Row(9).modeNumber, 0x111);
}

TEST_P(VesaEnumeration, NumbersAfterTheEndMarkerAreNotRead) {
    Vesa.list = {0x101, 0xFFFF, 0x112};
    Vesa.modes = {{0x101, 640, 480, 8}, {0x112, 640, 480, 24}};
    DetectCard();
    EXPECT_EQ(VesaCard().modeCount, 10);
    // The single query shows that the walk stopped at FFFFh; 112h was not even asked about,
    // although the BIOS knows it.
    EXPECT_EQ(ModeInfoCalls, 1);
}

// In a child process: the detection, then exit code 0 when it added `rows` rows.
void DetectAndCount(int rows) {
    DetectCard();
    // The parent process sees nothing of the child's table, so the comparison is made here and
    // passed on as the exit code.
    Halt(CardTable[VesaCardIndex].modeCount == VesaFixedRows + rows ? 0 : 3);
}

TEST_P(VesaEnumeration, ListWithoutEndMarkerEndsWithItsSegment) {
    // The list fills its segment up to the last byte, at an odd offset and
    // without FFFFh: the walk stops before a word would cross the segment's end.
    Vesa.listOffset = 0xFFE1;
    Vesa.endMarker = false;
    Vesa.list.assign(15, 0x0000);
    Vesa.list[0] = 0x101;
    // The last complete word holds a known mode, so two rows are expected only if the walk goes
    // right up to the end. The zeros between are unknown to the fake and add nothing.
    Vesa.list[14] = 0x111;
    Vesa.modes = {{0x101, 640, 480, 8}, {0x111, 640, 480, 16}};
    const uint8_t last = 0x01;  // the segment's last byte, half of no mode number
    CopyToMemory(RealAddress(ListSegment, 0xFFFF), &last, 1);
    EXPECT_EXIT(DetectAndCount(2), testing::ExitedWithCode(0), "");
}

TEST_P(VesaEnumeration, AtMostTwentyEightModesAreAdded) {
    Vesa.list.assign(40, 0x101);
    Vesa.modes = {{0x101, 640, 480, 8}};
    DetectCard();
    EXPECT_EQ(VesaCard().modeCount, VesaModeRows);
    // The 28 rows beside the nine fixed ones are full after as many queries, and the remaining 12
    // numbers are not asked about. Without this limit the list would run past the end of the
    // table.
    EXPECT_EQ(ModeInfoCalls, 28);
    EXPECT_EQ(Row(VesaModeRows - 1).modeNumber, 0x101);
}

TEST_P(VesaEnumeration, WindowSegmentGivesTheMemoryKind) {
    // The three known segments give kinds 1 to 3; the last two entries stand for any other value,
    // including 0, which gives 4.
    const uint16_t segments[] = {0xA000, 0xB000, 0xB800, 0xE000, 0x0000};
    const uint8_t kinds[] = {1, 2, 3, 4, 4};
    // These are standard numbers, so the 0 × 0 size in the fake modes doesn't matter: the geometry
    // comes from the built-in table.
    Vesa.list = {0x110, 0x111, 0x112, 0x113, 0x114};
    for (int i = 0; i < 5; ++i)
        Vesa.modes.push_back({Vesa.list[i], 0, 0, 16, 1, 0x1B, 0, segments[i]});
    DetectCard();
    ASSERT_EQ(VesaCard().modeCount, 14);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Row(9 + i).memoryKind, kinds[i]) << std::hex << segments[i];
}

TEST_P(VesaEnumeration, WarningStaysDuringTheQueriesAndIsErasedAfter) {
    Registers r;
    r.ax = 0x0200;  // cursor to row 5, column 10
    // DH is the row and DL the column. From column 10 the 63 characters end at column 72, so the
    // warning fits on one row and backspaces can erase it.
    r.dx = 0x050A;
    Interrupt(0x10, r);
    Vesa.list = {0x101, 0x111};
    Vesa.modes = {{0x101, 640, 480, 8}, {0x111, 640, 480, 16}};
    DetectCard();

    // The snapshot equals the warning exactly: it was complete before the first mode query, and
    // erasing had not yet begun.
    EXPECT_EQ(TeletypeAtFirstModeInfo, Warning);
    EXPECT_EQ(ScreenAtFirstModeInfo, Warning);
    std::string erase;
    // Each step moves back, overwrites the character with a space and moves back again, which also
    // returns the cursor to where it began.
    for (int i = 0; i < 63; ++i) erase += "\b \b";
    EXPECT_EQ(Teletype, std::string(Warning) + erase);
    EXPECT_EQ(ScreenText(10, 5, 63), std::string(63, ' '));
    r = Registers{};
    r.ax = 0x0300;
    Interrupt(0x10, r);
    // Function 03h reports the cursor in DX; it must be at row 5, column 10 again, as if nothing
    // had been printed.
    EXPECT_EQ(r.dx, 0x050A);
}

TEST_P(VesaEnumeration, RealModeStackLivesOnlyAsLongAsTheDetection) {
    Vesa.list = {0x101};
    Vesa.modes = {{0x101, 640, 480, 8}};
    DetectCard();
    EXPECT_EQ(StackDuringCall, GetParam());  // the stack is for the extender's call
    EXPECT_FALSE(RealModeStackAllocated());

    uint8_t info[VesaBufferSize];
    // Called directly, VesaDetect leaves its stack to the caller. DetectCard may free only a stack
    // it made itself, so the state before and after it must agree.
    EXPECT_TRUE(VesaDetect(info));  // a stack made before the detection stays
    const bool before = RealModeStackAllocated();
    DetectCard();
    EXPECT_EQ(RealModeStackAllocated(), before);
    FreeRealModeStack();
}

TEST_P(VesaEnumeration, BuffersOfTheCallsAreFreedAgain) {
    Vesa.list.assign(20, 0x101);
    Vesa.modes = {{0x101, 640, 480, 8}};
    uint16_t selector = 0, before = 0, after = 0;
    // Allocating and freeing at once reveals which segment the allocator hands out. If DetectCard
    // kept any block, the same request afterwards could land elsewhere.
    ASSERT_TRUE(AllocateDosBlock(32, selector, before));
    FreeDosBlock(selector);
    DetectCard();
    ASSERT_TRUE(AllocateDosBlock(32, selector, after));
    FreeDosBlock(selector);
    EXPECT_EQ(after, before);
}

TEST_P(VesaEnumeration, NoConventionalMemoryMeansNoVesa) {
    Vesa.list = {0x101};
    Vesa.modes = {{0x101, 640, 480, 8}};
    std::vector<uint16_t> taken;
    // From 64 KiB blocks down to a single paragraph, each size is taken until it fails, so at the
    // end not even 16 bytes are free.
    for (uint16_t size : {0x1000, 0x100, 0x10, 0x1}) {
        uint16_t selector = 0, segment = 0;
        while (AllocateDosBlock(size, selector, segment)) taken.push_back(selector);
    }
    uint8_t info[VesaBufferSize];
    const bool detected = VesaDetect(info);
    const bool modeInfo = VesaGetModeInfo(0x101, info);
    DetectCard();
    // Memory is given back before the results are checked, so a failed expectation doesn't leave
    // later tests without any.
    for (uint16_t selector : taken) FreeDosBlock(selector);
    EXPECT_FALSE(detected);
    EXPECT_FALSE(modeInfo);
    EXPECT_EQ(CurrentCardIndex, 0);
    EXPECT_EQ(VesaCard().modeCount, 1);
    // With memory free again the same BIOS is found, so the failures above came from the lack of
    // memory alone.
    EXPECT_TRUE(VesaDetect(info));
    FreeRealModeStack();
}

// Every test runs in both modes; the suffix makes names such as
// Modes/VesaEnumeration.NoVesaBiosSelectsNothing/Real, so a failure shows its mode.
INSTANTIATE_TEST_SUITE_P(Modes, VesaEnumeration, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Protected" : "Real";
                         });

}  // namespace
