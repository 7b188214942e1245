// VGA units: planar writes through the latches, map mask and read map, DAC, status, BIOS calls.
#include <gtest/gtest.h>

#include <ostream>

#include "platform_video_support.h"

namespace {

// Drives the emulated VGA through its ports, the A000h window and int 10h, then compares against
// raw video memory, which bypasses the write logic. Planar tests first store known bytes, set the
// graphics controller, load the latches with a read and only then write, because masked bits come
// from the latches and not from the target. The BIOS tests cover modes, cursor, palette and
// teletype output. Card state outlives a test, so tests that need a known state select the card or
// set a mode first.
constexpr uint32_t PlaneSize = 1u << 20;  // plane p of byte a lies at p × PlaneSize + a

// Each test starts from a fresh mode 12h, so it sets only the registers that differ from that
// mode's defaults.
class PlanarMode : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SelectEmulatedCard("vga"));
        Video(0x0012);
    }
    // Reaches one plane's byte directly, past latches, masks and write modes.
    uint8_t& Plane(int p, uint32_t a) { return VideoMemory()[p * PlaneSize + a]; }
};

TEST_F(PlanarMode, SetResetUnderTheBitMaskKeepsTheOtherBits) {
    const uint8_t old[4] = {0xF0, 0x0F, 0xAA, 0x55};
    for (int p = 0; p < 4; ++p) Plane(p, 40) = old[p];
    SetIndexed(0x3CE, 0x00, 0x05);  // set/reset colour 5: planes 0 and 2
    // Set/reset is enabled for all four planes, so the zero written by the processor below has no
    // effect.
    SetIndexed(0x3CE, 0x01, 0x0F);
    SetIndexed(0x3CE, 0x08, 0x18);
    ReadByte(RealAddress(0xA000, 40));  // loads the latches
    WriteByte(RealAddress(0xA000, 40), 0x00);
    for (int p = 0; p < 4; ++p) {
        // Bits 3 and 4 come from the colour and the rest from the latches. Plane 0 goes from F0h
        // to (F0h & E7h) | 18h = F8h, plane 1 from 0Fh to 07h.
        uint8_t set = (5 >> p & 1) ? 0x18 : 0x00;
        EXPECT_EQ(Plane(p, 40), (old[p] & ~0x18) | set) << "plane " << p;
    }
}

TEST_F(PlanarMode, WriteModeZeroWithoutSetResetWritesTheDataUnderTheMask) {
    for (int p = 0; p < 4; ++p) Plane(p, 7) = 0xFF;
    SetIndexed(0x3CE, 0x08, 0x0F);
    // Without this read the upper four bits would come from stale latches instead of the FFh
    // stored above.
    ReadByte(RealAddress(0xA000, 7));
    WriteByte(RealAddress(0xA000, 7), 0x00);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(Plane(p, 7), 0xF0);
}

TEST_F(PlanarMode, MapMaskChoosesWrittenPlanesAndReadMapTheReadOne) {
    // The map mask has one bit per plane, so 04h is plane 2. The read map further down takes the
    // plane's number instead.
    SetIndexed(0x3C4, 0x02, 0x04);
    WriteByte(RealAddress(0xA000, 10), 0xAB);
    EXPECT_EQ(Plane(2, 10), 0xAB);
    EXPECT_EQ(Plane(0, 10), 0x00);
    EXPECT_EQ(Plane(3, 10), 0x00);
    for (uint8_t map = 0; map < 4; ++map) {
        SetIndexed(0x3CE, 0x04, map);
        EXPECT_EQ(ReadByte(RealAddress(0xA000, 10)), map == 2 ? 0xAB : 0x00);
    }
}

TEST_F(PlanarMode, WriteModeOneCopiesTheLatches) {
    for (int p = 0; p < 4; ++p) Plane(p, 0) = static_cast<uint8_t>(0x11 * (p + 1));
    SetIndexed(0x3CE, 0x05, 0x01);
    // The one-byte move must do a window read and then a window write: the read latches all four
    // planes and write mode 1 stores them, ignoring the processor's byte. A plain byte copy would
    // carry one plane only.
    MoveMemory(RealAddress(0xA000, 0), RealAddress(0xA000, 100), 1);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(Plane(p, 100), 0x11 * (p + 1));
}

// A run filled at once stores what the same writes byte by byte store, in
// every write mode and logical function, with rotate, set/reset and masks.
TEST_F(PlanarMode, FillMemoryRunStoresWhatSingleWritesStore) {
    // The fields are raw register values. The low three bits of rotate are the count and the next
    // two the logical function, so 1Dh rotates by 5 and combines by XOR (function 3).
    struct Case {
        uint8_t mode, rotate, setReset, enable, bitMask, mapMask;
    };
    const Case cases[] = {
        {0x00, 0x00, 0x05, 0x0F, 0xFF, 0x0F}, {0x00, 0x03, 0x0A, 0x06, 0x3C, 0x0F},
        {0x00, 0x08, 0x00, 0x00, 0xF0, 0x0B}, {0x00, 0x12, 0x0C, 0x01, 0x81, 0x0F},
        {0x00, 0x1D, 0x03, 0x00, 0xFF, 0x07}, {0x01, 0x00, 0x00, 0x00, 0x00, 0x0F},
        {0x02, 0x00, 0x00, 0x00, 0x5A, 0x0F}, {0x02, 0x18, 0x00, 0x00, 0xFF, 0x0E},
        {0x03, 0x02, 0x09, 0x00, 0xEE, 0x0F},
    };
    // Both runs and the latch source at byte 0 lie apart, so neither way of writing disturbs the
    // other's input.
    constexpr uint32_t Count = 300, Single = 1000, Run = 2000;
    for (const Case& c : cases) {
        // Both runs get the same varied background, so planes excluded by the map mask are
        // compared too and a wrongly written byte shows.
        for (uint32_t a = 0; a < Count; ++a)
            for (int p = 0; p < 4; ++p)
                Plane(p, Single + a) = Plane(p, Run + a) = static_cast<uint8_t>(a * 7 + p * 61);
        // A different latch value in each plane (35h, 6Ah, 9Fh, D4h) exposes planes that are mixed
        // up.
        for (int p = 0; p < 4; ++p) Plane(p, 0) = static_cast<uint8_t>(0x35 * (p + 1));
        SetIndexed(0x3CE, 0x05, c.mode);
        SetIndexed(0x3CE, 0x03, c.rotate);
        SetIndexed(0x3CE, 0x00, c.setReset);
        SetIndexed(0x3CE, 0x01, c.enable);
        SetIndexed(0x3CE, 0x08, c.bitMask);
        SetIndexed(0x3C4, 0x02, c.mapMask);
        ReadByte(RealAddress(0xA000, 0));  // the latches both ways use
        for (uint32_t a = 0; a < Count; ++a)
            WriteByte(RealAddress(0xA000, static_cast<uint16_t>(Single + a)), 0xC6);
        FillMemory(RealAddress(0xA000, Run), Count, 0xC6);
        for (uint32_t a = 0; a < Count; ++a)
            for (int p = 0; p < 4; ++p)
                ASSERT_EQ(Plane(p, Run + a), Plane(p, Single + a))
                    << "mode " << int(c.mode) << " rotate " << int(c.rotate) << " plane " << p
                    << " byte " << a;
    }
}

TEST(DacRegisters, WriteAndReadBackSixBitComponents) {
    ASSERT_TRUE(SelectEmulatedCard("vga"));
    SetDac(200, 0x3F, 0x12, 0x41);  // 41h keeps its low 6 bits
    SetDac(201, 1, 2, 3);           // the index advances
    // Port 3C7h sets the index for reading, 3C8h for writing. Six reads return entries 200 and 201
    // because the index advances after every third component.
    OutPort(0x3C7, 200);
    EXPECT_EQ(InPort(0x3C9), 0x3F);
    EXPECT_EQ(InPort(0x3C9), 0x12);
    EXPECT_EQ(InPort(0x3C9), 0x01);
    EXPECT_EQ(InPort(0x3C9), 1);
    EXPECT_EQ(InPort(0x3C9), 2);
    EXPECT_EQ(InPort(0x3C9), 3);
}

TEST(VideoBios, ReadsTheDacBlockIntoTheCallersBuffer) {
    ASSERT_TRUE(SelectEmulatedCard("vga"));
    Video(0x0013);
    SetDac(255, 10, 20, 30);
    Registers r;
    // Function 1017h copies CX entries from entry BX on to ES:DX, three bytes each, so entry 255
    // starts at byte 255 × 3 = 765.
    r.ax = 0x1017;
    r.bx = 0;
    r.cx = 256;
    r.es = 0x3000;
    r.dx = 0;
    Interrupt(0x10, r);
    EXPECT_EQ(ReadByte(0x30000 + 765), 10);
    EXPECT_EQ(ReadByte(0x30000 + 766), 20);
    EXPECT_EQ(ReadByte(0x30000 + 767), 30);
    EXPECT_EQ(ReadByte(0x30000 + 45), 0x3F);  // entry 15 of the default palette: white
}

// Polling loops wait for this bit to change, so successive reads must differ even when no time
// passes between them.
TEST(InputStatus, BitZeroToggles) {
    uint8_t a = InPort(0x3DA) & 1, b = InPort(0x3DA) & 1, c = InPort(0x3DA) & 1;
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
}

TEST(VideoBios, SetsModeByteCursorAndPage) {
    ASSERT_TRUE(SelectEmulatedCard("vga"));
    Video(0x0012);
    EXPECT_EQ(ReadByte(0x449), 0x12);
    Registers m = Video(0x0F00);
    EXPECT_EQ(m.al(), 0x12);
    EXPECT_EQ(m.ah(), 80);
    EXPECT_EQ(m.bh(), 0);
    Video(0x0007);
    EXPECT_EQ(ReadByte(0x449), 7);
    Video(0x0003);
    // Bit 5 of CH hides the cursor, and the shape is read back as it was set.
    Video(0x0100, 0, 0x2000);  // cursor off
    EXPECT_EQ(Video(0x0300).cx, 0x2000);
    // DH is the row and DL the column: row 10, column 5.
    Video(0x0200, 0, 0, 0x0A05);
    EXPECT_EQ(Video(0x0300).dx, 0x0A05);
    Video(0x0502);
    EXPECT_EQ(Video(0x0F00).bh(), 2);
    Video(0x0500);
}

TEST(VideoBios, TeletypeHandlesControlsAndScrolls) {
    ASSERT_TRUE(SelectEmulatedCard("vga"));
    Video(0x0003);
    // The backspace only moves the cursor, so C replaces B. Return and line feed lead to row 1,
    // whose first cell is at 80 × 2 = 160, a character and an attribute byte per cell.
    for (char c : std::string("AB\bC\r\nD"))
        Video(static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c)), 7);
    uint8_t* m = VideoMemory();
    EXPECT_EQ(m[0], 'A');
    EXPECT_EQ(m[2], 'C');
    EXPECT_EQ(m[160], 'D');
    EXPECT_EQ(Video(0x0300).dx, 0x0101);
    // from the last line a line feed scrolls the screen up
    Video(0x0200, 0, 0, 0x1800);
    // Row 24 is the last, so row 1 with its D moves up to row 0 and the cursor stays where it is.
    Video(0x0E0A, 7);
    EXPECT_EQ(m[0], 'D');
    EXPECT_EQ(Video(0x0300).dx, 0x1800);
}

TEST(VideoBios, AttributeTableSetsThePaletteRegisters) {
    ASSERT_TRUE(SelectEmulatedCard("vga"));
    Video(0x0012);
    // The table holds 16 palette registers and then the border colour. Reversed values tell the
    // registers apart: register 3 gets 15 - 3 = 12.
    for (int i = 0; i < 17; ++i) WriteByte(0x31000 + i, static_cast<uint8_t>(i == 16 ? 0 : 15 - i));
    Registers r;
    r.ax = 0x1002;
    r.es = 0x3100;
    r.dx = 0;
    Interrupt(0x10, r);
    EXPECT_EQ(Video(0x1007, 0x0003).bh(), 12);
    EXPECT_EQ(Video(0x1007, 0x000F).bh(), 0);
}

}  // namespace

namespace {

TEST(VideoBios, TeletypeDrawsGlyphsInGraphicsModes) {
    ASSERT_TRUE(SelectEmulatedCard("vga"));
    Video(0x0013);  // 8 × 8 cells: every other font row
    // In graphics modes BL is the glyph's colour; the clear bits of the glyph leave 0 on the fresh
    // screen.
    Video(0x0E41, 14);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(VideoMemory()[y * 320 + x],
                      (TextFont8x16['A' * 16 + 2 * y] >> (7 - x) & 1) ? 14 : 0);
    EXPECT_EQ(Video(0x0300).dx, 0x0001);
    Video(0x0012);  // planar: colour 5 into planes 0 and 2
    Video(0x0E41, 5);
    for (int y = 0; y < 16; ++y) {
        // One byte covers eight pixels of a plane, so each glyph row appears unchanged in planes 0
        // and 2 while plane 1 stays empty.
        EXPECT_EQ(VideoMemory()[y * 80], TextFont8x16['A' * 16 + y]);
        EXPECT_EQ(VideoMemory()[PlaneSize + y * 80], 0);
        EXPECT_EQ(VideoMemory()[2 * PlaneSize + y * 80], TextFont8x16['A' * 16 + y]);
    }
}

// A cursor placed below or right of a graphics screen has no cell: nothing is
// drawn (the biggest rows lay beyond the card's memory).
TEST(VideoBios, TeletypeDrawsNothingAtACursorOffTheScreen) {
    // The cursors miss the screen in different directions: in mode 13h row 26 is below its 25 rows
    // and column 40 is right of columns 0 to 39, while FF4Fh has a valid column and only the row
    // is out.
    const struct {
        uint16_t mode;
        uint16_t cursor;  // row high, column low
    } cases[] = {{0x13, 0x1A00}, {0x13, 0x0028}, {0x107, 0xFFFF}, {0x12, 0xFF4F}};
    ASSERT_TRUE(SelectEmulatedCard("vesa"));
    for (const auto& c : cases) {
        if (c.mode < 0x100)
            Video(c.mode);
        else
            ASSERT_EQ(Video(0x4F02, c.mode).ax, 0x004F);
        Video(0x0200, 0, 0, c.cursor);
        Video(0x0EDB, 15);  // a full block
        uint32_t set = 0;
        // Scans the whole card memory and not just the visible part, since a wrong address could
        // land anywhere in it. Each mode set has left it cleared, so any non-zero byte was drawn.
        for (uint32_t i = 0; i < VideoMemorySize; ++i) set += VideoMemory()[i] != 0;
        EXPECT_EQ(set, 0u) << std::hex << c.mode << " " << c.cursor;
    }
}

}  // namespace
