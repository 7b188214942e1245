// Framed text windows, message boxes and the list chooser on the emulated text screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/text/keyboard.h"
#include "dialogs/text/list_chooser.h"
#include "dialogs/text/text_windows.h"
#include "key_script_support.h"
#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/exit_chain.h"
#include "platform/host/host_input.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"
#include "platform/machine/video.h"

namespace {

// Exercises the framed windows, message boxes and list chooser by comparing character and
// attribute cells of an emulated 80 by 25 text screen. The fixture fills the screen with a
// different letter on each row, so a restored screen can be checked cell for cell against a
// snapshot taken earlier. Keys are queued before a dialog is called, because the call returns
// after its input has been read. By then the dialog has put the old screen back, so the tests that
// look at an open dialog hook the keyboard interrupt and copy the screen at the first read.
// Coordinates in the helpers count from 1, those of the underlying cell reader from 0.
uint8_t CharAt(int column, int row) {
    return ReadScreenCell(column - 1, row - 1) & 0xFF;
}
// The high byte of a cell holds background * 16 + foreground: white (15) on blue (1) reads 0x1F.
uint8_t AttrAt(int column, int row) {
    return ReadScreenCell(column - 1, row - 1) >> 8;
}

// Both ends are inclusive, so the result has to - from + 1 characters, as raw CP437 bytes.
std::string RowText(int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(CharAt(c, row));
    return s;
}

// Cells are stored row by row: column c, row r (from 1) is at index (r - 1) * 80 + c - 1, which
// ScreenAtFirstRead relies on.
std::vector<uint16_t> Snapshot() {
    std::vector<uint16_t> cells;
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) cells.push_back(ReadScreenCell(col, row));
    return cells;
}

// Screen cells as they stand when the program first reads a key (int 16h 00h).
class ScreenAtFirstRead {
public:
    // The hook is static and finds its object through active, so active is set before the vector.
    // The old handler is fetched first because Hook passes each call on to it. One object at a
    // time: a second would take over active.
    ScreenAtFirstRead() {
        active = this;
        previous = GetInterruptVector(0x16);
        SetInterruptVector(0x16, Hook);
    }
    // The vector goes back before active is cleared; the other way round, a key read in between
    // would reach Hook with a null pointer.
    ~ScreenAtFirstRead() {
        SetInterruptVector(0x16, previous);
        active = nullptr;
    }
    // Valid once a read has been captured; with cells still empty the index is out of range.
    uint8_t Char(int column, int row) const { return cells[(row - 1) * 80 + column - 1] & 0xFF; }
    uint8_t Attr(int column, int row) const { return cells[(row - 1) * 80 + column - 1] >> 8; }
    std::string Row(int row, int from, int to) const {
        std::string s;
        for (int c = from; c <= to; ++c) s += static_cast<char>(Char(c, row));
        return s;
    }
    std::vector<uint16_t> cells;

private:
    // Keeps the first blocking read and leaves later ones alone, so the copy shows the dialog
    // before any key has acted. The call is then handed on, or the dialog would get no key.
    static void Hook(Registers& r) {
        if (r.ah() == 0x00 && active->cells.empty()) active->cells = Snapshot();
        active->previous(r);
    }
    static inline ScreenAtFirstRead* active = nullptr;
    InterruptHandler previous = nullptr;
};

class TextScreen : public ::testing::Test {
protected:
    void SetUp() override {
        SelectEmulatedCard("vga");
        Registers r;
        r.ax = 0x0003;
        Interrupt(0x10, r);
        KbdFlush();
        ConsoleWindow(1, 1, 80, 25);
        TextAttr = 0x07;
        ClrScr();
        // Row 1 gets 'B', row 25 'Z'. With 79 characters the cursor ends in column 80, short of a
        // line wrap that could scroll the last row.
        for (int row = 1; row <= 25; ++row) {
            GotoXY(1, static_cast<uint8_t>(row));
            ConsoleWrite(std::string(79, static_cast<char>('A' + row % 26)));
        }
        WindowForeground = 15;
        WindowBackground = 1;
    }
};

}  // namespace

TEST_F(TextScreen, OpenAndCloseRestoreEverything) {
    // Window, cursor and attribute all differ from the fixture's values, so closing has to bring
    // back the saved state and not a default.
    ConsoleWindow(3, 4, 70, 20);
    GotoXY(5, 6);
    TextAttr = 0x4E;
    std::vector<uint16_t> before = Snapshot();
    uint16_t windMin = WindMin(), windMax = WindMax();

    WindowSave save;
    OpenTextWindow(10, 5, 30, 12, "Titel", "Fuss", save);
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
    // Both values pack edges counted from 0, the row in the high byte: column 11, row 6 becomes (5
    // << 8) | 10.
    EXPECT_EQ(WindMin(), (5 << 8) | 10);  // inside: columns 11..29, rows 6..11
    EXPECT_EQ(WindMax(), (10 << 8) | 28);
    EXPECT_EQ(CharAt(10, 5), 0xC9);
    EXPECT_EQ(CharAt(30, 5), 0xBB);
    EXPECT_EQ(CharAt(10, 12), 0xC8);
    EXPECT_EQ(CharAt(30, 12), 0xBC);
    EXPECT_EQ(CharAt(30, 8), 0xBA);
    EXPECT_EQ(AttrAt(15, 8), 0x1F);
    EXPECT_EQ(CharAt(15, 8), ' ');
    ConsoleWrite("Hallo");
    CloseTextWindow(save);

    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(WindMin(), windMin);
    EXPECT_EQ(WindMax(), windMax);
    EXPECT_EQ(WhereX(), 5);
    EXPECT_EQ(WhereY(), 6);
    EXPECT_EQ(TextAttr, 0x4E);
}

TEST_F(TextScreen, TitlesAreCentredAndCut) {
    WindowSave save;
    // inside width 9; "Abc" has 6 spare columns: starts at 10 + (10 - 3) / 2 + 1 = 14
    OpenTextWindow(10, 5, 20, 8, "Abc", "Abcd", save);
    EXPECT_EQ(RowText(5, 10, 20),
              "\xC9\xCD\xCD\xCD"
              "Abc"
              "\xCD\xCD\xCD\xBB");
    // odd spare width leans one column to the right
    EXPECT_EQ(RowText(8, 10, 20),
              "\xC8\xCD\xCD\xCD"
              "Abcd"
              "\xCD\xCD\xBC");
    CloseTextWindow(save);
    // Columns 10 to 15 leave four inside the frame, so the title is cut to "Lang" and both corners
    // survive. The same save is free for reuse because the first window has been closed.
    OpenTextWindow(10, 5, 15, 8, "Langer Titel", "", save);
    EXPECT_EQ(RowText(5, 10, 15), "\xC9Lang\xBB");
    CloseTextWindow(save);
}

TEST_F(TextScreen, CenteredWindowGeometry) {
    WindowSave save;
    OpenCenteredWindow(38, 9, "", "", save);
    // 38 columns leave 42 over, 21 on each side: 22 to 59. Nine rows leave 16, eight above and
    // eight below: 9 to 17.
    EXPECT_EQ(save.x1, 22);
    EXPECT_EQ(save.x2, 59);
    EXPECT_EQ(save.y1, 9);
    EXPECT_EQ(save.y2, 17);
    EXPECT_EQ(CharAt(22, 9), 0xC9);
    EXPECT_EQ(CharAt(59, 17), 0xBC);
    CloseTextWindow(save);
}

TEST_F(TextScreen, MessageBoxWaitsForOneKey) {
    std::vector<uint16_t> before = Snapshot();
    TypeKeys("Space");
    ScreenAtFirstRead capture;
    EXPECT_TRUE(MessageBox("Nicht genügend Speicher"_cp437, ' '));
    EXPECT_EQ(Snapshot(), before);
    // The queue is empty again, so the box has taken the one key and left nothing for the next
    // reader.
    EXPECT_FALSE(KbdKeyPressed());
    // columns 27 to 53 on rows 11 to 13
    EXPECT_EQ(capture.Char(27, 11), 0xC9);
    // The text has 23 characters; a blank and a frame column on each side make 27, from 27 to 53.
    EXPECT_EQ(capture.Char(53, 13), 0xBC);
    EXPECT_EQ(capture.Char(26, 12), before[11 * 80 + 25] & 0xFF);
    // 0x81 is ü in CP437. The escape ends before "gend" because g is no hexadecimal digit.
    EXPECT_EQ(capture.Row(12, 28, 51), " Nicht gen\x81gend Speicher");
}

TEST_F(TextScreen, AskYesNoKeys) {
    struct Case {
        const char* keys;
        char def;
        bool result;
    };
    // Keys that answer nothing are passed over: "x" and "q" leave the question open until "n".
    // Enter takes the default, while "j" and "y" both mean yes even when the default is 'N'.
    const Case cases[] = {
        {"\"x\" \"q\" \"n\"", 'J', false},
        {"Enter", 'J', true},
        {"Enter", 'N', false},
        {"\"n\"", 'n', true},  // a lower-case default is no question: any key answers
        {"Up \"j\"", 'N', true},
        {"\"y\"", 'N', true},
    };
    for (const Case& c : cases) {
        TypeKeys(c.keys);
        EXPECT_EQ(MessageBox("Weiter", c.def), c.result) << c.keys;
    }
}

TEST_F(TextScreen, MessageBoxGeometry) {
    TypeKeys("Enter");
    std::vector<uint16_t> before = Snapshot();
    ScreenAtFirstRead capture;
    EXPECT_TRUE(MessageBox("Nicht genügend Speicher"_cp437, 'J'));
    EXPECT_EQ(Snapshot(), before);
    // seven more columns for the question: 23 to 56
    EXPECT_EQ(capture.Char(23, 11), 0xC9);
    // 23 characters, seven for " (j/n)?" and four for blanks and frame make 34 columns.
    EXPECT_EQ(capture.Char(56, 13), 0xBC);
    EXPECT_EQ(capture.Row(12, 24, 54), " Nicht gen\x81gend Speicher (j/n)?");
}

TEST_F(TextScreen, CursorHideAndShow) {
    Registers r;
    r.ax = 0x0100;
    r.cx = 0x0E0F;
    Interrupt(0x10, r);
    HideCursor();
    r.ax = 0x0300;
    r.bx = 0;
    Interrupt(0x10, r);
    // Bit 5 of the start line, 0x2000 in CX, switches the cursor off.
    EXPECT_EQ(r.cx, 0x2000);
    ShowCursor();
    r.ax = 0x0300;
    Interrupt(0x10, r);
    EXPECT_EQ(r.cx, 0x0E0F);
}

// A second start-up (a benchmark run twice) links the cursor's exit handler
// once: the chain ends after it instead of calling it for ever.
TEST_F(TextScreen, StartUpTwiceLinksTheCursorHandlerOnce) {
    ExitHandler before = ExitProc;
    // Emptied so that the chain holds nothing but what the two start-ups link.
    ExitProc = nullptr;
    TextWindowsInit();
    TextWindowsInit();
    int calls = 0;
    // Walks the chain as program exit does: ExitProc is cleared before the call, and a handler
    // puts its predecessor back. A handler linked to itself would return each time, so the count
    // stops at 5.
    while (ExitProc != nullptr && calls < 5) {
        ExitHandler handler = ExitProc;
        ExitProc = nullptr;
        handler();
        ++calls;
    }
    EXPECT_EQ(calls, 1);
    ExitProc = before;
}

namespace {

std::vector<std::string> Items(int count, int width) {
    std::vector<std::string> items;
    for (int i = 1; i <= count; ++i) {
        std::string s = "Item " + std::to_string(i);
        // Item 1 alone is padded with dots to the full width and so sets the column width; the
        // others keep their length.
        s.resize(i == 1 ? width : s.size(), '.');
        items.push_back(s);
    }
    return items;
}

}  // namespace

TEST_F(TextScreen, ListOf17ItemsGeometry) {
    TypeKeys("Enter");
    ScreenAtFirstRead capture;
    EXPECT_EQ(ChooseFromList("─ VGA-Chip ─"_cp437, 39, 0, 3, Items(17, 20)), 3);
    EXPECT_EQ(capture.Char(28, 3), 0xC9);
    EXPECT_EQ(capture.Char(52, 23), 0xBC);
    EXPECT_EQ(capture.Row(5, 30, 49), Items(17, 20)[0]);
    // Item i stands on row 4 + i, below the frame and a blank row: item 17 on row 21, the
    // highlighted item 3 on row 7.
    EXPECT_EQ(capture.Row(21, 30, 36), "Item 17");
    // The title has 12 characters and starts at 28 + (24 - 12) / 2 + 1 = 35.
    EXPECT_EQ(capture.Row(3, 35, 46), "─ VGA-Chip ─"_cp437);
    // the highlighted item blue on light grey, the others light grey on blue
    EXPECT_EQ(capture.Attr(30, 7), 0x71);
    EXPECT_EQ(capture.Attr(30, 6), 0x17);
}

TEST_F(TextScreen, ListOf25ItemsInTwoColumns) {
    TypeKeys("Enter");
    ScreenAtFirstRead capture;
    std::vector<std::string> items;
    for (int i = 1; i <= 25; ++i) items.push_back("M" + std::to_string(100 + i));
    EXPECT_EQ(ChooseFromList("Modi", 79, 0, 1, items), 1);
    // 25 items: 13 rows per column, the second column maxLen + 2 to the right
    int top = 13 - 6 - 2 + 2, left = 40 - 5 - 2 + 2;  // window (33, 5)-(47, 21): items from (35, 7)
    EXPECT_EQ(capture.Row(top, left, left + 3), "M101");
    EXPECT_EQ(capture.Row(top + 12, left, left + 3), "M113");
    EXPECT_EQ(capture.Row(top, left + 6, left + 9), "M114");
    // The first column takes 13 items and the second the remaining 12, so M125 ends one row above
    // M113.
    EXPECT_EQ(capture.Row(top + 11, left + 6, left + 9), "M125");
}

TEST_F(TextScreen, ListKeysWrapAndIgnoreOthers) {
    struct Case {
        const char* keys;
        uint8_t initial;
        uint8_t result;
    };
    // In a single column Left and Right step like Up and Down, wrapping between 1 and 17. Esc does
    // not leave the list: the last case returns its initial item on Enter.
    const Case cases[] = {
        {"Up Enter", 1, 17},          {"Down Enter", 17, 1}, {"Left Enter", 1, 17},
        {"Right Enter", 5, 6},        {"End Enter", 2, 17},  {"Home Enter", 9, 1},
        {"\"x\" F1 Esc Enter", 4, 4},
    };
    for (const Case& c : cases) {
        TypeKeys(c.keys);
        EXPECT_EQ(ChooseFromList("Titel", 39, 0, c.initial, Items(17, 20)), c.result) << c.keys;
    }
}

TEST_F(TextScreen, MonochromeListInvertsTheForeground) {
    Registers r;
    r.ax = 0x0007;  // the monochrome text mode: screen memory at B000h
    Interrupt(0x10, r);
    // The mode change moves the screen to other memory, so window, attribute and contents are set
    // up again before the snapshot.
    ConsoleWindow(1, 1, 80, 25);
    TextAttr = 0x07;
    ClrScr();
    std::vector<uint16_t> before = Snapshot();
    TypeKeys("Down Enter");
    // The copy is taken before Down acts, so it shows item 3 highlighted although the call returns
    // 4.
    ScreenAtFirstRead capture;
    EXPECT_EQ(ChooseFromList("─ VGA-Chip ─"_cp437, 39, 0, 3, Items(17, 20)), 4);
    EXPECT_EQ(Snapshot(), before);
    ASSERT_FALSE(capture.cells.empty());
    EXPECT_EQ(capture.Char(28, 3), 0xC9);
    EXPECT_EQ(capture.Char(52, 23), 0xBC);
    EXPECT_EQ(capture.Row(7, 30, 35), "Item 3");
    // the highlighted item in the window's attribute, the others with the foreground inverted
    EXPECT_EQ(capture.Attr(30, 7), 0x1F);
    // Inverting the low four bits turns 0x1F into 0x10, black on blue.
    EXPECT_EQ(capture.Attr(30, 6), 0x10);
    EXPECT_EQ(capture.Attr(30, 21), 0x10);
    // Item 8 on this row ends at column 35, so column 40 lies outside its text and keeps the
    // window's attribute.
    EXPECT_EQ(capture.Attr(40, 12), 0x1F);  // the window's own cells
}

TEST_F(TextScreen, MessageBoxTextIsCutToTheScreen) {
    // at most 75 characters, 68 with the question: the box stays on the screen
    struct Case {
        char answer;
        const char* keys;
        int right;
    };
    for (Case c : {Case{' ', "Space", 79}, Case{'J', "Enter", 79}}) {
        std::vector<uint16_t> before = Snapshot();
        TypeKeys(c.keys);
        ScreenAtFirstRead capture;
        EXPECT_TRUE(MessageBox(std::string(90, 'x'), c.answer));
        EXPECT_EQ(Snapshot(), before);
        ASSERT_FALSE(capture.cells.empty());
        EXPECT_EQ(capture.Char(1, 11), 0xC9) << c.answer;
        // 75 characters plus four make 79 columns, from 1 to 79. With the question, 68 + 7 gives
        // the same 75.
        EXPECT_EQ(capture.Char(c.right, 13), 0xBC) << c.answer;
        EXPECT_EQ(capture.Row(12, 3, 77),
                  c.answer == ' ' ? std::string(75, 'x') : std::string(68, 'x') + " (j/n)?");
    }
}
