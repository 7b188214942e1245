// The VESA BIOS of the `vesa` card: controller block, mode information, mode set, windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform_video_support.h"

namespace {

// Calls the emulated VESA BIOS through int 10h and checks the returned AX, the blocks it writes
// and the effect on video memory. A supported call that succeeds answers AX = 004Fh. The fixture
// selects the card and real mode, and its helpers have the BIOS fill a block at linear 30000h and
// then read fields by their byte offset in it. The protected-mode test uses DOS blocks instead,
// since there ES must be a selector or go through a real-mode call.
class VesaBios : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SelectEmulatedCard("vesa"));
        SetProtectedMode(false);
    }
    // Function 4F00h/4F01h with ES:DI = 3000h:0000h in real mode.
    Registers Call(uint16_t ax, uint16_t cx = 0) {
        Registers r;
        r.ax = ax;
        r.cx = cx;
        r.es = 0x3000;
        r.di = 0;
        Interrupt(0x10, r);
        return r;
    }
    uint16_t Word(uint32_t at) { return ReadWord(0x30000 + at); }
    uint8_t Byte(uint32_t at) { return ReadByte(0x30000 + at); }
};

TEST_F(VesaBios, ControllerBlockListsTheModesInOrder) {
    ASSERT_EQ(Call(0x4F00).ax, 0x004F);
    std::string signature;
    for (int i = 0; i < 4; ++i) signature += static_cast<char>(Byte(i));
    EXPECT_EQ(signature, "VESA");
    EXPECT_GE(Word(4), 0x0100);
    // The block holds a far pointer to the mode list, offset at 14 and segment at 16.
    uint32_t list = RealAddress(Word(16), Word(14));
    std::vector<uint16_t> modes;
    // The list ends with FFFFh. The cap of 64 stops the loop if that end mark is absent.
    for (uint16_t m; (m = ReadWord(list)) != 0xFFFF && modes.size() < 64; list += 2)
        modes.push_back(m);
    const std::vector<uint16_t> expected = {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106,
                                            0x107, 0x10D, 0x10E, 0x10F, 0x110, 0x111, 0x112,
                                            0x113, 0x114, 0x115, 0x116, 0x117, 0x118, 0x160,
                                            0x161, 0x162, 0x163, 0x164, 0x165, 0x166, 0x167};
    EXPECT_EQ(modes, expected);
    EXPECT_EQ(modes[16], 0x115);
}

struct InfoCase {
    uint16_t mode;
    uint16_t granularity, bytesPerLine, width, height;
    uint8_t planes, bits;
};

TEST_F(VesaBios, ModeInformationAtItsOffsets) {
    // Bytes per line follow from width and depth: 800 × 3 = 2400 for 24 bits and 1024 × 2 = 2048
    // for 16. The planar mode 104h counts one plane only, 1024 / 8 = 128.
    for (InfoCase c :
         {InfoCase{0x101, 4, 640, 640, 480, 1, 8}, InfoCase{0x104, 64, 128, 1024, 768, 4, 4},
          InfoCase{0x115, 64, 2400, 800, 600, 1, 24}, InfoCase{0x117, 64, 2048, 1024, 768, 1, 16},
          InfoCase{0x160, 64, 1152, 1152, 864, 1, 8}, InfoCase{0x161, 64, 640, 640, 480, 1, 8},
          InfoCase{0x162, 64, 2560, 1280, 720, 1, 16}, InfoCase{0x163, 64, 3840, 1280, 720, 1, 24},
          InfoCase{0x164, 64, 3840, 1920, 1080, 1, 16},
          InfoCase{0x165, 64, 5760, 1920, 1080, 1, 24},
          InfoCase{0x166, 64, 5120, 2560, 1440, 1, 16},
          InfoCase{0x167, 64, 7680, 2560, 1440, 1, 24}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(Call(0x4F01, c.mode).ax, 0x004F);
        EXPECT_EQ(Word(0) & 0x13, 0x13);  // supported, extended information, graphics
        // Granularity is given in KiB, the unit in which window positions advance.
        EXPECT_EQ(Word(4), c.granularity);
        EXPECT_EQ(Word(8), 0xA000);
        EXPECT_EQ(Word(16), c.bytesPerLine);
        EXPECT_EQ(Word(18), c.width);
        EXPECT_EQ(Word(20), c.height);
        EXPECT_EQ(Byte(24), c.planes);
        EXPECT_EQ(Byte(25), c.bits);
    }
    // 119h is not in the mode list. 013h can be set through the VESA call, yet it has no mode
    // information.
    EXPECT_NE(Call(0x4F01, 0x119).ax, 0x004F);
    EXPECT_NE(Call(0x4F01, 0x013).ax, 0x004F);
}

TEST_F(VesaBios, ProtectedModeCallsTakeSelectorsOrRealModeSegments) {
    uint16_t sel, seg, stackSel, stackSeg;
    ASSERT_TRUE(AllocateDosBlock(32, sel, seg));
    ASSERT_TRUE(AllocateDosBlock(128, stackSel, stackSeg));
    SetProtectedMode(true);
    Registers r;
    r.ax = 0x4F01;
    r.cx = 0x112;
    r.es = seg;
    // ES is a real-mode segment here, so the call has to run in real mode; a direct Interrupt()
    // would take it for a selector.
    ASSERT_TRUE(RealModeInterrupt(0x10, r, stackSeg, 2046));
    EXPECT_EQ(r.ax, 0x004F);
    EXPECT_EQ(ReadWord(seg * 16u + 18), 640);
    // Cleared so that the 'V' found below can only come from the second call.
    FillMemory(seg * 16u, 512, 0);
    r = Registers{};
    r.ax = 0x4F00;
    r.es = sel;
    Interrupt(0x10, r);
    EXPECT_EQ(r.ax, 0x004F);
    EXPECT_EQ(ReadByte(seg * 16u), 'V');
    SetProtectedMode(false);
    FreeDosBlock(sel);
    FreeDosBlock(stackSel);
}

TEST_F(VesaBios, SetModeAnswersAndUnknownModesLeaveTheOldOne) {
    EXPECT_EQ(Video(0x4F02, 0x112).ax, 0x004F);
    EXPECT_EQ(CurrentVideoMode(), 0x112);
    EXPECT_TRUE(GraphicsModeShown());
    EXPECT_EQ(Video(0x4F03).bx, 0x112);
    // The BIOS byte is the low byte with bit 7 set: 12h | 80h = 92h. A bare 12h would read as the
    // 16-colour BIOS mode.
    EXPECT_EQ(BiosMode(), 0x92);  // never taken for a BIOS mode
    EXPECT_EQ(ReadByte(0x449), 0x92);
    EXPECT_NE(Video(0x4F02, 0x17F).ax, 0x004F);
    EXPECT_EQ(CurrentVideoMode(), 0x112);
    EXPECT_EQ(Video(0x4F02, 0x013).ax, 0x004F);  // BIOS numbers through the VESA call
    EXPECT_EQ(BiosMode(), 0x13);
}

TEST_F(VesaBios, WindowPositionIsInGranularityUnits) {
    ASSERT_EQ(Video(0x4F02, 0x101).ax, 0x004F);  // 4 KiB granularity
    // BH = 0 sets a window and BH = 1 asks for its position; BL picks the window and DX holds the
    // position. Position 3 starts at 3 × 4096 = 12288.
    EXPECT_EQ(Video(0x4F05, 0x0000, 0, 3).ax, 0x004F);
    WriteByte(0xA0000, 0x66);
    EXPECT_EQ(VideoMemory()[3 * 4096], 0x66);
    EXPECT_EQ(Video(0x4F05, 0x0100).dx, 3);
    // The second window keeps its own position, so both can be set and read back separately.
    EXPECT_EQ(Video(0x4F05, 0x0001, 0, 9).ax, 0x004F);
    EXPECT_EQ(Video(0x4F05, 0x0101).dx, 9);
    EXPECT_NE(Video(0x4F05, 0x0002, 0, 1).ax, 0x004F);  // no window C
    ASSERT_EQ(Video(0x4F02, 0x103).ax, 0x004F);         // 64 KiB granularity
    // The same position 3 now means 3 × 65536 = 196608, because the unit depends on the mode.
    Video(0x4F05, 0x0000, 0, 3);
    WriteByte(0xA0001, 0x67);
    EXPECT_EQ(VideoMemory()[3 * 65536 + 1], 0x67);
}

// Programs detect VESA by this answer, so the other cards must not return 004Fh.
TEST(VesaDetection, OnlyTheVesaCardAnswers) {
    for (const char* card : {"vga", "et4000", "video7", "ati", "w32"}) {
        ASSERT_TRUE(SelectEmulatedCard(card));
        Registers r;
        r.ax = 0x4F00;
        r.es = 0x3000;
        Interrupt(0x10, r);
        EXPECT_NE(r.ax, 0x004F) << card;
    }
}

}  // namespace
