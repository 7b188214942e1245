// Memory image, selectors and limits, DOS blocks, block transfers; interrupt vectors and real-mode
// calls.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/host/host_io.h"
#include "platform_video_support.h"

namespace {

// Exercises the emulated PC's memory, selectors, interrupt vectors and ports through their public
// functions. The processor mode, the selected card, the vectors and the memory contents are global
// and outlive a test, so tests set the mode or card they depend on and free the blocks they
// allocate. This fixture switches protected mode on for selector tests and back off afterwards;
// the plain tests switch it themselves where they need it.
class ProtectedModeTest : public ::testing::Test {
protected:
    void SetUp() override { SetProtectedMode(true); }
    void TearDown() override { SetProtectedMode(false); }
};

TEST_F(ProtectedModeTest, PredefinedSelectorsMapTheirSegments) {
    struct Case {
        uint16_t selector;
        uint32_t base;
    };
    for (Case c : {Case{SelectorA000, 0xA0000}, Case{SelectorB000, 0xB0000},
                   Case{SelectorB800, 0xB8000}, Case{Selector0040, 0x400}}) {
        // Selector and real-mode segment are the same number, B800h for B8000h, so one far pointer
        // reaches the same address in either mode.
        EXPECT_EQ(c.selector, c.base >> 4);
        EXPECT_EQ(LinearAddress(FarPtr{c.selector, 0x10}), c.base + 0x10);
        // The last offset must work too: these selectors span a full 64 KB.
        EXPECT_EQ(LinearAddress(FarPtr{c.selector, 0xFFFF}), c.base + 0xFFFF);
    }
    EXPECT_FALSE(FreeSelector(SelectorA000));
}

TEST_F(ProtectedModeTest, AllocatedSelectorHasItsBaseAndLimit) {
    uint16_t s = AllocateSelector();
    ASSERT_NE(s, 0);
    ASSERT_TRUE(SetSelectorBase(s, 0x30000));
    // The limit is the last valid offset, not the size: the word at 0FFEh fills bytes 0FFEh and
    // 0FFFh and just fits.
    ASSERT_TRUE(SetSelectorLimit(s, 0x0FFF));
    EXPECT_EQ(SelectorBase(s), 0x30000u);
    FarWrite16(FarPtr{s, 0x0FFE}, 0xBEEF);
    EXPECT_EQ(ReadWord(0x30FFE), 0xBEEF);
    EXPECT_EQ(FarRead16(FarPtr{s, 0x0FFE}), 0xBEEF);
    uint16_t other = AllocateSelector();
    EXPECT_NE(other, s);
    EXPECT_TRUE(FreeSelector(s));
    // A freed selector is refused from then on, both for freeing again and for a new base.
    EXPECT_FALSE(FreeSelector(s));
    EXPECT_FALSE(SetSelectorBase(s, 0));
    EXPECT_TRUE(FreeSelector(other));
}

using ProtectedModeDeathTest = ProtectedModeTest;

TEST_F(ProtectedModeDeathTest, AccessBeyondTheLimitIsAProtectionFault) {
    uint16_t s = AllocateSelector();
    SetSelectorLimit(s, 0x00FF);
    // EXPECT_EXIT runs the access in a child process, so the exit with code 216 does not end the
    // test program.
    EXPECT_EXIT(FarRead8(FarPtr{s, 0x0100}), ::testing::ExitedWithCode(216),
                "Allgemeiner Schutzfehler");
    // The first byte lies within the limit, the second at 0100h does not: the whole access has to
    // fit.
    EXPECT_EXIT(FarRead16(FarPtr{s, 0x00FF}), ::testing::ExitedWithCode(216),
                "Allgemeiner Schutzfehler");
    EXPECT_EXIT(LinearAddress(FarPtr{0x1238, 0}), ::testing::ExitedWithCode(216),
                "Allgemeiner Schutzfehler");
    FreeSelector(s);
    EXPECT_EXIT(FarRead8(FarPtr{s, 0}), ::testing::ExitedWithCode(216), "Allgemeiner Schutzfehler");
}

TEST(LinearAddress, RealModeUsesSegmentsAndFaultsPastTheSegmentEnd) {
    SetProtectedMode(false);
    EXPECT_EQ(LinearAddress(FarPtr{0x1234, 0x0010}), 0x12350u);
    // The third argument is the access size. Two bytes at FFFEh end exactly at FFFFh; one offset
    // further they would leave the segment.
    EXPECT_EQ(LinearAddress(FarPtr{0x1234, 0xFFFE}, 2), 0x12340u + 0xFFFE);
    EXPECT_EXIT(LinearAddress(FarPtr{0x1234, 0xFFFF}, 2), ::testing::ExitedWithCode(216),
                "Allgemeiner Schutzfehler");
}

TEST(AllocateDosBlock, GivesDisjointBlocksWithSelectorAndSegment) {
    uint16_t s1, g1, s2, g2;
    // Sizes are in paragraphs of 16 bytes: 32 make 512 bytes, so offset 511 is the last one
    // allowed below.
    ASSERT_TRUE(AllocateDosBlock(32, s1, g1));
    ASSERT_TRUE(AllocateDosBlock(128, s2, g2));
    EXPECT_TRUE(g2 >= g1 + 32 || g1 >= g2 + 128);
    EXPECT_LT(g1 + 32u, 0xA000u);
    EXPECT_EQ(SelectorBase(s1), g1 * 16u);
    SetProtectedMode(true);
    // s1 is a selector, which far access resolves only in protected mode; in real mode the same
    // number would be taken as a segment.
    FarWrite8(FarPtr{s1, 511}, 0x99);
    EXPECT_EQ(ReadByte(g1 * 16u + 511), 0x99);
    EXPECT_EXIT(FarRead8(FarPtr{s1, 512}), ::testing::ExitedWithCode(216),
                "Allgemeiner Schutzfehler");
    SetProtectedMode(false);
    // freeing makes room again, the same place is found first
    ASSERT_TRUE(FreeDosBlock(s1));
    EXPECT_FALSE(FreeDosBlock(s1));
    uint16_t s3, g3;
    // 16 paragraphs fit into the gap of 32 that s1 left, so the block must start where s1 did.
    ASSERT_TRUE(AllocateDosBlock(16, s3, g3));
    EXPECT_EQ(g3, g1);
    // more than conventional memory holds
    uint16_t s4, g4;
    // FFFFh paragraphs are nearly 1 MB, more than the 640 KB below A000h. A request for nothing
    // fails as well.
    EXPECT_FALSE(AllocateDosBlock(0xFFFF, s4, g4));
    EXPECT_FALSE(AllocateDosBlock(0, s4, g4));
    FreeDosBlock(s2);
    FreeDosBlock(s3);
}

TEST(HostPointer, CoversConventionalMemoryOnly) {
    uint8_t* p = HostPointer(0x20000, 16);
    ASSERT_NE(p, nullptr);
    p[3] = 0x5C;
    EXPECT_EQ(ReadByte(0x20003), 0x5C);
    // Blocks are contiguous on the host too. 9FFF0h plus 16 ends exactly at A0000h; a 17th byte
    // would reach video memory, hence null.
    EXPECT_EQ(HostPointer(0x9FFF0, 16), HostPointer(0, 1) + 0x9FFF0);
    EXPECT_EQ(HostPointer(0x9FFF0, 17), nullptr);
    EXPECT_EQ(HostPointer(0xA0000, 1), nullptr);
}

TEST(WriteByte, LeavesTheRomUnchanged) {
    uint8_t before = ReadByte(0xC0000);
    EXPECT_EQ(before, 0x55);
    WriteByte(0xC0000, 0x12);
    // The block fill must respect the ROM just as the single write does.
    FillMemory(0xC0000, 16, 0);
    EXPECT_EQ(ReadByte(0xC0000), 0x55);
    EXPECT_EQ(ReadByte(0xC0001), 0xAA);
}

TEST(MoveMemory, IsOverlapSafeInRamAndInThePackedWindow) {
    for (int i = 0; i < 64; ++i) WriteByte(0x21000 + i, static_cast<uint8_t>(i));
    // Source first, then destination. The ranges share 24 bytes, and a plain ascending copy would
    // repeat the first 8 bytes; the move back down tests the opposite direction.
    MoveMemory(0x21000, 0x21008, 32);
    for (int i = 0; i < 32; ++i) ASSERT_EQ(ReadByte(0x21008 + i), i);
    MoveMemory(0x21008, 0x21000, 32);
    for (int i = 0; i < 32; ++i) ASSERT_EQ(ReadByte(0x21000 + i), i);

    ASSERT_TRUE(SelectEmulatedCard("vesa"));
    Video(0x4F02, 0x101);
    FillMemory(0xA0000, 0x10000, 7);
    EXPECT_EQ(VideoMemory()[0xFFFF], 7);
    for (int i = 0; i < 16; ++i) WriteByte(0xA0100 + i, static_cast<uint8_t>(0x80 + i));
    // The same overlap inside the window, shifted by 4, where bytes are kept in the card's memory
    // instead of RAM.
    MoveMemory(0xA0100, 0xA0104, 16);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(VideoMemory()[0x104 + i], 0x80 + i);
    // RAM to the window and back
    std::vector<uint8_t> data(300);
    // Steps of 3 modulo 256 make neighbouring bytes differ, so a copy shifted by a byte is
    // noticed.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 3);
    CopyToMemory(0x22000, data.data(), 300);
    MoveMemory(0x22000, 0xA0200, 300);
    EXPECT_EQ(std::memcmp(VideoMemory() + 0x200, data.data(), 300), 0);
    std::vector<uint8_t> back(300);
    CopyFromMemory(back.data(), 0xA0200, 300);
    EXPECT_EQ(back, data);
}

TEST(FillMemory, CrossesFromTheWindowIntoUnmappedSpace) {
    ASSERT_TRUE(SelectEmulatedCard("vga"));
    Video(0x0013);
    FillMemory(0xAFFF0, 0x20, 0x3C);  // the last 16 bytes lie beyond the graphics window
    EXPECT_EQ(VideoMemory()[0xFFFF], 0x3C);
    // The part of the fill past AFFFFh is lost, and reading there gives FFh.
    EXPECT_EQ(ReadByte(0xB0000), 0xFF);
}

// Interrupt vectors: a hook that counts and chains to the previous handler.
InterruptHandler PreviousVideo = nullptr;
int HookCalls = 0;
// PreviousVideo must be set before this hook is installed, or the chained call goes through a null
// pointer.
void CountingHook(Registers& r) {
    ++HookCalls;
    PreviousVideo(r);
}

TEST(SetInterruptVector, ReplacesAndChainsToThePreviousHandler) {
    ASSERT_TRUE(SelectEmulatedCard("vga"));
    PreviousVideo = GetInterruptVector(0x10);
    ASSERT_NE(PreviousVideo, nullptr);
    SetInterruptVector(0x10, CountingHook);
    EXPECT_EQ(GetInterruptVector(0x10), CountingHook);
    Registers r = Video(0x0F00);
    EXPECT_EQ(HookCalls, 1);
    EXPECT_EQ(r.al(), 3);  // the old handler answered
    // Put back so that later int 10h calls bypass the hook; the unchanged count below proves it.
    SetInterruptVector(0x10, PreviousVideo);
    Video(0x0F00);
    EXPECT_EQ(HookCalls, 1);
}

TEST(Interrupt, WithoutHandlerLeavesTheRegisters) {
    Registers r;
    r.ax = 0x1234;
    Interrupt(0xF1, r);
    EXPECT_EQ(r.ax, 0x1234);
}

// A handler that records how it saw its buffer and whether it ran in real mode.
bool SawRealMode = false;
void ProbeHandler(Registers& r) {
    SawRealMode = !ProtectedMode();
    // ES is taken according to the current mode, as a segment in real mode and as a selector in
    // protected mode, so the written byte shows which reading applied.
    WriteByte(ServiceBufferAddress(r.es, r.di, 1), 0xA5);
}

TEST(RealModeInterrupt, UsesTheCallersStackAndSegments) {
    uint16_t stackSel, stackSeg, bufSel, bufSeg;
    ASSERT_TRUE(AllocateDosBlock(128, stackSel, stackSeg));  // 2048 bytes
    ASSERT_TRUE(AllocateDosBlock(32, bufSel, bufSeg));
    SetInterruptVector(0xF2, ProbeHandler);
    SetProtectedMode(true);
    Registers r;
    r.es = bufSeg;
    r.di = 7;
    r.flags = 0x0202;
    // SP starts at 2046 in a 2048-byte stack; pushing the flags word first lowers it to 2044,
    // where it is looked for below.
    ASSERT_TRUE(RealModeInterrupt(0xF2, r, stackSeg, 2046));
    EXPECT_TRUE(SawRealMode);
    // The switch to real mode lasts only for the call.
    EXPECT_TRUE(ProtectedMode());
    EXPECT_EQ(ReadByte(bufSeg * 16u + 7), 0xA5);
    EXPECT_EQ(ReadWord(stackSeg * 16u + 2044), 0x0202);  // the flags INT pushed
    // in protected mode Interrupt() takes ES as a selector
    r.es = bufSel;
    r.di = 9;
    Interrupt(0xF2, r);
    EXPECT_FALSE(SawRealMode);
    EXPECT_EQ(ReadByte(bufSeg * 16u + 9), 0xA5);
    SetProtectedMode(false);
    FreeDosBlock(stackSel);
    FreeDosBlock(bufSel);
}

TEST(RealModeInterrupt, RefusesAnUnusableStack) {
    SetInterruptVector(0xF2, ProbeHandler);
    Registers r;
    // Cleared because an earlier test may have left it true; still false at the end means that no
    // refused call reached the handler.
    SawRealMode = false;
    EXPECT_FALSE(RealModeInterrupt(0xF2, r, 0x3000, 0));       // no room below SP
    EXPECT_FALSE(RealModeInterrupt(0xF2, r, 0xA000, 0x0800));  // video memory
    EXPECT_FALSE(RealModeInterrupt(0xF2, r, 0x0000, 0x0100));  // vector table
    EXPECT_FALSE(SawRealMode);
}

TEST(EnableInterrupts, SetsTheInterruptFlag) {
    // Disabling first makes sure that the flag really changes.
    DisableInterrupts();
    EXPECT_FALSE(InterruptsEnabled());
    EnableInterrupts();
    EXPECT_TRUE(InterruptsEnabled());
}

TEST(InPort, UnregisteredPortsReadFFAndIgnoreWrites) {
    OutPort(0x2F8, 0x12);
    EXPECT_EQ(InPort(0x2F8), 0xFF);
    EXPECT_EQ(InPortWord(0x2F8), 0xFFFF);
}

}  // namespace
