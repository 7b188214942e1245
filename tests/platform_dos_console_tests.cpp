// platform_dos_console_tests.cpp -- the text console's window, cursor, scrolling and the stdout
// mirror.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/host/host_input.h"
#include "platform/host/host_io.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"

namespace {

// Drives the text console through its public calls and checks the result in the emulated screen's
// cells, the BIOS cursor and the captured stdout. Each test starts from the Console fixture, which
// sets mode 3, the full window and attribute 07h, because window, attribute and cursor are state
// shared by all the console calls. Window coordinates count from 1 and are relative to the window,
// while Row, AttrAt and BiosCursor count from 0 on the whole screen.
void SetMode(uint8_t mode) {
    Registers regs;
    regs.ax = mode;
    Interrupt(0x10, regs);
}

// A cleared 80 × 25 screen in mode 3, the whole screen as window, attribute 07h.
class Console : public ::testing::Test {
protected:
    void SetUp() override {
        SetMode(0x03);
        ConsoleWindow(1, 1, 80, 25);
        TextAttr = 0x07;
    }
    void TearDown() override {
        ConsoleWindow(1, 1, 80, 25);
        TextAttr = 0x07;
        // Ends a line still pending in the mirror here, so that it cannot turn up in the stdout a
        // later test captures.
        FlushStdoutMirror();
    }

    // Characters of screen row `row` (0-based), columns first..last.
    static std::string Row(uint8_t row, uint8_t first, uint8_t last) {
        std::string text;
        // An int counter, because a uint8_t one could never pass a last column of 255.
        for (int column = first; column <= last; ++column)
            text += static_cast<char>(ReadScreenCell(static_cast<uint8_t>(column), row) & 0xFF);
        return text;
    }
    // A cell holds the character in its low byte and the attribute in its high byte.
    static uint8_t AttrAt(uint8_t column, uint8_t row) { return ReadScreenCell(column, row) >> 8; }

    static uint16_t BiosCursor() {
        Registers regs;
        // Function 03h in AH; the position comes back in DX, row in DH and column in DL.
        regs.ax = 0x0300;
        Interrupt(0x10, regs);
        return regs.dx;
    }
};

}  // namespace

TEST_F(Console, ConsoleWriteWrapsAndScrollsInsideTheWindow) {
    ConsoleWindow(11, 5, 20, 7);  // 10 × 3
    TextAttr = 0x1E;
    // Ten characters fill the row exactly, and the cursor wraps at once instead of waiting for the
    // eleventh.
    ConsoleWrite("ABCDEFGHIJ");
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 2);
    ConsoleWrite("KLMNOPQRSTUVWXYZ0123");  // fills rows 2 and 3: scrolls once
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 3);
    EXPECT_EQ(Row(4, 10, 19), "KLMNOPQRST");
    EXPECT_EQ(Row(5, 10, 19), "UVWXYZ0123");
    EXPECT_EQ(Row(6, 10, 19), "          ");
    EXPECT_EQ(AttrAt(10, 4), 0x1E);
    EXPECT_EQ(AttrAt(19, 6), 0x1E);  // the new line is blank in TextAttr
    // nothing outside the window
    EXPECT_EQ(Row(3, 0, 79), std::string(80, ' '));
    EXPECT_EQ(Row(4, 0, 9), std::string(10, ' '));
    EXPECT_EQ(Row(4, 20, 79), std::string(60, ' '));
    EXPECT_EQ(Row(7, 0, 79), std::string(80, ' '));
    EXPECT_EQ(AttrAt(20, 4), 0x07);
    EXPECT_EQ(BiosCursor(), (6 << 8) | 10);  // the BIOS cursor follows
}

TEST_F(Console, ConsoleWriteHandlesControlCharacters) {
    ConsoleWindow(11, 5, 20, 7);
    // Backspace only moves the cursor: B stays until C is written over it.
    ConsoleWrite("AB\bC");
    EXPECT_EQ(Row(4, 10, 12), "AC ");
    EXPECT_EQ(WhereX(), 3);
    // From column 3 two steps reach column 1 and the other two do nothing, so X replaces A.
    ConsoleWrite("\b\b\b\bX");  // not left of the window
    EXPECT_EQ(Row(4, 10, 12), "XC ");
    ConsoleWrite("\rY\n");
    EXPECT_EQ(Row(4, 10, 12), "YC ");
    EXPECT_EQ(WhereX(), 2);  // LF keeps the column
    EXPECT_EQ(WhereY(), 2);
    // The text starts at column 2, where the line feed left the cursor; the line end then returns
    // to column 1.
    ConsoleWriteLn("Z");
    EXPECT_EQ(Row(5, 10, 12), " Z ");
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 3);
    ConsoleWriteLn();
    EXPECT_EQ(WhereY(), 3);  // scrolled
    EXPECT_EQ(Row(4, 10, 12), " Z ");
}

TEST_F(Console, ConsoleWindowSetsCornersAndCursor) {
    ConsoleWindow(11, 5, 20, 7);
    // Row in the high byte, column in the low byte, both from 0: column 11, row 5 gives 040Ah.
    EXPECT_EQ(WindMin(), 0x040A);
    EXPECT_EQ(WindMax(), 0x0613);
    EXPECT_EQ(BiosCursor(), 0x040A);
    // In turn: left of 0, right before left, bottom above top, right past 80, bottom past 25. Each
    // call must leave the previous window as it is.
    const uint8_t bad[][4] = {
        {0, 1, 10, 10}, {5, 1, 4, 10}, {1, 5, 10, 4}, {1, 1, 81, 10}, {1, 1, 10, 26}};
    for (const auto& w : bad) {
        ConsoleWindow(w[0], w[1], w[2], w[3]);
        EXPECT_EQ(WindMin(), 0x040A);
        EXPECT_EQ(WindMax(), 0x0613);
    }
    GotoXY(10, 3);
    EXPECT_EQ(WhereX(), 10);
    EXPECT_EQ(WhereY(), 3);
    GotoXY(11, 1);  // outside: ignored
    GotoXY(1, 4);
    GotoXY(0, 1);
    EXPECT_EQ(WhereX(), 10);
    EXPECT_EQ(WhereY(), 3);
    ConsoleWindow(1, 1, 80, 25);
    EXPECT_EQ(WindMin(), 0x0000);
    EXPECT_EQ(WindMax(), 0x184F);
}

TEST_F(Console, ClrScrFillsTheWindowInTextAttr) {
    ConsoleWrite("outside");
    ConsoleWindow(3, 2, 6, 3);
    TextAttr = 0x4F;
    // Seven characters in a window of 4 × 2 leave one cell free, so nothing scrolls before the
    // clearing.
    ConsoleWrite("abcdefg");
    GotoXY(2, 2);
    ClrScr();
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
    for (uint8_t row = 1; row <= 2; ++row)
        for (uint8_t column = 2; column <= 5; ++column)
            EXPECT_EQ(ReadScreenCell(column, row), 0x4F20) << int(column) << "," << int(row);
    EXPECT_EQ(Row(0, 0, 6), "outside");
    EXPECT_EQ(AttrAt(1, 1), 0x07);
    EXPECT_EQ(AttrAt(6, 1), 0x07);

    ConsoleWrite("xyz");
    GotoXY(2, 1);
    // The new attribute shows which cells ClrEol touches: those from the cursor to the window's
    // right edge, not the x before it.
    TextAttr = 0x70;
    ClrEol();
    EXPECT_EQ(Row(1, 2, 5), "x   ");
    EXPECT_EQ(AttrAt(2, 1), 0x4F);
    EXPECT_EQ(AttrAt(3, 1), 0x70);
    EXPECT_EQ(WhereX(), 2);
}

TEST_F(Console, TextColorAndTextBackground) {
    TextAttr = 0x07;
    TextColor(14);
    EXPECT_EQ(TextAttr, 0x0E);
    TextBackground(1);
    EXPECT_EQ(TextAttr, 0x1E);
    // 20 is colour 4 plus the blink flag, which goes to bit 7: 1Eh becomes 94h with the background
    // kept.
    TextColor(16 + 4);  // blinking red
    EXPECT_EQ(TextAttr, 0x94);
    // 15 is cut to 7 and bit 7 stays as it was: 94h becomes F4h.
    TextBackground(15);  // only 0..7
    EXPECT_EQ(TextAttr, 0xF4);
}

TEST_F(Console, StdoutMirrorWritesLinesAsUtf8) {
    testing::internal::CaptureStdout();
    // In the mirror a backspace takes back the b and a carriage return is dropped, which leaves
    // "acd".
    for (const char c : std::string("ab\bc\rd\r\n")) StdoutMirrorByte(static_cast<uint8_t>(c));
    WriteStdoutLn("Pr\x84zision");  // ä in code page 437
    // Backspaces at the start of a line cannot reach into the line already written; the flush adds
    // the missing line end.
    WriteStdout("\b\bpending");
    FlushStdoutMirror();
    FlushStdoutMirror();  // nothing left
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "acd\nPräzision\npending\n");
    // The screen keeps the code page 437 byte, and bytes given to StdoutMirrorByte alone never
    // reach it.
    EXPECT_EQ(Row(0, 0, 8), "Pr\x84zision");
    EXPECT_EQ(Row(1, 0, 6), "pending");
}

TEST_F(Console, WriteStdoutInGraphicsModeStillMirrors) {
    SetMode(0x13);
    testing::internal::CaptureStdout();
    WriteStdoutLn("Modus: 320x200x256");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Modus: 320x200x256\n");
    SetMode(0x03);
}

TEST_F(Console, MonochromeModeWritesAtB000) {
    SetMode(0x07);
    ConsoleWindow(1, 1, 80, 25);
    ConsoleWrite("M");
    EXPECT_EQ(ReadByte(0xB0000), 'M');
    EXPECT_EQ(ReadScreenCell(0, 0) & 0xFF, 'M');
}

TEST_F(Console, ConsoleReadKeySplitsExtendedKeys) {
    // Scan code in the high byte, character in the low byte.
    HostKey(0x4800);  // Up: no character
    HostKey(0x1E61);  // 'a'
    EXPECT_TRUE(ConsoleKeyPressed());
    EXPECT_EQ(ConsoleReadKey(), 0);
    EXPECT_TRUE(ConsoleKeyPressed());  // the scan code waits
    EXPECT_EQ(ConsoleReadKey(), 0x48);
    EXPECT_EQ(ConsoleReadKey(), 'a');
}
