// graphics_fonts_tests.cpp -- the built-in glyph tables: fixed rows, coverage, box-line joins.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/font_table.h"
#include "platform/dos/cp437.h"
#include "support/run_program.h"

namespace {

// Checks the built-in bitmap fonts and the program that generates them. Most checks walk FontTable
// and read glyphs through FontGlyphRow, the remaining ones look at the raw byte arrays. The small
// helpers build on one another: single pixels give ink counts and edge strings, and these decide
// whether box lines reach an edge and meet there. The last tests start fontgen as a separate
// process, with damaged input and with the installed X11 fonts, and judge it by its output, exit
// code and files.
bool Pixel(const BuiltInFont& f, uint8_t code, int x, int y) {
    // Column 0 sits in the highest bit of the cell: with a leftBitMask of 0x80, x = 3 tests 0x10.
    // An x at or past charWidth shifts the mask to zero and reads as blank.
    return (FontGlyphRow(f, code, y) & (f.leftBitMask >> x)) != 0;
}

int InkCount(const BuiltInFont& f, uint8_t code) {
    int n = 0;
    for (int y = 0; y < f.charHeight; ++y)
        for (int x = 0; x < f.charWidth; ++x) n += Pixel(f, code, x, y);
    return n;
}

// Ink of one edge of a cell as a string of '#' and '.', for comparing joins.
enum class Edge { Top, Bottom, Left, Right };
// Gives '#' for ink and '.' for none, top to bottom for the side edges and left to right for the
// others. Two results can be compared only when they come from cells of the same size and edges of
// the same direction.
std::string EdgeInk(const BuiltInFont& f, uint8_t code, Edge e) {
    std::string s;
    const bool vertical = e == Edge::Left || e == Edge::Right;
    const int n = vertical ? f.charHeight : f.charWidth;
    for (int i = 0; i < n; ++i) {
        // One coordinate stays on the edge while i runs along the other: the right edge of a
        // 10-pixel cell has x = 9 and y = i.
        const int x = e == Edge::Left ? 0 : e == Edge::Right ? f.charWidth - 1 : i;
        const int y = e == Edge::Top ? 0 : e == Edge::Bottom ? f.charHeight - 1 : i;
        s += Pixel(f, code, x, y) ? '#' : '.';
    }
    return s;
}

// A single inked pixel on the edge is enough; where on the edge it lies is not looked at.
bool Reaches(const BuiltInFont& f, uint8_t code, Edge e) {
    return EdgeInk(f, code, e).find('#') != std::string::npos;
}

// Takes the first byte alone, so the argument must hold at least one character, already converted
// to code page 437.
uint8_t Byte(std::string_view cp437) {
    return static_cast<uint8_t>(cp437[0]);
}

}  // namespace

TEST(FontTable, SizesAndMetricsMatchTheFormats) {
    // The sum is 2048 + 2048 + 3584 + 4096 + 10240 bytes, for 256 glyphs in each of the five
    // fonts.
    EXPECT_EQ(sizeof FontGlyphs10 + sizeof FontGlyphs0 + sizeof FontGlyphs8 + sizeof FontGlyphs9 +
                  sizeof FontGlyphs12,
              22016u);
    // Arrays compare by address here, so both names must stand for the same storage; a second
    // table with equal bytes would fail.
    EXPECT_EQ(FontGlyphs9, TextFont8x16);
    for (const auto& f : FontTable) {
        // Rows are padded to whole bytes: 8 pixels give 15 / 8 = 1 byte, 10 pixels give 17 / 8 =
        // 2.
        EXPECT_EQ(f.bytesPerRow, (f.charWidth + 7) / 8) << "font " << f.font;
        EXPECT_EQ(f.bytesPerGlyph, f.charHeight * f.bytesPerRow) << "font " << f.font;
        EXPECT_EQ(f.leftBitMask, 1u << (f.charWidth - 1)) << "font " << f.font;
    }
}

TEST(FontIndex, MapsFontNumbersAndFallsBackToFontZero) {
    // The right-hand number is the font expected in the chosen row, not the row's index, so the
    // table's order is free. Unknown numbers such as 3 or 65535 must lead to font 0.
    const std::map<uint16_t, uint16_t> cases = {{0, 0},   {8, 8}, {9, 9},  {10, 10},
                                                {12, 12}, {3, 0}, {11, 0}, {65535, 0}};
    for (auto [number, selected] : cases)
        EXPECT_EQ(FontTable[FontIndex(number)].font, selected) << number;
}

TEST(FontGlyphRow, LetterAOfFont10IsExact) {
    // 0x22 is 00100010, the two stems; 0x3E fills the gap between them for the bar, and the last
    // row stays empty as line spacing.
    const uint16_t rows[8] = {0x1C, 0x22, 0x22, 0x22, 0x3E, 0x22, 0x22, 0x00};
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(FontGlyphRow(FontTable[FontIndex(10)], 0x41, y), rows[y]) << y;
}

TEST(FontGlyphRow, LetterAOfFont12IsExactLittleEndianWords) {
    const uint16_t rows[20] = {0x0000, 0x0000, 0x0000, 0x0000, 0x0070, 0x00D8, 0x018C,
                               0x0306, 0x0306, 0x0306, 0x03FE, 0x0306, 0x0306, 0x0306,
                               0x0306, 0x0306, 0x0000, 0x0000, 0x0000, 0x0000};
    for (int y = 0; y < 20; ++y) {
        EXPECT_EQ(FontGlyphRow(FontTable[FontIndex(12)], 0x41, y), rows[y]) << y;
        // Reads the stored bytes past FontGlyphRow to pin their order. A glyph takes 20 rows of 2
        // bytes, so this one starts at 65 * 40 = 2600; its row 7, 0x0306, must lie as 06 at 2614
        // and 03 at 2615.
        EXPECT_EQ(FontGlyphs12[0x41 * 40 + 2 * y], rows[y] & 0xFF) << y;
        EXPECT_EQ(FontGlyphs12[0x41 * 40 + 2 * y + 1], rows[y] >> 8) << y;
    }
}

TEST(FontGlyphRow, RowsUseOnlyTheBitsOfTheCell) {
    for (const auto& f : FontTable) {
        // Doubling the left bit and subtracting one gives all bits of the cell: 0x200 becomes
        // 0x3FF, which leaves 0xFC00 as the bits that must stay clear.
        const uint16_t unused = static_cast<uint16_t>(~((f.leftBitMask << 1) - 1));
        for (int code = 0; code < 256; ++code)
            for (int y = 0; y < f.charHeight; ++y)
                ASSERT_EQ(FontGlyphRow(f, code, y) & unused, 0)
                    << "font " << f.font << " code " << code;
    }
}

TEST(FontTable, BlankCodesAreEmpty) {
    for (const auto& f : FontTable)
        for (uint8_t code : {0x00, 0x20, 0xFF})
            EXPECT_EQ(InkCount(f, code), 0) << "font " << f.font << " code " << int(code);
}

TEST(FontTable, EveryUsedCharacterHasAGlyph) {
    std::string used;
    // Codes 33 to 126 are the printable ASCII characters without the space, which has no ink.
    for (int c = 33; c < 127; ++c) used += static_cast<char>(c);
    // The suffix turns each character into one byte, so the loop below can go through the string
    // char by char. The cast back to uint8_t there keeps codes above 127 from becoming negative
    // where char is signed.
    used += "äöüÄÖÜß√°±²·►◄↑↓→←▲▼═║╔╗╚╝╠╣╦╩╬─│┌┐└┘├┤┬┴┼░▒▓█▄▀▌▐■"_cp437;
    for (const auto& f : FontTable)
        for (char c : used)
            EXPECT_GT(InkCount(f, static_cast<uint8_t>(c)), 0)
                << "font " << f.font << " code " << int(uint8_t(c));
}

// Together with BlankCodesAreEmpty this settles all 256 codes: 0, 0x20 and 0xFF are blank, the
// others must show ink.
TEST(FontTable, AllCodesButTheBlanksHaveGlyphs) {
    for (const auto& f : FontTable)
        for (int code = 1; code < 255; ++code)
            if (code != 0x20) {
                EXPECT_GT(InkCount(f, code), 0) << "font " << f.font << " code " << code;
            }
}

TEST(FontTable, GlyphsAreDistinct) {
    for (const auto& f : FontTable) {
        // Maps the raw bytes of a glyph to the first code that had them, so a duplicate is found
        // without comparing each pair.
        std::map<std::vector<uint8_t>, int> seen;
        for (int code = 33; code < 255; ++code) {
            // letters, digits, signs; the box characters (B0h..DFh) may repeat a sign such as '|'
            if (code == 0x7F || (code >= 0xB0 && code < 0xE0)) continue;
            const uint8_t* g = f.glyphs + code * f.bytesPerGlyph;
            // When the bytes are already there, emplace keeps the old entry and returns it, so
            // it->second in the message is the earlier code.
            auto [it, fresh] = seen.emplace(std::vector<uint8_t>(g, g + f.bytesPerGlyph), code);
            EXPECT_TRUE(fresh) << "font " << f.font << ": code " << code << " equals code "
                               << it->second;
        }
    }
}

// Last row with ink, or −1.
int BottomInkRow(const BuiltInFont& f, uint8_t code) {
    // Rows count downwards, so the search starts at the bottom and a greater result means a lower
    // glyph.
    for (int y = f.charHeight - 1; y >= 0; --y)
        if (FontGlyphRow(f, code, y) != 0) return y;
    // A blank glyph gets a value below every real row, so it can neither match a baseline nor pass
    // as a descender.
    return -1;
}

TEST(FontTable, LettersShareABaselineAndDescendersGoBelowIt) {
    for (const auto& f : FontTable) {
        // 'H' stands flat on the line, so its last row serves as the measure for this font; no
        // fixed row number is needed for the different heights.
        const int baseline = BottomInkRow(f, 'H');
        for (char c : "ABEHMXZaemnoxzäöüÄÖÜß0123ΓΣΩπ"_cp437)
            EXPECT_EQ(BottomInkRow(f, static_cast<uint8_t>(c)), baseline)
                << "font " << f.font << " code " << int(uint8_t(c));
        // The string_view leaves out the terminating zero, which a loop over the bare literal
        // would visit too. Code 0 is blank, gives −1 and would fail the comparison.
        for (char c : std::string_view("gjpqy"))
            EXPECT_GT(BottomInkRow(f, static_cast<uint8_t>(c)), baseline)
                << "font " << f.font << " " << c;
    }
}

// Which edges each box character reaches: top, bottom, left, right.
struct BoxCase {
    std::string_view ch;
    // The cases below fill these by position, so their order must not change.
    bool top, bottom, left, right;
};

TEST(FontTable, BoxLinesReachExactlyTheirEdges) {
    // An entry states the blank edges as well as the inked ones: '┌' has arms down and right, so
    // ink at its top or left edge is an error too.
    const BoxCase cases[] = {
        {"─"_cp437, false, false, true, true}, {"│"_cp437, true, true, false, false},
        {"┌"_cp437, false, true, false, true}, {"┐"_cp437, false, true, true, false},
        {"└"_cp437, true, false, false, true}, {"┘"_cp437, true, false, true, false},
        {"├"_cp437, true, true, false, true},  {"┤"_cp437, true, true, true, false},
        {"┬"_cp437, false, true, true, true},  {"┴"_cp437, true, false, true, true},
        {"┼"_cp437, true, true, true, true},   {"═"_cp437, false, false, true, true},
        {"║"_cp437, true, true, false, false}, {"╔"_cp437, false, true, false, true},
        {"╗"_cp437, false, true, true, false}, {"╚"_cp437, true, false, false, true},
        {"╝"_cp437, true, false, true, false}, {"╠"_cp437, true, true, false, true},
        {"╣"_cp437, true, true, true, false},  {"╦"_cp437, false, true, true, true},
        {"╩"_cp437, true, false, true, true},  {"╬"_cp437, true, true, true, true},
        {"╒"_cp437, false, true, false, true}, {"╖"_cp437, false, true, true, false},
        {"╪"_cp437, true, true, true, true},   {"╫"_cp437, true, true, true, true},
    };
    for (const auto& f : FontTable)
        for (const auto& c : cases) {
            const uint8_t b = Byte(c.ch);
            EXPECT_EQ(Reaches(f, b, Edge::Top), c.top) << "font " << f.font << " code " << int(b);
            EXPECT_EQ(Reaches(f, b, Edge::Bottom), c.bottom)
                << "font " << f.font << " code " << int(b);
            EXPECT_EQ(Reaches(f, b, Edge::Left), c.left) << "font " << f.font << " code " << int(b);
            EXPECT_EQ(Reaches(f, b, Edge::Right), c.right)
                << "font " << f.font << " code " << int(b);
        }
}

// Every character whose line leaves an edge meets the line of its neighbour there:
// the edge ink equals that of the straight line of the same kind.
TEST(FontTable, BoxLinesJoinTheirNeighbours) {
    // Characters that mix single and double lines stand in two rows: '╒' is listed under '│' for
    // its arm down and under '═' for its arm to the right.
    const struct {
        std::string_view straight;  // the reference line
        Edge a, b;                  // its two edges
        std::string_view chars;     // characters with an arm of that kind at edge a or b
    } kinds[] = {
        {"│"_cp437, Edge::Top, Edge::Bottom, "│┤╡╛┐└┴┬├┼╞╘╒╤╧╪┘┌╕"_cp437},
        {"║"_cp437, Edge::Top, Edge::Bottom, "║╢╖╣╗╝╜╚╔╩╦╠╬╟╥╨╙╓╫"_cp437},
        {"─"_cp437, Edge::Left, Edge::Right, "─┐└┴┬├┼┘┌┤╢╖╜╟╥╨╙╓╫"_cp437},
        {"═"_cp437, Edge::Left, Edge::Right, "═╡╕╣╗╝╛╚╔╩╦╠╬╞╧╤╘╒╪"_cp437},
    };
    for (const auto& f : FontTable)
        for (const auto& k : kinds) {
            const uint8_t line = Byte(k.straight);
            const std::string inkA = EdgeInk(f, line, k.a), inkB = EdgeInk(f, line, k.b);
            // The straight line must look the same at both ends, otherwise it would not even join
            // itself. After this check inkA can stand for both edges.
            ASSERT_EQ(inkA, inkB) << "font " << f.font;
            for (char ch : k.chars) {
                const uint8_t b = static_cast<uint8_t>(ch);
                // Only edges with ink are compared, since a character may have an arm on one side:
                // '┌' is held against '│' at its bottom but not at its top.
                for (Edge e : {k.a, k.b})
                    if (Reaches(f, b, e)) {
                        EXPECT_EQ(EdgeInk(f, b, e), inkA)
                            << "font " << f.font << " code " << int(b);
                    }
            }
        }
}

TEST(FontTable, BlocksAndShadesFillTheirParts) {
    for (const auto& f : FontTable) {
        const int w = f.charWidth, h = f.charHeight;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                ASSERT_TRUE(Pixel(f, Byte("█"_cp437), x, y));
                // The integer half decides where the split lies: 14 rows split at 7, so rows 7 to
                // 13 belong to the lower block and 0 to 6 to the upper one.
                ASSERT_EQ(Pixel(f, Byte("▄"_cp437), x, y), y >= h / 2) << "font " << f.font;
                ASSERT_EQ(Pixel(f, Byte("▀"_cp437), x, y), y < h / 2) << "font " << f.font;
                ASSERT_EQ(Pixel(f, Byte("▌"_cp437), x, y), x < w / 2) << "font " << f.font;
                ASSERT_EQ(Pixel(f, Byte("▐"_cp437), x, y), x >= w / 2) << "font " << f.font;
            }
        const int light = InkCount(f, Byte("░"_cp437)), medium = InkCount(f, Byte("▒"_cp437));
        const int dark = InkCount(f, Byte("▓"_cp437));
        // Multiplying instead of dividing w * h demands exact shares, with no remainder lost. An
        // 8x8 cell has 64 pixels: 16 light, 32 medium and 48 dark.
        EXPECT_EQ(light * 4, w * h) << "font " << f.font;
        EXPECT_EQ(medium * 2, w * h) << "font " << f.font;
        EXPECT_EQ(dark * 4, 3 * w * h) << "font " << f.font;
    }
}

TEST(FontTable, ArrowsAndTrianglesPointTheirWay) {
    for (const auto& f : FontTable) {
        // ink per column (byColumn) or per row of a glyph
        auto profile = [&](std::string_view ch, bool byColumn) {
            std::vector<int> ink(byColumn ? f.charWidth : f.charHeight, 0);
            for (int y = 0; y < f.charHeight; ++y)
                for (int x = 0; x < f.charWidth; ++x)
                    ink[byColumn ? x : y] += Pixel(f, Byte(ch), x, y);
            return ink;
        };
        // where the most ink is, relative to the middle: an arrow's head
        auto heaviest = [](const std::vector<int>& ink) {
            // Starts at the first line and moves on only for strictly more ink, so among equals
            // the earliest line wins.
            int at = 0;
            for (int i = 0; i < int(ink.size()); ++i)
                if (ink[i] > ink[at]) at = i;
            return 2 * at + 1 - int(ink.size());
        };
        // ink of the first inked line minus that of the last: a triangle's base against its tip
        auto baseFirst = [](const std::vector<int>& ink) {
            // Blank margins are skipped from both ends. Ink of 0, 6, 4, 2, 0 compares 6 with 2 and
            // gives 4, base first; a blank glyph gives 0 and fails either way.
            int first = 0, last = int(ink.size()) - 1;
            while (first < last && ink[first] == 0) ++first;
            while (last > first && ink[last] == 0) --last;
            return ink[first] - ink[last];
        };
        // Left and right arrows are measured by column, up and down by row, because the wide head
        // shows up only along the direction of the shaft.
        EXPECT_GT(heaviest(profile("→"_cp437, true)), 0) << "font " << f.font;
        EXPECT_LT(heaviest(profile("←"_cp437, true)), 0) << "font " << f.font;
        EXPECT_LT(heaviest(profile("↑"_cp437, false)), 0) << "font " << f.font;
        EXPECT_GT(heaviest(profile("↓"_cp437, false)), 0) << "font " << f.font;
        EXPECT_GT(baseFirst(profile("►"_cp437, true)), 0) << "font " << f.font;
        EXPECT_LT(baseFirst(profile("◄"_cp437, true)), 0) << "font " << f.font;
        EXPECT_LT(baseFirst(profile("▲"_cp437, false)), 0) << "font " << f.font;
        EXPECT_GT(baseFirst(profile("▼"_cp437, false)), 0) << "font " << f.font;
    }
}

// Runs the generator; its output followed by "rc=N" with its exit code.
std::string RunFontgen(std::vector<std::string> arguments) {
    // The program's path must come before its arguments, so it is put in at the front of the
    // caller's list.
    arguments.insert(arguments.begin(), std::string(KUBOLUX_BUILD_DIR) + "/fontgen");
    const ProgramResult run = RunProgram(arguments, {.mergeErrors = true});
    // The line feed closes the number, so a search for "rc=1\n" cannot match an exit code such as
    // 10.
    return run.out + "rc=" + std::to_string(run.exitCode) + "\n";
}

TEST(FontGenerator, MissingSourceFontsEndWithAClearMessage) {
    const std::string out = RunFontgen({"--fonts", "/nonexistent-fonts"});
    // The message has to name the package that supplies the fonts, so that the user knows what to
    // install.
    EXPECT_NE(out.find("xfonts-base"), std::string::npos) << out;
    EXPECT_NE(out.find("rc=1\n"), std::string::npos) << out;
}

TEST(FontGenerator, DamagedSourceFontsEndWithAMessageNotACrash) {
    // Builds a 32-bit number as four bytes, lowest first: 72 becomes 48 00 00 00 in hex.
    auto u32 = [](uint32_t v) {
        return std::string{char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF),
                           char(v >> 24)};
    };
    // four tables (properties, metrics, bitmaps, encodings) pointing past the end
    std::string outOfRange = "\1fcp" + u32(4);
    // A directory entry has four words: type, format, size and offset. The offset of nearly 2 GB
    // lies far outside this short file.
    for (uint32_t type : {1u, 4u, 8u, 32u})
        outOfRange += u32(type) + u32(0) + u32(64) + u32(0x7FFFFFF0);
    // tables inside the file whose counts are absurd
    std::string badCounts = "\1fcp" + u32(4);
    // Offset 72 is the first byte after the directory: 8 bytes of header and 4 entries of 16. All
    // four entries share the 12 bytes that follow.
    for (uint32_t type : {1u, 4u, 8u, 32u}) badCounts += u32(type) + u32(0) + u32(12) + u32(72);
    // The table starts with a format word, then comes a count far larger than the bytes left in
    // the file.
    badCounts += u32(0) + u32(0x7FFFFFFF) + u32(0);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {{"empty", ""},
                 {"no PCF", "hello"},
                 {"out of range", outOfRange},
                 {"bad counts", badCounts}};
    // The process id keeps test runs going on at the same time out of each other's directory.
    const std::string dir = ::testing::TempDir() + "fontgen_damaged_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    for (const auto& c : cases) {
        // The unnamed stream is closed at the end of the statement, so the bytes are in the file
        // before the generator starts. Each case overwrites the one before.
        std::ofstream(dir + "/10x20.pcf.gz", std::ios::binary) << c.bytes;
        const std::string out = RunFontgen({"--fonts", dir});
        EXPECT_NE(out.find("10x20.pcf.gz"), std::string::npos) << c.what << ": " << out;
        EXPECT_NE(out.find("rc=1\n"), std::string::npos) << c.what << ": " << out;
    }
    // The checks above do not end the test on failure, so the directory is removed in that case
    // too.
    std::filesystem::remove_all(dir);
}

TEST(FontGenerator, WritesTheTablesAndContactSheets) {
    const std::string dir = ::testing::TempDir() + "fontgen_out_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const std::string out =
        RunFontgen({"--fonts", "/usr/share/fonts/X11/misc", "--text-font", dir + "/t.cpp",
                    "--font-table", dir + "/f.cpp", "--sheet", dir});
    EXPECT_NE(out.find("rc=0\n"), std::string::npos) << out;
    std::ifstream text(dir + "/t.cpp"), table(dir + "/f.cpp");
    // The parentheses around the first argument are needed; without them the line would declare a
    // function.
    const std::string t((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    const std::string f((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
    EXPECT_NE(t.find("TextFont8x16[4096]"), std::string::npos);
    // Sizes are 256 glyphs times bytes per glyph, such as 256 * 14 = 3584. Font 9 is absent
    // because it uses TextFont8x16, looked for in the other file.
    for (const char* name :
         {"FontGlyphs10[2048]", "FontGlyphs0[2048]", "FontGlyphs8[3584]", "FontGlyphs12[10240]"})
        EXPECT_NE(f.find(name), std::string::npos) << name;
    // file_size throws for a missing file, so a sheet that was not written fails the test as well
    // as one that is nearly empty.
    for (const char* png : {"font10.png", "font0.png", "font8.png", "font9.png", "font12.png"})
        EXPECT_GT(std::filesystem::file_size(dir + "/" + png), 100u) << png;
    std::filesystem::remove_all(dir);
}
