// Scene text fast paths against their general forms: keywords in the block,
// a corner's numbers read with the next keyword, and the line scan.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "scene/scene_text.h"
#include "scene/scene_text_buffer.h"
#include "scene_test_io.h"

namespace {

// What one keyword read leaves: its code, its text and the reading position.
struct KeywordRead {
    uint32_t code;
    std::string text;
    uint64_t offset;
    friend bool operator==(const KeywordRead&, const KeywordRead&) = default;
};

// Keywords read one after the other until the text ends (at most 64).
std::vector<KeywordRead> ReadKeywords(std::string_view text, uint32_t (*next)()) {
    OpenSceneMemory(text);
    std::vector<KeywordRead> reads;
    for (int i = 0; i < 64; ++i) {
        const uint32_t code = next();
        reads.push_back({code, std::string(SceneKeyword()), SceneTextOffset()});
        if (code == 0) break;
    }
    return reads;
}

// Texts near every case of a keyword: line ends of each kind before and
// behind it, one character, blanks, remarks, mixed case, the end of the text.
const std::vector<std::string> keywordTexts = {
    "ls 1 2 3\r\n",
    "\r\nls 1 2 3\r\n",
    "\nls 1 2 3\n",
    "\rls 1 2 3\r",
    "\r\n\r\nls 1 2 3\r\n",
    "\n\rls\n\r",
    "rm x\r\nka\r\n",
    "rm\r\nrm\nrmka 1\r\n",
    "l\r\nka 1 2 3\r\n",
    "LS 1 2 3\r\n",
    "Pe\r\npE\r\nPE\r\n",
    " a 1 2 3\r\n",
    "  \r\n  \r\n",
    "\t\t1 2 3\r\n",
    "pe",
    "pe\r",
    "p",
    "\r\n",
    "",
    "ab\rcd\ref\r\ngh\n",
    "ka\r\n\x1atm\r\n",
    "ls\x1a\r\n",
    "r\r\nm\r\n",
    "rM 1 2 3\r\nRm\r\n",
};

// Keywords read through the fast case and round by round, from every
// position of each text (so the block end falls everywhere).
TEST(NextKeywordFast, ReadsAsRoundByRoundOnATableOfTexts) {
    for (const std::string& text : keywordTexts)
        for (std::size_t from = 0; from <= text.size(); ++from) {
            const std::string_view part = std::string_view(text).substr(from);
            EXPECT_EQ(ReadKeywords(part, NextKeyword), ReadKeywords(part, NextKeywordByRounds))
                << testing::PrintToString(std::string(part));
        }
}

// Random texts of the characters keywords and their lines are made of.
std::string RandomText(std::mt19937& random, std::size_t length) {
    static const char alphabet[] = "pelsurmkaPELRM 123-+$\t\r\n\r\n\x1a";
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[pick(random)];
    return text;
}

TEST(NextKeywordFast, ReadsAsRoundByRoundOnRandomTexts) {
    std::mt19937 random(1601);
    std::uniform_int_distribution<std::size_t> length(0, 40);
    for (int n = 0; n < 3000; ++n) {
        const std::string text = RandomText(random, length(random));
        EXPECT_EQ(ReadKeywords(text, NextKeyword), ReadKeywords(text, NextKeywordByRounds))
            << testing::PrintToString(text);
    }
}

// What a corner's read leaves: the result, the numbers, the refused run or
// the keyword, and the reading position.
struct CornerRead {
    bool read;
    std::vector<int16_t> values;
    std::string refused;
    uint32_t code;
    std::string keyword;
    uint64_t offset;
    friend bool operator==(const CornerRead&, const CornerRead&) = default;
};

CornerRead ReadCorner(std::string_view text, bool together) {
    OpenSceneMemory(text);
    int16_t values[3] = {-1, -1, -1};
    CornerRead result{};
    if (together) {
        result.read = ReadSceneIntegersThenKeyword(values, 3, result.code);
    } else {
        result.read = ReadSceneIntegers(values, 3);
        if (result.read) result.code = NextKeywordByRounds();
    }
    result.values.assign(values, values + 3);
    if (result.read)
        result.keyword = SceneKeyword();
    else
        result.refused = SceneBadNumber();
    result.offset = SceneTextOffset();
    return result;
}

// Corner lines at the limits: signs, leading zeros, hex, 16-bit wrap,
// refused runs, blanks and line ends between and behind the numbers, line
// ends of each kind, keywords in mixed case, remarks, truncated lines.
const std::vector<std::string> cornerTexts = {
    " 1 2 3\r\nls 4 5 6\r\n",
    " -1 +2 -0\r\npe\r\n",
    " 0007 -0000 +00\r\nlu 1 2 3\r\n",
    " 32767 -32768 32768\r\npe\r\n",
    " 65535 65536 -65536\r\npe\r\n",
    " 70000 -32769 9999999\r\npe\r\n",
    " 99999999 1 2\r\npe\r\n",
    " $7fff -$10 +$FFFF\r\npe\r\n",
    " 1\t2\t\t3\r\nls\r\n",
    " 1 2 3 \r\nls\r\n",
    " 1 2 3x\r\nls\r\n",
    " 1 2 x\r\nls\r\n",
    " 1 2 1.5\r\nls\r\n",
    " 1 - 3\r\nls\r\n",
    " 1\r\n2 3\r\nls\r\n",
    " 1 2 3\nls 4 5 6\n",
    " 1 2 3\rls 4 5 6\r",
    " 1 2 3\n\rls\n\r",
    " 1 2 3\r\n\r\npe\r\n",
    " 1 2 3\r\nrm pe\r\npe\r\n",
    " 1 2 3\r\nLs\r\nPE\r\n",
    " 1 2 3\r\nl\r\n",
    " 1 2 3\r\npe",
    " 1 2 3\r\np",
    " 1 2 3\r\n",
    " 1 2 3",
    " 1 2",
    " 1 2 3\r\n\x1apexx",
    " 1 2 3\x01\r\npe\r\n",
    "\r\n 1 2 3\r\npe\r\n",
};

TEST(ReadSceneIntegersThenKeyword, ReadsAsNumbersThenKeywordOnATableOfTexts) {
    for (const std::string& text : cornerTexts)
        for (std::size_t from = 0; from <= text.size(); ++from) {
            const std::string_view part = std::string_view(text).substr(from);
            EXPECT_EQ(ReadCorner(part, true), ReadCorner(part, false))
                << testing::PrintToString(std::string(part));
        }
}

// Random corner lines: numbers of 0 to 9 characters from digits, signs and
// "$", blanks, line ends, keywords and an occasional stray character.
std::string RandomCornerText(std::mt19937& random) {
    static const char numberChars[] = "0123456789012345678901234567890123456789-+$aF";
    static const char* const between[] = {" ", " ", " ", "\t", "  ", "\r\n", "x"};
    static const char* const lineEnds[] = {"\r\n", "\r\n", "\n", "\r", "\r\n\r\n", " \r\n", ""};
    static const char* const keywords[] = {"ls", "pe", "lu", "Ls", "rm", "l", "", "pa 1"};
    std::uniform_int_distribution<int> digits(0, 9), pick(0, 6), keyword(0, 7);
    std::uniform_int_distribution<std::size_t> numberChar(0, sizeof numberChars - 2);
    std::string text;
    for (int n = 0; n < 3; ++n) {
        text += n == 0 ? " " : between[pick(random)];
        for (int d = digits(random); d > 0; --d) text += numberChars[numberChar(random)];
    }
    text += lineEnds[pick(random)];
    text += keywords[keyword(random)];
    text += lineEnds[pick(random)];
    return text;
}

TEST(ReadSceneIntegersThenKeyword, ReadsAsNumbersThenKeywordOnRandomTexts) {
    std::mt19937 random(1602);
    for (int n = 0; n < 20000; ++n) {
        const std::string text = RandomCornerText(random);
        EXPECT_EQ(ReadCorner(text, true), ReadCorner(text, false)) << testing::PrintToString(text);
    }
}

// The line counts by their definition: each line as ReadSceneLine gives it
// (its first 255 characters), a remark when it starts with "rm", else
// counted by the first of "pa", "ka", "ba" it contains.
struct LineScan {
    SceneLineCounts counts;
    std::vector<std::string> remarks;
    bool operator==(const LineScan& other) const {
        return counts.polygon == other.counts.polygon && counts.body == other.counts.body &&
               counts.sphere == other.counts.sphere && remarks == other.remarks;
    }
};

LineScan ScanByLines() {
    LineScan scan;
    std::string_view line;
    while (ReadSceneLine(line)) {
        if (line.size() >= 2 && line[0] == 'r' && line[1] == 'm') {
            scan.remarks.emplace_back(line);
            continue;
        }
        bool pa = false, ka = false, ba = false;
        for (std::size_t i = 1; i < line.size(); ++i)
            if (line[i] == 'a') {
                pa = pa || line[i - 1] == 'p';
                ka = ka || line[i - 1] == 'k';
                ba = ba || line[i - 1] == 'b';
            }
        if (pa)
            ++scan.counts.polygon;
        else if (ka)
            ++scan.counts.body;
        else if (ba)
            ++scan.counts.sphere;
    }
    return scan;
}

std::vector<std::string> scannedRemarks;

LineScan ScanWhole() {
    LineScan scan;
    scannedRemarks.clear();
    ScanSceneLines([](std::string_view line) { scannedRemarks.emplace_back(line); }, scan.counts);
    scan.remarks = scannedRemarks;
    return scan;
}

LineScan ScanMemory(std::string_view text, LineScan (*scan)()) {
    OpenSceneMemory(text);
    return scan();
}

// Lines where the pairs, remarks and line ends meet: pairs at the line start,
// end and the 255-character cut, remarks with pairs, "rm" not at the start,
// an 'm' or 'a' right behind a line end, empty lines and lines of one byte.
TEST(ScanSceneLinesFast, CountsAsLineByLineOnATableOfTexts) {
    const std::string texts[] = {
        "pa 1 2 3\r\nls 1 2 3\r\npe\r\n",
        "ka\r\nba 1 1 1\r\nke\r\n",
        "rm pa\r\npa\r\nrm ka ba\nka",
        "xrm pa\r\nrmpa\r\n rm ba\r\n",
        "mpa\r\nm\r\na\r\np\na\rk\r\na",
        "pa\rka\nba\r\n\r\n\n\rpa",
        "ba ka pa\r\nka ba\r\nb a\r\n",
        "aaaa\r\nmmmm\r\nrmrm\r\nrm\r\nr\r\nm",
        std::string(253, 'x') + "pa\r\n" + std::string(254, 'x') + "pa\r\n",
        std::string(254, 'x') + "ka pa\r\nrm " + std::string(300, 'a') + "\r\nba",
        "rm a\r\n\x1apa\r\n",
        "pa\x1a",
        "rm",
        "",
    };
    for (const std::string& text : texts)
        for (std::size_t from = 0; from <= text.size(); ++from) {
            const std::string_view part = std::string_view(text).substr(from);
            EXPECT_EQ(ScanMemory(part, ScanWhole), ScanMemory(part, ScanByLines))
                << testing::PrintToString(std::string(part));
        }
}

std::string RandomLines(std::mt19937& random, std::size_t length) {
    static const char alphabet[] = "parmkb a1\r\n";
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[pick(random)];
    return text;
}

TEST(ScanSceneLinesFast, CountsAsLineByLineOnRandomTexts) {
    std::mt19937 random(1603);
    std::uniform_int_distribution<std::size_t> length(0, 60);
    for (int n = 0; n < 5000; ++n) {
        const std::string text = RandomLines(random, length(random));
        EXPECT_EQ(ScanMemory(text, ScanWhole), ScanMemory(text, ScanByLines))
            << testing::PrintToString(text);
    }
}

// A random file of several 64 KiB blocks, with long lines among short ones:
// lines and remarks cut by the block edges count as the text read line by line.
TEST(ScanSceneLinesFast, CountsAFileOfSeveralBlocksAsLineByLine) {
    std::mt19937 random(1604);
    std::uniform_int_distribution<int> kind(0, 9);
    std::string content;
    while (content.size() < 4 * 65536) {
        const int k = kind(random);
        if (k == 0)
            content += "rm " + RandomLines(random, 400) + "\r\n";
        else if (k == 1)
            content += std::string(1000, 'x') + "\r";
        else
            content += RandomLines(random, 30);
    }
    const LineScan expected = ScanMemory(content, ScanByLines);
    TempDir dir;
    const std::string path = dir.Write("random.3dd", content);
    DosFile file;
    ASSERT_EQ(DosOpen(path, DosAccess::Read, file), 0);
    OpenSceneFile(file);
    EXPECT_EQ(ScanWhole(), expected);
    ASSERT_TRUE(RewindSceneText());
    EXPECT_EQ(ScanByLines(), expected);
    CloseSceneText();
    DosClose(file);
}

}  // namespace
