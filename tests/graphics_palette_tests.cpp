// graphics_palette_tests.cpp -- what reaches the colour registers: recorded at ports 3C8h, 3C9h and
// 3DAh.
//
// The recorders replace the emulated DAC's port handlers while a test runs;
// the fixture puts the card's own handlers back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/buffered_drawing.h"
#include "graphics/colors.h"
#include "graphics/primitives.h"
#include "graphics_screen_support.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/ports.h"

namespace {

std::vector<std::string>
    Events;  // "s1"/"s0" status reads, "i N" index, "d N" data, "!" with interrupts on
int StatusReads = 0;
int DataWrites = 0;

uint8_t RecordStatus(uint16_t) {
    const uint8_t v = StatusReads++ & 1;  // bit 0 toggles like the retrace bit
    Events.push_back(v ? "s1" : "s0");
    return v;
}

void RecordIndex(uint16_t, uint8_t v) {
    if (InterruptsEnabled()) Events.push_back("!");
    Events.push_back("i " + std::to_string(v));
}

void RecordData(uint16_t, uint8_t v) {
    if (InterruptsEnabled()) Events.push_back("!");
    Events.push_back("d " + std::to_string(v));
    ++DataWrites;
}

class PaletteRegisters : public ::testing::Test {
protected:
    void Enter(const char* card, int width, int height, int bits, uint8_t logical) {
        ASSERT_TRUE(SelectCardMode(card, width, height, bits));
        ASSERT_TRUE(EnterGraphicsMode(logical));
        entered = true;
        for (Saved& port : saved) GetPortHandlers(port.port, port.reader, port.writer);
        recording = true;
        RegisterPort(0x3DA, RecordStatus, nullptr);
        RegisterPort(0x3C8, nullptr, RecordIndex);
        RegisterPort(0x3C9, nullptr, RecordData);
        Events.clear();
        StatusReads = 0;
        DataWrites = 0;
    }
    void TearDown() override {
        if (recording)
            for (const Saved& port : saved) RegisterPort(port.port, port.reader, port.writer);
        if (entered) LeaveGraphicsMode();
    }
    struct Saved {
        uint16_t port;
        PortReader reader = nullptr;
        PortWriter writer = nullptr;
    };
    Saved saved[3] = {{0x3DA}, {0x3C8}, {0x3C9}};  // the emulated card's own handlers
    bool entered = false;
    bool recording = false;
};

}  // namespace

TEST_F(PaletteRegisters, EachEntryWaitsForTheRetraceWithInterruptsOff) {
    Enter("et4000", 640, 480, 8, 8);
    Rgb palette[256] = {};
    palette[5] = {255, 128, 3};
    palette[6] = {4, 8, 12};
    WritePaletteRegisters(palette, 5, 2);
    // the status bit is seen set, then clear, before each entry's index
    const std::vector<std::string> entry5 = {"s0", "s1", "s0", "i 5", "d 63", "d 32", "d 0"};
    const std::vector<std::string> entry6 = {"s1", "s0", "i 6", "d 1", "d 2", "d 3"};
    std::vector<std::string> expected = entry5;
    expected.insert(expected.end(), entry6.begin(), entry6.end());
    EXPECT_EQ(Events, expected);
    EXPECT_TRUE(InterruptsEnabled());
    EXPECT_EQ(HardwarePalette[5], palette[5]);
    EXPECT_EQ(HardwarePalette[6], palette[6]);
}

TEST_F(PaletteRegisters, WithoutDirectAccessOnlyTheMirrorChanges) {
    Enter("et4000", 640, 480, 8, 8);
    CurrentMode.memoryKind = 0;
    Rgb palette[256] = {};
    palette[0] = {9, 9, 9};
    WritePaletteRegisters(palette, 0, 1);
    CurrentMode.memoryKind = 1;
    EXPECT_TRUE(Events.empty());
    EXPECT_EQ(HardwarePalette[0], (Rgb{9, 9, 9}));
}

TEST_F(PaletteRegisters, SetPaletteGoesWhereTheModeInterpretsColours) {
    Rgb shade[256];
    BuildShadePalette(shade);
    struct Case {
        const char* card;
        int bits;
        uint8_t logical;
        int registerWrites;   // data bytes
        bool logicalPalette;  // LogicalPalette takes the palette
    };
    const Case cases[] = {
        {"et4000", 8, 8, 768, false},  // palette mode: the card's registers
        {"et4000", 8, 24, 0, true},    // dithered: colours are looked up, the card keeps 3-3-2
        {"vga", 4, 4, 48, false},      // only the first 16 entries
        {"w32", 24, 24, 0, true},     {"w32", 24, 8, 0, true},  // indices of a direct-colour mode
    };
    for (const Case& c : cases) {
        Enter(c.card, 640, 480, c.bits, c.logical);
        const Rgb hardware3 = HardwarePalette[3];
        SetPalette(shade);
        EXPECT_EQ(DataWrites, c.registerWrites) << c.card << " " << c.bits << "/" << int(c.logical);
        EXPECT_EQ(LogicalPalette[17] == shade[17], c.logicalPalette) << c.card << " " << c.bits;
        EXPECT_EQ(HardwarePalette[3], c.registerWrites ? shade[3] : hardware3)
            << c.card << " " << c.bits;
        LeaveGraphicsMode();
        entered = false;
    }
}

TEST_F(PaletteRegisters, DitheredModesLoadTheHardwarePaletteItself) {
    Enter("et4000", 640, 480, 8, 24);
    SetPalette(HardwarePalette);
    EXPECT_EQ(DataWrites, 768);
}

TEST_F(PaletteRegisters, FlushBufferLoadsOnlyAChangedBufferPalette) {
    Enter("et4000", 640, 480, 8, 8);
    StartBufferedDrawing();
    ASSERT_TRUE(Buffered);
    SetDrawColorIndex(7);
    FillRectangle(0, 0, 99, 99);
    FlushBuffer();
    EXPECT_EQ(DataWrites, 0);

    Rgb shade[256];
    BuildShadePalette(shade);
    const Rgb before = HardwarePalette[17];
    SetPalette(shade);  // while buffered: only the buffer's palette
    EXPECT_EQ(DataWrites, 0);
    EXPECT_EQ(HardwarePalette[17], before);
    FlushBuffer();
    EXPECT_EQ(DataWrites, 768);
    EXPECT_EQ(HardwarePalette[17], shade[17]);

    DataWrites = 0;
    FlushBuffer();
    EXPECT_EQ(DataWrites, 0);
    StopBufferedDrawing();
}
