// Scene text reading: numbers, keywords, lines, line ends, Ctrl-Z and file blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "scene/scene_text.h"
#include "scene_test_io.h"

namespace {

// Pairs a scene text with the 16-bit value ReadSceneInteger must store for it; where the number
// written is out of range, value is already the wrapped result.
struct IntegerCase {
    std::string text;
    int16_t value;
};

TEST(ReadSceneInteger, ReadsDecimalHexAndWrapsModulo65536) {
    // Out-of-range numbers wrap instead of failing: 70000 - 65536 = 4464, 32768 becomes -32768,
    // and -32769 + 65536 = 32767. A text with no run at all, empty or only blanks and line ends,
    // succeeds and gives 0. The control character \x01 is skipped like a blank.
    const IntegerCase cases[] = {
        {"12", 12},         {"-5", -5},        {"+7", 7},        {"$FF", 255},
        {"$ff", 255},       {"-$10", -16},     {"65536", 0},     {"70000", 4464},
        {"32768", -32768},  {"-32769", 32767}, {"$10000", 0},    {"007", 7},
        {" \t\r\n 42", 42}, {"", 0},           {"   \r\n  ", 0}, {"\x01 9", 9},
    };
    for (const auto& c : cases) {
        OpenSceneMemory(c.text);
        // Starts at a value no case expects, so a call that returns true without storing anything
        // fails, even where 0 is expected.
        int16_t value = 1234;
        EXPECT_TRUE(ReadSceneInteger(value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ReadSceneInteger, RefusesRunsThatAreNoInteger) {
    const std::string cases[] = {"rm", "1.5", "12a", "$", "-", "$G1", "1,2", "--1", "x"};
    for (const auto& text : cases) {
        // Blanks in front and a second number behind show that SceneBadNumber holds exactly the
        // refused run, without its surroundings.
        const std::string source = "  " + text + " 5";
        OpenSceneMemory(source);
        int16_t value = 0;
        EXPECT_FALSE(ReadSceneInteger(value)) << text;
        EXPECT_EQ(SceneBadNumber(), text);
    }
}

TEST(ReadSceneInteger, StopsRightBehindTheLastDigit) {
    // The reader must not swallow the character that ends a number. With "5\r\n" the position then
    // stands at the line end, while in "5 \r\n" the blank is still ahead, so SceneEoln is false.
    OpenSceneMemory("5\r\nka");
    int16_t value = 0;
    ASSERT_TRUE(ReadSceneInteger(value));
    EXPECT_TRUE(SceneEoln());
    OpenSceneMemory("5 \r\nka");
    ASSERT_TRUE(ReadSceneInteger(value));
    EXPECT_FALSE(SceneEoln());
    // Numbers of one item continue on the following lines.
    OpenSceneMemory("1\r\n\r\n  2\n3");
    int16_t a = 0, b = 0, c = 0;
    ASSERT_TRUE(ReadSceneInteger(a) && ReadSceneInteger(b) && ReadSceneInteger(c));
    // One comparison covers both values and order: 1 * 100 + 2 * 10 + 3 = 123.
    EXPECT_EQ(a * 100 + b * 10 + c, 123);
    EXPECT_TRUE(SceneEof());
}

// Three numbers in one call read as three calls of ReadSceneInteger do:
// common ones, signs, hex, line ends between them and the end of the text.
TEST(ReadSceneIntegers, ReadsAsOneCallPerNumber) {
    // "12 70000" and "4 2" hold only two numbers, so the third comes from the end of the text and
    // is 0 without an error. In the first of them 70000 also wraps to 4464.
    const std::string texts[] = {"1 -2 30000\r\n", "+1 $1f -$2\r\n",  "7\r\n 8\n9",
                                 "12 70000",       " 5\t6  -0\r\nls", "4 2"};
    for (const std::string& text : texts) {
        OpenSceneMemory(text);
        int16_t one[3] = {};
        for (int16_t& v : one) ASSERT_TRUE(ReadSceneInteger(v)) << text;
        // Both flags describe the one text currently open, so they are saved before the next line
        // opens it again for the second way of reading.
        const bool eoln = SceneEoln(), eof = SceneEof();
        OpenSceneMemory(text);
        int16_t three[3] = {};
        ASSERT_TRUE(ReadSceneIntegers(three, 3)) << text;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(three[i], one[i]) << text << " " << i;
        EXPECT_EQ(SceneEoln(), eoln) << text;
        EXPECT_EQ(SceneEof(), eof) << text;
    }
}

// A run that is no number stops the call; the numbers before it are stored.
TEST(ReadSceneIntegers, StopsAtTheFirstRunThatIsNoNumber) {
    OpenSceneMemory("4 x 6\r\n");
    // Only the first slot is checked for its content afterwards; this test leaves open what the
    // slots from the refused run onwards hold.
    int16_t values[3] = {0, 99, 99};
    EXPECT_FALSE(ReadSceneIntegers(values, 3));
    EXPECT_EQ(values[0], 4);
    EXPECT_EQ(SceneBadNumber(), "x");
}

// Pairs a text with the float expected from it, compared exactly and not within a tolerance.
struct RealCase {
    std::string text;
    float value;
};

TEST(ReadSceneReal, ReadsFractionsAndExponentsAsFloat) {
    // Numbers too small for a float succeed as zero, even 1e-400, which is too small for a double
    // as well. 3.4e38 lies just below the largest float, about 3.4028e38. EXPECT_EQ takes -0.0f
    // and 0.0f as equal, so the sign of a zero is not tested here.
    const RealCase cases[] = {
        {"1", 1.0f},        {"1.5", 1.5f}, {"-0.25", -0.25f},   {"+2", 2.0f},  {"1e3", 1000.0f},
        {"2.5E-1", 0.25f},  {".5", 0.5f},  {"2.", 2.0f},        {"0.1", 0.1f}, {"1e-50", 0.0f},
        {"-1e-400", -0.0f}, {"", 0.0f},    {"3.4e38", 3.4e38f},
    };
    for (const auto& c : cases) {
        OpenSceneMemory(c.text);
        float value = 99.0f;
        EXPECT_TRUE(ReadSceneReal(value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ReadSceneReal, RefusesRunsThatAreNoReal) {
    // Being too large is an error, unlike being too small: 1e50 fits a double but no float, and
    // 1e400 fits neither. The long run of zeros is still beyond a float after e-1 takes off one
    // digit. The words inf and nan are refused although C's strtod accepts them, and $ marks hex
    // for integers only.
    const std::string cases[] = {"1e",
                                 "e5",
                                 "1.2.3",
                                 "abc",
                                 "1e50",
                                 "1e400",
                                 "100000000000000000000000000000000000000000000000000e-1",
                                 "inf",
                                 "nan",
                                 "$10",
                                 "-",
                                 "."};
    for (const auto& text : cases) {
        OpenSceneMemory(text);
        float value = 0.0f;
        EXPECT_FALSE(ReadSceneReal(value)) << text;
        EXPECT_EQ(SceneBadNumber(), text);
    }
}

// Runs too long for a double still read by their magnitude: below 1 they
// are zero, above 1 too large for a float.
TEST(ReadSceneReal, LongRunsBeyondADoubleReadByTheirMagnitude) {
    // With 400 zeros behind the point the value is -1e-401, which no double can hold. The result
    // is a zero that keeps its minus sign, and only signbit can show that, since -0.0f == 0.0f.
    const std::string tiny = "-0." + std::string(400, '0') + "1";
    OpenSceneMemory(tiny);
    float value = 99.0f;
    EXPECT_TRUE(ReadSceneReal(value));
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(std::signbit(value));
    // This is 10^400 * 10^-10 = 10^390, above the range of a double. The run has 405 characters,
    // of which SceneBadNumber keeps the first 255.
    const std::string huge = "1" + std::string(400, '0') + "e-10";
    OpenSceneMemory(huge);
    EXPECT_FALSE(ReadSceneReal(value));
    EXPECT_EQ(SceneBadNumber(), huge.substr(0, 255));
    // The digits alone would overflow a double, so digits and exponent have to be weighed together
    // before the run is judged too large.
    const std::string pulledDown = "1" + std::string(400, '0') + "e-400";  // exactly 1
    OpenSceneMemory(pulledDown);
    EXPECT_TRUE(ReadSceneReal(value));
    EXPECT_EQ(value, 1.0f);
}

// Opens the text and collects the results of count calls of NextKeyword. Each keyword is copied
// into its own string before the next call replaces it. Calls at the end of the text add "".
std::vector<std::string> Keywords(const std::string& text, int count) {
    OpenSceneMemory(text);
    std::vector<std::string> found;
    for (int i = 0; i < count; ++i) {
        NextKeyword();
        found.emplace_back(SceneKeyword());
    }
    return found;
}

// The length of the list also sets how many calls are made, so a closing "" asks for one keyword
// beyond the last.
struct KeywordCase {
    std::string text;
    std::vector<std::string> keywords;  // the next keywords, "" once the text ends
};

TEST(NextKeyword, TakesTwoCharactersAtTheLineStart) {
    // Remark lines starting with rm are passed over, but RM is an ordinary keyword because case
    // counts. A line of one character gives a keyword of one, as in "k\r\nka", and does not borrow
    // from the next line. In "kapa" the second call goes on in the middle of the line and takes
    // "pa". Ctrl-Z ends the text, so the "tm" behind it is not found.
    const KeywordCase cases[] = {
        {"ka\r\ntm\r\n", {"ka", "tm", ""}},
        {"ka\ntm\n", {"ka", "tm", ""}},
        {"ka\rtm", {"ka", "tm", ""}},
        {"\r\n\r\n\nka", {"ka", ""}},
        {"rm hello\r\nka", {"ka", ""}},
        {"rm\r\n\r\n\r\nrm more\nka", {"ka", ""}},
        {"k\r\nka", {"k", "ka"}},
        {"ke", {"ke", ""}},
        {"kapa", {"ka", "pa"}},
        {"RM\r\n", {"RM", ""}},
        {"ka\r\n\x1atm\r\n", {"ka", ""}},
        {"\x1a", {""}},
        {"", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Keywords(c.text, static_cast<int>(c.keywords.size())), c.keywords) << c.text;
}

TEST(NextKeyword, BlanksBehindTheLastNumberBecomeTheKeyword) {
    // After the third number the position is right behind its last digit, and NextKeyword takes up
    // to two characters from there. A single trailing blank therefore yields " ", and " x" is
    // taken as it stands. Only when the line ends directly behind the 3 does the next line's "co"
    // follow.
    const KeywordCase cases[] = {
        {"of 1 2 3 \r\nco 1", {" "}},
        {"of 1 2 3  \r\nco 1", {"  "}},
        {"of 1 2 3 x\r\nco 1", {" x"}},
        {"of 1 2 3\r\nco 1", {"co"}},
    };
    for (const auto& c : cases) {
        OpenSceneMemory(c.text);
        NextKeyword();
        ASSERT_EQ(SceneKeyword(), "of");
        int16_t v = 0;
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(ReadSceneInteger(v));
        NextKeyword();
        EXPECT_EQ(std::string(SceneKeyword()), c.keywords[0]) << c.text;
    }
}

TEST(ReadSceneLine, SplitsAtEveryLineEndAndKeeps255Characters) {
    // Longer than the 255 characters a line keeps. The other 45 are dropped and do not come back
    // as a line of their own.
    const std::string longLine(300, 'x');
    // CR LF counts as one line end, so "four\r\n\r\n" gives "four" and a single empty line. "last"
    // has no line end and is still returned.
    const std::string text = "one\r\ntwo\nthree\rfour\r\n\r\n" + longLine + "\nlast";
    OpenSceneMemory(text);
    std::vector<std::string> lines;
    std::string_view line;
    while (ReadSceneLine(line)) lines.emplace_back(line);
    const std::vector<std::string> expected = {
        "one", "two", "three", "four", "", std::string(255, 'x'), "last"};
    EXPECT_EQ(lines, expected);
}

TEST(ReadSceneLine, EndsAtCtrlZ) {
    // Ctrl-Z stands in the middle of a line: the "ka" before it is returned as the last line, and
    // the rest of the text is not read.
    OpenSceneMemory("rm a\r\nka\x1arm hidden\r\n");
    std::string_view line;
    std::vector<std::string> lines;
    while (ReadSceneLine(line)) lines.emplace_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"rm a", "ka"}));
}

// The callback has no parameter for a destination, so it stores here; each test that scans clears
// the list first.
std::vector<std::string> remarks;  // remark lines handed over by ScanSceneLines

// Copies the line, as the view only refers to characters held elsewhere.
void CollectRemark(std::string_view line) {
    remarks.emplace_back(line);
}

// A text with the line counts and the remark lines that one scan of it must give.
struct ScanCase {
    std::string text;
    SceneLineCounts counts;  // polygon, body, sphere lines
    std::vector<std::string> remarks;
};

TEST(ScanSceneLines, CountsLinesByTheFirstPairTheyContain) {
    const std::string longLine =
        std::string(254, 'x') + "pa";  // 'a' is character 256: beyond the cut
    // Here the pair fills characters 254 and 255 and just fits, so of the two long lines only this
    // one counts as a polygon.
    const std::string longLineIn = std::string(253, 'x') + "pa";
    // Position in the line does not decide between pairs: in "xx ba ka" the ba comes first, yet
    // the line counts as a body. A remark must start in the first column, so " rm pa" is no remark
    // and counts as a polygon. Remark lines are handed over and not counted, whatever they
    // contain.
    const ScanCase cases[] = {
        {"pa 1 2 3\r\nls 1 2 3\r\npe\r\n", {1, 0, 0}, {}},
        {"ka\nke\n", {0, 1, 0}, {}},
        {"ba 10 1 1\rba 10 1 1\r", {0, 0, 2}, {}},
        {"co 1 pa ka ba\n", {1, 0, 0}, {}},
        {"xx ba ka\n", {0, 1, 0}, {}},
        {"rm pa ka\r\n rm pa\r\nrm\r\n", {1, 0, 0}, {"rm pa ka", "rm"}},
        {longLine + "\r\n" + longLineIn + "\r\n", {1, 0, 0}, {}},
        {"rm " + std::string(300, 'y') + "\r\n", {}, {"rm " + std::string(252, 'y')}},
        {"ka\r\n\x1apa\r\n", {0, 1, 0}, {}},
        {"pa", {1, 0, 0}, {}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        OpenSceneMemory(c.text);
        remarks.clear();
        SceneLineCounts counts;
        ScanSceneLines(CollectRemark, counts);
        EXPECT_EQ(counts.polygon, c.counts.polygon) << c.text;
        EXPECT_EQ(counts.body, c.counts.body) << c.text;
        EXPECT_EQ(counts.sphere, c.counts.sphere) << c.text;
        EXPECT_EQ(remarks, c.remarks) << c.text;
        // A scan uses up the whole text, so reading the scene afterwards needs a rewind or a new
        // open.
        EXPECT_TRUE(SceneEof());
    }
}

// Lines across block edges, and a CR LF split by one, count once each.
TEST(ScanSceneLines, CountsAcrossBlockEdges) {
    TempDir dir;
    // 3 + 65532 characters put the CR at offset 65535 and the LF at 65536, in the second block.
    std::string content = "rm " + std::string(65532, 'x') + "\r\n";
    int polygons = 0;
    while (content.size() < 3 * 65536 + 100) {
        content += (polygons % 7 == 0 ? "ka\r\n" : "");
        content += "pa " + std::to_string(polygons) + " 0 0\r\n";
        ++polygons;
    }
    // A "ka" precedes polygons 0, 7, 14 and so on, hence the rounding up: 8 polygons give (8 + 6)
    // / 7 = 2 bodies, before numbers 0 and 7.
    const int bodies = (polygons + 6) / 7;
    const std::string path = dir.Write("lines.3dd", content);
    DosFile file;
    ASSERT_EQ(DosOpen(path, DosAccess::Read, file), 0);
    OpenSceneFile(file);
    remarks.clear();
    SceneLineCounts counts;
    ScanSceneLines(CollectRemark, counts);
    EXPECT_EQ(counts.polygon, static_cast<uint32_t>(polygons));
    EXPECT_EQ(counts.body, static_cast<uint32_t>(bodies));
    // The remark fills nearly a whole block but arrives cut to 255 characters, 3 + 252.
    EXPECT_EQ(remarks, std::vector<std::string>{"rm " + std::string(252, 'x')});
    // The text reads from the file, so it is closed first, while the file is still open.
    CloseSceneText();
    DosClose(file);
}

TEST(RewindSceneText, StartsAgainFromTheBeginning) {
    // Two keywords are read before the rewind, so the position has really moved when it is called.
    OpenSceneMemory("ka\r\nke\r\n");
    NextKeyword();
    NextKeyword();
    EXPECT_EQ(SceneKeyword(), "ke");
    ASSERT_TRUE(RewindSceneText());
    NextKeyword();
    EXPECT_EQ(SceneKeyword(), "ka");
}

// A file over several 64 KiB blocks, with a CR LF split across a block edge:
// every number arrives, and the pass can be repeated after a rewind.
TEST(OpenSceneFile, ReadsAcrossBlockEdges) {
    TempDir dir;
    // The remark's CR is the last byte of the first block, its LF the first of the next.
    std::string content = "rm " + std::string(65532, 'x') + "\r\n";
    // Guards the premise of the test: with any other filler length the CR LF would not be split.
    ASSERT_EQ(content[65535], '\r');
    int64_t expectedSum = 0;
    int count = 0;
    while (content.size() < 3 * 65536) {
        // Staying below 1000 keeps every number within int16_t, so no wrapping disturbs the sum.
        // The lines vary from 6 to 8 bytes.
        const int v = count % 1000;
        content += "ls " + std::to_string(v) + "\r\n";
        expectedSum += v;
        ++count;
    }
    const std::string path = dir.Write("big.3dd", content);
    DosFile file;
    ASSERT_EQ(DosOpen(path, DosAccess::Read, file), 0);
    OpenSceneFile(file);
    // The second pass must give the same count and sum as the first, which shows that the rewind
    // also goes back over blocks already left behind.
    for (int pass = 0; pass < 2; ++pass) {
        int64_t sum = 0;
        int seen = 0;
        for (NextKeyword(); !SceneKeyword().empty(); NextKeyword()) {
            ASSERT_EQ(SceneKeyword(), "ls") << "number " << seen;
            int16_t v = 0;
            ASSERT_TRUE(ReadSceneInteger(v));
            sum += v;
            ++seen;
        }
        EXPECT_EQ(seen, count);
        EXPECT_EQ(sum, expectedSum);
        EXPECT_EQ(SceneTextError(), 0);
        ASSERT_TRUE(RewindSceneText());
    }
    CloseSceneText();
    DosClose(file);
}

// What one pass of reading gives: keywords, numbers, refused runs and line ends.
std::vector<std::string> ReadItems() {
    std::vector<std::string> items;
    // Appended, not "?" + string: GCC 12 warns falsely (-Wrestrict) on that in Release builds.
    const auto refused = [] { return std::string("?").append(SceneBadNumber()); };
    for (NextKeyword(); !SceneKeyword().empty(); NextKeyword()) {
        items.emplace_back(SceneKeyword());
        int16_t i = 0;
        float r = 0;
        const bool integer = ReadSceneInteger(i);
        items.push_back(integer ? std::to_string(i) : refused());
        const bool real = ReadSceneReal(r);
        items.push_back(real ? std::to_string(r) : refused());
        items.push_back(SceneEoln() ? "eoln" : "-");
        // Away from a line end the position stays, so the next keyword starts in the middle of the
        // line.
        if (SceneEoln()) SkipSceneLine();
    }
    return items;
}

// Keywords, remarks and numbers that straddle the edge of a 64 KiB block read
// as the same text does from memory, at every position near the edge.
TEST(OpenSceneFile, ItemsAcrossTheBlockEdgeReadAsFromMemory) {
    const std::string items =
        "rm a remark\r\nka 12 1.5\r\nls -32769 2.5e1\nrm\r\nlu $7fff 1e-3\r\npe 7 8\r\n"
        "k\r\nco 300 x9\r\nba 1\r\n2.\r\n";
    TempDir dir;
    // The first two lines of items are 13 and 11 bytes long, so 1 to 24 moves the edge through
    // every position in the remark and the "ka" line, up to just behind its line end.
    for (std::size_t before = 1; before <= 24; ++before) {
        // A filler remark ends `before` bytes ahead of the block edge.
        const std::string content = "rm " + std::string(65536 - before - 5, '.') + "\r\n" + items;
        // The text in memory is read first and its items are kept as strings, because opening the
        // file replaces it as the current text.
        OpenSceneMemory(content);
        const std::vector<std::string> expected = ReadItems();
        const std::string path = dir.Write("edge.3dd", content);
        DosFile file;
        ASSERT_EQ(DosOpen(path, DosAccess::Read, file), 0);
        OpenSceneFile(file);
        EXPECT_EQ(ReadItems(), expected) << before;
        CloseSceneText();
        DosClose(file);
    }
}

// Numbers of any length read the same wherever they stand: in the middle of
// a 64 KiB block or across its edge. 10^300 is 0 modulo 65536, so 300 nines
// are -1.
TEST(OpenSceneFile, LongNumbersReadInTheBlockAndAcrossItsEdge) {
    const std::string nines(300, '9');
    const std::string longReal = "2.5" + std::string(297, '0');
    // One value serves both kinds of number; for integers it is converted to int16_t when
    // compared.
    struct LongCase {
        const char* name;
        std::string number;
        bool real;
        float value;
    };
    // The minus sign turns the wrapped -1 into 1. 300 hex digits F are 16^300 - 1, which is again
    // -1 modulo 65536. The last case is 10^299 * 10^-299 = 1.
    const LongCase cases[] = {
        {"plain", nines, false, -1},
        {"plus", "+" + nines, false, -1},
        {"minus", "-" + nines, false, 1},
        {"hex", "$" + std::string(300, 'F'), false, -1},
        {"real", longReal, true, 2.5f},
        {"real with exponent", "1" + std::string(299, '0') + "e-299", true, 1.0f},
    };
    TempDir dir;
    for (const LongCase& c : cases) {
        // The number starts in the middle of the first block, or 100 bytes before its edge.
        for (const std::size_t start : {std::size_t{30000}, std::size_t{65536 - 100}}) {
            // "rm " takes 3 bytes, the dots start - 8, the line end 2 and "of " 3, so the number
            // begins exactly at start.
            const std::string content =
                "rm " + std::string(start - 5 - 3, '.') + "\r\nof " + c.number + " 7\r\nke\r\n";
            ASSERT_EQ(content.compare(start, c.number.size(), c.number), 0);
            const std::string path = dir.Write("long.3dd", content);
            DosFile file;
            ASSERT_EQ(DosOpen(path, DosAccess::Read, file), 0);
            OpenSceneFile(file);
            NextKeyword();
            EXPECT_EQ(SceneKeyword(), "of");
            int16_t integer = 0, after = 0;
            float real = 0;
            const bool read = c.real ? ReadSceneReal(real) : ReadSceneInteger(integer);
            EXPECT_TRUE(read) << c.name << " at " << start << ": "
                              << SceneBadNumber().substr(0, 20);
            if (c.real)
                EXPECT_EQ(real, c.value) << c.name << " at " << start;
            else
                EXPECT_EQ(integer, static_cast<int16_t>(c.value)) << c.name << " at " << start;
            // the reading position lies right behind the number
            EXPECT_TRUE(ReadSceneInteger(after));
            EXPECT_EQ(after, 7) << c.name << " at " << start;
            EXPECT_TRUE(SceneEoln());
            CloseSceneText();
            DosClose(file);
        }
    }
}

// A long run that is no number is refused wherever it stands; the message
// keeps its first 255 characters.
TEST(OpenSceneFile, LongRunsThatAreNoNumberAreRefusedWithTheirFirst255Characters) {
    // The character that spoils the number is the 300th, so the whole run must be examined
    // although the message ends before it. From offset 65436 the first 100 characters lie in one
    // block and the rest in the next, so the kept 255 are joined from both.
    const std::string run = std::string(299, '1') + "x";
    TempDir dir;
    for (const std::size_t start : {std::size_t{30000}, std::size_t{65536 - 100}}) {
        const std::string content =
            "rm " + std::string(start - 5 - 3, '.') + "\r\nof " + run + "\r\n";
        const std::string path = dir.Write("bad.3dd", content);
        DosFile file;
        ASSERT_EQ(DosOpen(path, DosAccess::Read, file), 0);
        OpenSceneFile(file);
        NextKeyword();
        int16_t integer = 0;
        EXPECT_FALSE(ReadSceneInteger(integer)) << start;
        EXPECT_EQ(SceneBadNumber(), run.substr(0, 255)) << start;
        CloseSceneText();
        DosClose(file);
    }
}

}  // namespace
