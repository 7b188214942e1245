// Bank registers of every emulated card, and modes a card does not know.
#include <gtest/gtest.h>

#include <ostream>

#include "platform_video_support.h"

namespace {

// The chips' bank procedures, programmed as the graphics library does.
void BankNone(uint16_t) {}
// Bits 0-2 and bits 3-5 both get the bank, so reads and writes move together. The number must stay
// within 0-7, or it would run into the neighbouring bits. Bank 4 gives 04h | 20h | 40h = 64h.
void BankEt3000(uint16_t b) {
    OutPort(0x3CD, static_cast<uint8_t>(b | b << 3 | 0x40));
}
// The same four-bit bank goes into both halves of the register, one for reads and one for writes.
// Bank 11 gives BBh.
void BankEt4000(uint16_t b) {
    OutPort(0x3CD, static_cast<uint8_t>(b | b << 4));
}
// Banks above 15 need a second register: the low four bits are doubled into 3CDh, bits 4-5 into
// 3CBh, whose other bits are kept. Bank 19 (13h) writes 33h to 3CDh and sets bits 0 and 4 in 3CBh.
void BankW32(uint16_t b) {
    OutPort(0x3CD, static_cast<uint8_t>((b & 0x0F) * 0x11));
    OutPort(0x3CB, static_cast<uint8_t>((InPort(0x3CB) & 0xCC) | ((b & 0x30) >> 4) | (b & 0x30)));
}
// Bit 1 is stored inverted, so bank 0 is written as 2, bank 4 as 6 and bank 11 as 9.
void BankTrident(uint16_t b) {
    SetIndexed(0x3C4, 0x0E, static_cast<uint8_t>(b ^ 2));
}
// Register 0Fh must hold 5 before register 9 accepts a bank. Register 9 counts in 4 KiB units, so
// a 64 KiB bank is 16 of them: bank 10 becomes A0h.
void BankParadise(uint16_t b) {
    OutPortWord(0x3CE, 0x050F);
    OutPortWord(0x3CE, static_cast<uint16_t>((b << 4) << 8 | 0x09));
}
void BankOak(uint16_t b) {
    OutPort(0x3DF, static_cast<uint8_t>((b & 0x0F) | b << 4));
}
// The index goes out first because the read at 1CFh returns whichever register is selected. Mask
// E1h keeps the bits around the bank field in bits 1-4; bank 9 fills it with 12h.
void BankAti(uint16_t b) {
    OutPort(0x1CE, 0xB2);
    uint8_t v = static_cast<uint8_t>((InPort(0x1CF) & 0xE1) | b << 1);
    OutPortWord(0x1CE, static_cast<uint16_t>(v << 8 | 0xB2));
}
// The three bank bits live in three registers: bit 0 in sequencer register F9h, bit 1 in bit 5 of
// the miscellaneous output register (read at 3CCh, written at 3C2h), bit 2 as the value 5 in the
// low half of F6h. Bank 6 clears F9h and sets the other two.
void BankVideoSeven(uint16_t b) {
    SetIndexed(0x3C4, 0xF9, b & 1);
    OutPort(0x3C2, static_cast<uint8_t>((InPort(0x3CC) & ~0x20) | (b & 2) << 4));
    uint8_t v = static_cast<uint8_t>((GetIndexed(0x3C4, 0xF6) & 0xF0) | ((b & 4) ? 5 : 0));
    SetIndexed(0x3C4, 0xF6, v);
}
// Window positions per 64 KiB bank. It is a global because the bank procedures take nothing but
// the bank number; the test sets it from the case before the first bank call.
uint16_t VesaStep = 1;
void BankVesa(uint16_t b) {
    // Windows A and B are both moved, so the result does not depend on which of them serves reads
    // and which writes. Bank 3 at step 16 is position 48.
    Video(0x4F05, 0, 0, static_cast<uint16_t>(b * VesaStep));
    Video(0x4F05, 1, 0, static_cast<uint16_t>(b * VesaStep));
}

// How a case's mode is entered, as the card's set-mode procedure does it.
enum class SetBy { Bios, VideoSeven, Trident, Vesa, TrueE0, HiColorBl, TrueF0 };

// Returns whether the card took the mode. The plain BIOS call reports no status, so there the
// current mode is read back; the vendor and VESA calls answer in AX.
bool EnterMode(SetBy how, uint16_t mode) {
    switch (how) {
        case SetBy::Bios:
            Video(mode & 0xFF);
            return BiosMode() == mode;
        case SetBy::VideoSeven:
            if (Video(0x6F05, mode).ax != 0x0010) return false;
            // Writes EAh to sequencer register 6, which opens the extended registers that
            // BankVideoSeven programs.
            OutPortWord(0x3C4, 0xEA06);
            return true;
        case SetBy::Trident:
            Video(mode & 0xFF);
            SetIndexed(0x3C4, 0x0B, 0);
            // The value is dropped but the read matters: on these chips writing register 0Bh
            // selects the old register layout and reading it selects the new one, where bank bit 1
            // is inverted.
            GetIndexed(0x3C4, 0x0B);
            return BiosMode() == mode;
        case SetBy::Vesa:
            return Video(0x4F02, mode).ax == 0x004F;
        case SetBy::TrueE0:
            return Video(0x10E0, mode).ax == 0x0010;
        case SetBy::HiColorBl:
            return Video(0x10F0, mode).ax == 0x0010;
        case SetBy::TrueF0:
            // This call takes the mode in BH with FFh in BL, so mode 2Eh is passed as 2EFFh;
            // HiColorBl passes it in BL.
            return Video(0x10F0, static_cast<uint16_t>(mode << 8 | 0xFF)).ax == 0x0010;
    }
    return false;
}

struct BankCase {
    const char* card;
    SetBy how;
    uint16_t mode;
    void (*bank)(uint16_t);
    uint16_t bankNumber;  // bank to select
    uint32_t expected;    // linear offset of window offset 0 after it
    uint16_t vesaStep = 1;
};

// googletest prints the parameter with this when a case fails.
std::ostream& operator<<(std::ostream& os, const BankCase& c) {
    return os << c.card << " mode " << std::hex << c.mode;
}

class CardBanks : public ::testing::TestWithParam<BankCase> {};

// Writes through the A000h window and looks the byte up in linear video memory, which shows where
// the bank really points.
TEST_P(CardBanks, PixelLandsAtTheBankedOffset) {
    const BankCase& c = GetParam();
    ASSERT_TRUE(SelectEmulatedCard(c.card));
    ASSERT_TRUE(EnterMode(c.how, c.mode));
    VesaStep = c.vesaStep;
    c.bank(c.bankNumber);
    WriteByte(RealAddress(0xA000, 0x1234), 0x5A);
    EXPECT_EQ(VideoMemory()[c.expected + 0x1234], 0x5A);
    EXPECT_EQ(ReadByte(RealAddress(0xA000, 0x1234)), 0x5A);  // reads follow the same bank
    // back to bank 0: the byte is outside the window now
    c.bank(0);
    // A card without banks (expected 0) still shows the byte. The others must read 0, which relies
    // on bank 0 being clear after the mode set.
    EXPECT_EQ(ReadByte(RealAddress(0xA000, 0x1234)), c.expected == 0 ? 0x5A : 0x00);
}

constexpr uint32_t K64 = 0x10000;

// Bank numbers are picked to use several bits of each register. Bank 19 on the w32 needs its
// second register, VESA mode 101h needs a step of 16, and the plain vga must ignore the bank.
INSTANTIATE_TEST_SUITE_P(
    EveryCard, CardBanks,
    ::testing::Values(BankCase{"vga", SetBy::Bios, 0x13, BankNone, 3, 0},
                      BankCase{"et3000", SetBy::Bios, 0x2E, BankEt3000, 4, 4 * K64},
                      BankCase{"et4000", SetBy::Bios, 0x38, BankEt4000, 11, 11 * K64},
                      BankCase{"video7", SetBy::VideoSeven, 0x69, BankVideoSeven, 6, 6 * K64},
                      BankCase{"video7", SetBy::VideoSeven, 0x67, BankVideoSeven, 3, 3 * K64},
                      BankCase{"ati", SetBy::Bios, 0x64, BankAti, 9, 9 * K64},
                      BankCase{"trident8800", SetBy::Trident, 0x5D, BankTrident, 4, 4 * K64},
                      BankCase{"trident8900", SetBy::Trident, 0x62, BankTrident, 11, 11 * K64},
                      BankCase{"paradise", SetBy::Bios, 0x60, BankParadise, 10, 10 * K64},
                      BankCase{"oak", SetBy::Bios, 0x59, BankOak, 7, 7 * K64},
                      BankCase{"vesa", SetBy::Vesa, 0x103, BankVesa, 5, 5 * K64, 1},
                      BankCase{"vesa", SetBy::Vesa, 0x101, BankVesa, 3, 3 * K64, 16},
                      BankCase{"vesa", SetBy::Vesa, 0x118, BankVesa, 35, 35 * K64, 1},
                      BankCase{"speedstar24", SetBy::TrueE0, 0x2E, BankEt4000, 14, 14 * K64},
                      BankCase{"speedstar24x", SetBy::Bios, 0x72, BankParadise, 13, 13 * K64},
                      BankCase{"et4000hicolor", SetBy::Bios, 0x30, BankEt4000, 6, 6 * K64},
                      BankCase{"genoa", SetBy::HiColorBl, 0x3E, BankEt4000, 12, 12 * K64},
                      BankCase{"megaeva", SetBy::TrueF0, 0x2E, BankEt4000, 13, 13 * K64},
                      BankCase{"atiwonxl", SetBy::Bios, 0x73, BankAti, 14, 14 * K64},
                      BankCase{"w32", SetBy::Bios, 0x3F, BankW32, 19, 19 * K64},
                      BankCase{"w32", SetBy::TrueF0, 0x2E, BankW32, 13, 13 * K64}));

struct RefusedCase {
    const char* card;
    uint8_t unknown;  // a BIOS number another card has
};

class UnknownModes : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(UnknownModes, AreIgnoredAndTheOldModeStays) {
    const RefusedCase& c = GetParam();
    ASSERT_TRUE(SelectEmulatedCard(c.card));
    Video(0x0013);
    ASSERT_EQ(BiosMode(), 0x13);
    VideoMemory()[100] = 0x77;  // a mode set would clear it
    // The call has no error answer, so refusal shows only in the unchanged mode and the surviving
    // byte.
    Video(c.unknown);
    EXPECT_EQ(BiosMode(), 0x13);
    EXPECT_EQ(CurrentVideoMode(), 0x13);
    EXPECT_EQ(VideoMemory()[100], 0x77);
    // a vendor call the card does not have leaves AX as it was
    EXPECT_NE(Video(0x10F0, 0x00FE).ax, 0x0010);
    EXPECT_NE(Video(0x6F05, 0x00FE).ax, 0x0010);
}

// A number may be refused here and still be reachable another way: genoa enters 3Eh through call
// 10F0h in CardBanks, but not through the plain mode set.
INSTANTIATE_TEST_SUITE_P(
    EveryCard, UnknownModes,
    ::testing::Values(RefusedCase{"vga", 0x2E}, RefusedCase{"et3000", 0x38},
                      RefusedCase{"et4000", 0x5D}, RefusedCase{"video7", 0x2E},
                      RefusedCase{"ati", 0x2E}, RefusedCase{"trident8800", 0x5E},
                      RefusedCase{"trident8900", 0x64}, RefusedCase{"paradise", 0x62},
                      RefusedCase{"oak", 0x5F}, RefusedCase{"vesa", 0x2E},
                      RefusedCase{"speedstar24", 0x72}, RefusedCase{"speedstar24x", 0x2E},
                      RefusedCase{"et4000hicolor", 0x3F}, RefusedCase{"genoa", 0x3E},
                      RefusedCase{"megaeva", 0x62}, RefusedCase{"atiwonxl", 0x74},
                      RefusedCase{"w32", 0x62}));

TEST(SelectEmulatedCard, RejectsUnknownNamesAndStartsInTextMode) {
    EXPECT_FALSE(SelectEmulatedCard("hercules"));
    ASSERT_TRUE(SelectEmulatedCard("et4000"));
    EXPECT_EQ(EmulatedCardName(), "et4000");
    EXPECT_EQ(CurrentVideoMode(), 3);
    EXPECT_FALSE(GraphicsModeShown());
}

TEST(Et4000Banks, ReadAndWriteBanksAreSeparate) {
    ASSERT_TRUE(SelectEmulatedCard("et4000"));
    Video(0x0038);
    VideoMemory()[2 * K64 + 5] = 0x42;
    OutPort(0x3CD, 0x27);  // read bank 2, write bank 7
    EXPECT_EQ(ReadByte(RealAddress(0xA000, 5)), 0x42);
    WriteByte(RealAddress(0xA000, 6), 0x43);
    EXPECT_EQ(VideoMemory()[7 * K64 + 6], 0x43);
    // The same offset in the read bank stays clear, so the write went to bank 7 alone.
    EXPECT_EQ(VideoMemory()[2 * K64 + 6], 0x00);
}

// A write pointer is kept while the epoch stays; a bank change, a BIOS call
// and a new mode move it, and a pointer fetched afterwards shows the new bank.
TEST(VideoWindowEpoch, MovesWhenTheWindowCanChange) {
    ASSERT_TRUE(SelectEmulatedCard("et4000"));
    Video(0x0038);
    uint32_t epoch = VideoWindowEpoch;
    uint8_t* window = VideoWindowPointer(0xA0000, 0x10000, true);
    // After a mode set the window is at bank 0, the start of video memory.
    ASSERT_EQ(window, VideoMemory());
    window[3] = 0x11;  // plain writes leave the epoch alone
    EXPECT_EQ(ReadByte(0xA0003), 0x11);
    EXPECT_EQ(VideoWindowEpoch, epoch);
    OutPort(0x3CD, 0x33);
    EXPECT_NE(VideoWindowEpoch, epoch);
    EXPECT_EQ(VideoWindowPointer(0xA0000, 0x10000, true), VideoMemory() + 3 * K64);
    epoch = VideoWindowEpoch;
    // This call merely asks for the current mode, yet the epoch still has to move.
    Video(0x0F00);
    EXPECT_NE(VideoWindowEpoch, epoch);
    epoch = VideoWindowEpoch;
    Video(0x0003);
    EXPECT_NE(VideoWindowEpoch, epoch);
    EXPECT_EQ(VideoWindowPointer(0xA0000, 0x10000, true),
              nullptr);  // text mode: no graphics window
}

TEST(ParadiseBanks, NeedTheUnlock) {
    ASSERT_TRUE(SelectEmulatedCard("paradise"));
    Video(0x005F);
    OutPortWord(0x3CE, 0x000F);  // locked
    // Asks for unit 20h while locked. The request must be ignored, so the next write lands at
    // offset 0.
    OutPortWord(0x3CE, 0x2009);
    WriteByte(RealAddress(0xA000, 0), 0x11);
    EXPECT_EQ(VideoMemory()[0], 0x11);
    OutPortWord(0x3CE, 0x050F);
    // Unit 1 is 1 × 4096, so offset 0 of the window is now 1000h.
    OutPortWord(0x3CE, 0x0109);  // 4 KiB units
    WriteByte(RealAddress(0xA000, 0), 0x22);
    EXPECT_EQ(VideoMemory()[0x1000], 0x22);
}

TEST(MegaEvaLineOffset, WidensTheTrueColourLines) {
    ASSERT_TRUE(SelectEmulatedCard("megaeva"));
    ASSERT_EQ(Video(0x10F0, 0x2EFF).ax, 0x0010);
    VideoMemory()[2048] = 0xFF;  // first byte of line 1 at 2048 bytes per line (blue first)
    ScreenImage before;
    CaptureScreen(before);
    EXPECT_EQ(PixelOf(before, 0, 1), (Rgb8{0, 0, 0}));
    SetIndexed(0x3D4, 0x13, 0x00);
    // Bit 7 here supplies the ninth bit of the line offset whose low byte was just cleared: 100h
    // units of 8 bytes make 2048 bytes per line. The other bits are kept.
    SetIndexed(0x3D4, 0x3F, static_cast<uint8_t>(GetIndexed(0x3D4, 0x3F) | 0x80));
    ScreenImage after;
    CaptureScreen(after);
    EXPECT_EQ(PixelOf(after, 0, 1), (Rgb8{0, 0, 255}));
}

TEST(VendorCalls, AnswerPresenceAndSetTheirModes) {
    ASSERT_TRUE(SelectEmulatedCard("video7"));
    // 5637h is "V7" in ASCII.
    EXPECT_EQ(Video(0x6F00).bx, 0x5637);
    EXPECT_EQ(Video(0x6F05, 0x66).ax, 0x0010);
    EXPECT_EQ(CurrentVideoMode(), 0x66);
    Video(0x0069);  // the standard call knows the extended modes too
    EXPECT_EQ(CurrentVideoMode(), 0x69);
    ASSERT_TRUE(SelectEmulatedCard("vga"));
    EXPECT_NE(Video(0x6F00).bx, 0x5637);
    ASSERT_TRUE(SelectEmulatedCard("w32"));
    EXPECT_EQ(Video(0x10F0, 0x002E).ax, 0x0010);
    EXPECT_EQ(Video(0x10F2, 0x0002).ax, 0x0010);
    // a 5-6-5 pixel: pure green
    VideoMemory()[0] = 0xE0;
    // Together with the byte before it this is the word 07E0h, low byte first: all six green bits
    // set.
    VideoMemory()[1] = 0x07;
    ScreenImage image;
    CaptureScreen(image);
    EXPECT_EQ(PixelOf(image, 0, 0), (Rgb8{0, 255, 0}));
}

TEST(AtiRom, CarriesTheSignatureOnAtiCardsOnly) {
    // Joins nine bytes from C000:0031 with the two at offsets 40h and 41h, so one comparison
    // covers both places.
    auto signature = [] {
        std::string s;
        for (int i = 0; i < 9; ++i) s += static_cast<char>(ReadByte(RealAddress(0xC000, 0x31 + i)));
        s += static_cast<char>(ReadByte(RealAddress(0xC000, 0x40)));
        s += static_cast<char>(ReadByte(RealAddress(0xC000, 0x41)));
        return s;
    };
    for (const char* card : {"ati", "atiwonxl"}) {
        ASSERT_TRUE(SelectEmulatedCard(card));
        EXPECT_EQ(signature(), "76129552031") << card;
    }
    ASSERT_TRUE(SelectEmulatedCard("et4000"));
    EXPECT_NE(signature(), "76129552031");
}

}  // namespace
