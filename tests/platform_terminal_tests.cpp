// The terminal display's halves without a terminal: key sequences in, escape sequences out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/terminal_text.h"

namespace {

// Feeds raw terminal bytes to DecodeTerminalInput and character-and-attribute images to
// DrawTextScreen, and compares the results with literal words and escape sequences. For input,
// Words reduces the decoded keys to 16-bit values that a table can hold. For output, a Cells image
// goes through Draw together with a TerminalScreen, which carries what the terminal already shows
// from one call to the next. The order of the Draw calls within a test therefore decides what each
// of them returns.
std::vector<uint16_t> Words(const std::vector<TerminalKey>& keys) {
    std::vector<uint16_t> words;
    for (const TerminalKey& k : keys)
        words.push_back(k.isBreak ? 0xFFFF : k.word);  // FFFFh: Ctrl-Break
    return words;
}

// All of `bytes`, nothing more to come.
std::vector<uint16_t> Decode(const std::string& bytes, uint8_t erase = 0x7F) {
    std::vector<TerminalKey> keys;
    // With `true` for complete input nothing may be held back, so even a lone Esc at the end has
    // to be used up.
    EXPECT_EQ(DecodeTerminalInput(bytes, true, erase, keys), bytes.size());
    return Words(keys);
}

// An 80 × 25 screen of blanks in `attribute`.
struct Cells {
    // Row by row, two bytes a cell: the character at the even offset, its attribute after it.
    uint8_t bytes[TextRows * TextColumns * 2];
    explicit Cells(uint8_t attribute = 0x07) {
        for (int i = 0; i < TextRows * TextColumns; ++i) {
            bytes[2 * i] = ' ';
            bytes[2 * i + 1] = attribute;
        }
    }
    void Put(int row, int column, uint8_t character, uint8_t attribute) {
        // Row 4, column 9 is cell 4 * 80 + 9 = 329, so its bytes are 658 and 659.
        bytes[(row * TextColumns + column) * 2] = character;
        bytes[(row * TextColumns + column) * 2 + 1] = attribute;
    }
};

// `shown` is updated by the call: pass the same object again to get only the differences, a fresh
// one to get the whole picture.
std::string Draw(const Cells& cells, TerminalScreen& shown, TextCursor cursor = {},
                 bool blinkMode = true) {
    std::string out;
    DrawTextScreen(cells.bytes, blinkMode, cursor, shown, out);
    return out;
}

}  // namespace

TEST(DecodeTerminalInput, KeysBecomePcKeystrokes) {
    struct Case {
        const char* bytes;
        // High byte the scan code, low byte the character: `a` is 1E61h. Keys without a character,
        // such as the cursor keys, have 0 in the low byte.
        std::vector<uint16_t> words;
    };
    const Case cases[] = {
        {"\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
        {"\x1bOA\x1bOB\x1bOC\x1bOD", {0x4800, 0x5000, 0x4D00, 0x4B00}},  // application cursor keys
        {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
         {0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4F00}},
        {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {0x4900, 0x5100, 0x5200, 0x5300}},
        {"\x1bOP\x1b[15~\x1b[21~\x1b[24~\x1b[[A", {0x3B00, 0x3F00, 0x4400, 0x8600, 0x3B00}},
        {"\x1b[1;5A\x1b[1;5D\x1b[5;5~\x1b[1;2P\x1b[1;3Q", {0x8D00, 0x7300, 0x8400, 0x5400, 0x6900}},
        {"\r\t\x7f\x1b", {0x1C0D, 0x0F09, 0x0E08, 0x011B}},
        {"\x01\x1a\x08\x0a", {0x1E01, 0x2C1A, 0x2308, 0x240A}},  // Ctrl+A, Ctrl+Z, Ctrl+H, Ctrl+J
        {"\x03", {0xFFFF}},
        {"aZ 9", {0x1E61, 0x2C5A, 0x3920, 0x0A39}},
        {"\xc3\xa4\xc3\x9f\xe2\x95\x94",
         {0x2884, 0x0CE1, 0x00C9}},                   // ä, ß at their German keys; ╔ has no key
        {"\xe2\x82\xac\xf0\x9f\x98\x80x", {0x2D78}},  // € and 😀 are not in code page 437
        {"\x1bx\x1b\x1b[A", {0x2D00, 0x011B, 0x4800}},  // Alt+x; Esc before a cursor key
        {"\x1b[200~\x1b[I\x1b[?1;2c", {}},              // sequences that are no keys
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.bytes), c.words) << testing::PrintToString(std::string(c.bytes));
}

TEST(DecodeTerminalInput, CutOffSequencesWaitUnlessComplete) {
    struct Case {
        const char* bytes;
        // Bytes the decoder reports as used; the caller keeps the rest and offers it again with
        // what follows. Of `a`, Esc, `[` only the `a` is used, giving 1.
        size_t used;  // when more may come
        // The second list is for the same bytes when nothing follows: an unfinished sequence falls
        // apart into Esc and its single characters, while an unfinished UTF-8 character yields no
        // key at all.
        std::vector<uint16_t> words, completeWords;
    };
    const Case cases[] = {
        {"\x1b", 0, {}, {0x011B}},
        {"a\x1b[", 1, {0x1E61}, {0x1E61, 0x011B, 0x1A5B}},
        {"\x1b[1;5", 0, {}, {0x011B, 0x1A5B, 0x0231, 0x273B, 0x0635}},
        {"\x1bO", 0, {}, {0x011B, 0x184F}},
        {"\xc3", 0, {}, {}},
        {"b\xe2\x95", 1, {0x3062}, {0x3062}},
    };
    for (const Case& c : cases) {
        const std::string bytes = c.bytes;
        std::vector<TerminalKey> keys;
        EXPECT_EQ(DecodeTerminalInput(bytes, false, 0x7F, keys), c.used)
            << testing::PrintToString(bytes);
        EXPECT_EQ(Words(keys), c.words) << testing::PrintToString(bytes);
        // Starts over from the first byte, so the words decoded above appear here once more.
        EXPECT_EQ(Decode(bytes), c.completeWords) << testing::PrintToString(bytes);
    }
}

TEST(DecodeTerminalInput, MouseReportsInTheSgrForm) {
    struct Case {
        const char* bytes;
        // In the order code, released, column, row. Column and row stay as sent, counted from 1; a
        // final `m` instead of `M` means released.
        std::vector<TerminalMouse> reports;
        std::vector<uint16_t> words;  // keys among them
    };
    const Case cases[] = {
        {"\x1b[<0;12;5M\x1b[<32;13;5M\x1b[<0;13;5m",
         {{0, false, 12, 5}, {32, false, 13, 5}, {0, true, 13, 5}},
         {}},
        {"\x1b[<2;1;1Ma\x1b[<65;80;25M", {{2, false, 1, 1}, {65, false, 80, 25}}, {0x1E61}},
        {"\x1b[<0;12M\x1b[<1;2;3;4Mb", {}, {0x3062}},  // too few or too many numbers: dropped
    };
    for (const Case& c : cases) {
        std::vector<TerminalKey> keys;
        const std::string bytes = c.bytes;
        // More may come here, yet all bytes are used: a finished report never waits, and a
        // malformed one is swallowed whole instead of turning into keys.
        EXPECT_EQ(DecodeTerminalInput(bytes, false, 0x7F, keys), bytes.size());
        std::vector<uint16_t> words;
        size_t report = 0;
        for (const TerminalKey& k : keys) {
            if (!k.isMouse) {
                words.push_back(k.word);
                continue;
            }
            // Has to be an ASSERT: with a surplus report the index below would run past the table.
            ASSERT_LT(report, c.reports.size()) << testing::PrintToString(bytes);
            const TerminalMouse& want = c.reports[report++];
            EXPECT_EQ(k.mouse.code, want.code);
            EXPECT_EQ(k.mouse.released, want.released);
            EXPECT_EQ(k.mouse.column, want.column);
            EXPECT_EQ(k.mouse.row, want.row);
        }
        // The loop catches surplus reports only; this catches missing ones.
        EXPECT_EQ(report, c.reports.size()) << testing::PrintToString(bytes);
        EXPECT_EQ(words, c.words) << testing::PrintToString(bytes);
    }
    // cut off: waits for the rest
    std::vector<TerminalKey> keys;
    EXPECT_EQ(DecodeTerminalInput("\x1b[<0;12;", false, 0x7F, keys), 0u);
}

TEST(DecodeTerminalInput, EraseByteDecidesWhatBackspaceIs) {
    // 7Fh is Backspace under both settings. 08h is Backspace only when it is the erase byte,
    // otherwise Ctrl+H.
    EXPECT_EQ(Decode("\x08\x7f", 0x08), (std::vector<uint16_t>{0x0E08, 0x0E08}));
    EXPECT_EQ(Decode("\x08\x7f", 0x7F), (std::vector<uint16_t>{0x2308, 0x0E08}));
}

TEST(DrawTextScreen, FirstPictureDrawsEveryCellInItsColours) {
    // The attribute's low four bits are the foreground, the bits above them the background. 1Fh is
    // 15 on 1, which gives 97 and 44: the PC counts blue as 1 and red as 4, the escape codes the
    // other way round.
    Cells cells(0x1F);
    cells.Put(0, 0, 0xC9, 0x1F);   // ╔ white on blue
    cells.Put(0, 1, 0x84, 0x71);   // ä blue on light grey
    cells.Put(24, 79, 'z', 0x4E);  // yellow on red, the last cell
    TerminalScreen shown;
    const std::string out = Draw(cells, shown);
    // rfind with position 0 matches only at the start: reset and clear come before any cell.
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
    EXPECT_NE(out.find("\x1b[1;1H\x1b[0;97;44m\xe2\x95\x94\x1b[0;34;47m\xc3\xa4\x1b[0;97;44m "),
              std::string::npos);
    EXPECT_NE(out.find("\x1b[0;93;41mz"), std::string::npos);
    // one cursor move per row, none within a row
    size_t moves = 0;
    // Counting the letter works because no cell holds an `H`, so each one ends a cursor move.
    for (size_t at = out.find("H"); at != std::string::npos; at = out.find("H", at + 1)) ++moves;
    EXPECT_EQ(moves, 25u);
    EXPECT_TRUE(shown.valid);
}

TEST(DrawTextScreen, LaterPicturesDrawOnlyChangedCells) {
    Cells cells;
    TerminalScreen shown;
    Draw(cells, shown);
    EXPECT_EQ(Draw(cells, shown), "");
    cells.Put(4, 9, 'A', 0x07);
    cells.Put(4, 10, 'B', 0x0C);
    cells.Put(20, 0, 0x01, 0x07);  // ☺
    // `A` needs no colours, since 07h is still set from the first picture, and `B` no move, since
    // it follows `A` directly. Moves count from 1, so row 4, column 9 becomes 5;10.
    EXPECT_EQ(Draw(cells, shown), "\x1b[5;10HA\x1b[0;91;40mB\x1b[21;1H\x1b[0;37;40m\xe2\x98\xba");
    EXPECT_EQ(Draw(cells, shown), "");
    shown.valid = false;  // as after a resize: everything again
    // 2000 cells take at least one byte each, and the escape sequences come on top.
    EXPECT_GT(Draw(cells, shown).size(), 2000u);
}

TEST(DrawTextScreen, CursorShownWhereTheScreenHasIt) {
    Cells cells;
    TerminalScreen shown;
    const std::string first = Draw(cells, shown, {true, 2, 5});
    // Both sequences are six characters long, hence 12. The cursor's row and column count from 0,
    // the terminal's from 1.
    EXPECT_EQ(first.substr(first.size() - 12), "\x1b[3;6H\x1b[?25h");
    EXPECT_EQ(Draw(cells, shown, {true, 2, 5}), "");
    // A cursor that only moves costs one move, without being hidden and shown again.
    EXPECT_EQ(Draw(cells, shown, {true, 2, 6}), "\x1b[3;7H");
    EXPECT_EQ(Draw(cells, shown, {false, 2, 6}), "\x1b[?25l");
    // a changed cell while the cursor is on: hidden while drawing, then back in place
    Draw(cells, shown, {true, 0, 0});
    cells.Put(10, 10, 'x', 0x07);
    EXPECT_EQ(Draw(cells, shown, {true, 0, 0}), "\x1b[?25l\x1b[11;11Hx\x1b[1;1H\x1b[?25h");
}

TEST(DrawTextScreen, SmallTerminalGetsOnlyTheCellsThatFit) {
    Cells cells;
    // Column 59 is the last of 60 and must appear; column 60 and row 20 are the first ones
    // outside.
    cells.Put(0, 59, 'r', 0x07);
    cells.Put(0, 60, 'X', 0x07);
    cells.Put(20, 0, 'Y', 0x07);
    TerminalScreen shown;
    shown.rows = 20;
    shown.columns = 60;
    const std::string out = Draw(cells, shown, {true, 22, 3});
    EXPECT_NE(out.find('r'), std::string::npos);
    // Searching for single letters is enough, as the escape sequences contain none of these three.
    EXPECT_EQ(out.find('X'), std::string::npos);
    EXPECT_EQ(out.find('Y'), std::string::npos);
    EXPECT_EQ(out.find("\x1b[21;"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[?25h"), std::string::npos);  // the cursor lies outside
}

TEST(DrawTextScreen, BlinkBitBlinksOrBrightensTheBackground) {
    Cells cells(0x9E);  // yellow on blue, bit 7 set
    TerminalScreen shown;
    // 9Eh is 1001 1110 in binary: foreground 14 gives 93. With blinking the background is 1,
    // giving 44 plus 5 for blink; without it the background is 9, giving 104.
    EXPECT_NE(Draw(cells, shown, {}, true).find("\x1b[0;93;44;5m"), std::string::npos);
    // another meaning of bit 7: every cell again, bright blue background
    const std::string bright = Draw(cells, shown, {}, false);
    EXPECT_EQ(bright.rfind("\x1b[0m\x1b[2J", 0), 0u);
    EXPECT_NE(bright.find("\x1b[0;93;104m"), std::string::npos);
}
