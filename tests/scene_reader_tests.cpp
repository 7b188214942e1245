// ReadScene on files: passes, counts, colours, messages, syntax errors, the open loop.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/heap.h"
#include "scene/scene_model.h"
#include "scene/scene_reader.h"
#include "scene_test_io.h"

namespace {

// LF line ends become CR LF, as the DOS editors wrote them.
std::string Crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        // A text that already holds CR LF would come out as CR CR LF, so callers pass text with
        // bare LF and join ready-made CR LF pieces on afterwards.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// One body with one polygon of three corners. It ends in a line end, so other lines can be put
// before or behind it directly; LineEndsAndCtrlZ cuts that last character off for its unterminated
// case.
const std::string Triangle =
    "ka\n"
    "tm 1 0 0 0 1 0 0 0 1\n"
    "of 0 0 0\n"
    "co 12\n"
    "pa 0 0 0\n"
    "ls 100 0 0\n"
    "ls 0 100 0\n"
    "pe\n"
    "ke\n";

// A body with the given colour line and a one-corner polygon.
std::string BodyWithColour(const std::string& colour) {
    // `colour` must bring its own line end, as in "co 1\n", because "pa" follows it directly. It
    // may also span several lines.
    return "ka\ntm 1 0 0 0 1 0 0 0 1\nof 0 0 0\n" + colour + "pa 1 2 3\npe\nke\n";
}

// Resets the state that tests share through globals (scene, palette, settings, recorder), so a
// test does not depend on the ones before it.
class SceneReader : public ::testing::Test {
protected:
    void SetUp() override {
        // The recorder's members are static and outlive a test. Installing it again empties the
        // lines, drawn texts, prompts, answers and keys, so a test scripts its answers and keys
        // after this point.
        RecordingIo::Install();
        FreeScene();
        // The facet count expected for a "ba" line depends on this factor: 72 at 3 and 8192 at 32,
        // which fits 8 times its square. Changing it here shifts the counts and percentages of
        // ReportsProgressAndStatistics.
        PrecisionFactor = 3;
        DirectStart = false;
        // Gives the 256 entries different colours, so a wrong index shows up in a comparison.
        // Entry 12, for example, becomes {12, 243, 7}.
        for (int i = 0; i < 256; ++i)
            ShadePalette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7};
    }
    void TearDown() override {
        FreeScene();
        PrecisionFactor = 3;
        DirectStart = false;
        // Lifts any limit a test has set, so later tests can allocate freely again.
        SetHeapLimit(SIZE_MAX);
    }
    // Reads `content` from a file "t.3dd"; true when ReadScene read it.
    bool Read(const std::string& content) {
        // The path stays in the member because ReadScene can change the name it is given, and
        // tests build expected messages from it. A second Read in the same test overwrites the
        // file.
        name = dir.Write("t.3dd", content);
        return ReadScene(name);
    }
    TempDir dir;
    std::string name;
};

TEST_F(SceneReader, ReadsTheTriangleExample) {
    ASSERT_TRUE(Read(Crlf(Triangle)));
    ASSERT_EQ(BodyCount, 1);
    // Bodies are numbered from 1, so the first body of a file is entry 1 and BodyCount is also the
    // number of the last one.
    const Body& b = Bodies[1];
    EXPECT_EQ(b.CornerCount, 3);
    EXPECT_EQ(b.PolygonCount, 1);
    EXPECT_EQ(b.PointCount, 3);
    EXPECT_EQ(b.Colour, ShadePalette[12]);
    // `Corners` is the position of the body's first corner in a list shared by the bodies; the
    // body's other corners follow it directly.
    EXPECT_EQ(CornerAt(b.Corners).Kind, CornerStart);
    EXPECT_EQ(CornerAt(b.Corners + 1).Kind, CornerVisibleEdge);
    // Kind combines an edge kind with the CornerLast flag, so the closing corner of a polygon
    // carries both.
    EXPECT_EQ(CornerAt(b.Corners + 2).Kind, CornerVisibleEdge | CornerLast);
    EXPECT_EQ(PointAt(CornerAt(b.Corners + 1).Vertex).World, (Point{100, 0, 0}));
    EXPECT_EQ(TotalPolygons, 1);
}

TEST_F(SceneReader, ReportsProgressAndStatistics) {
    // The second body has a matrix that doubles, an offset, a remark between two corners and a
    // sphere, so the counts and coordinates below each depend on several line types.
    const std::string scene =
        "rm Zwei Körper\n"
        "rm\n" +
        Triangle +
        "ka\n"
        "tm 2 0 0 0 2 0 0 0 2\n"
        "of 10 20 30\n"
        "co 255 0 0\n"
        "pa 0 0 0\n"
        "rm between corners\n"
        "lu 100 0 0\n"
        "ls 0 100 0\n"
        "pe\n"
        "pa 100 0 0\n"
        "ls 0 100 0\n"
        "ls 100 100 0\n"
        "pe\n"
        "ba 100 1 1\n"
        "ke\n";
    // The file has to hold CP437 bytes, where "ö" is a single byte. The recorder turns shown text
    // back into UTF-8, which is why the expected lines below are plain UTF-8.
    ASSERT_TRUE(Read(Crlf(Utf8ToCp437(scene))));
    ASSERT_EQ(BodyCount, 2);
    // Two polygons written with "pa" plus the 72 facets of the sphere.
    EXPECT_EQ(Bodies[2].PolygonCount, 2 + 72);
    EXPECT_EQ(TotalPolygons, 1 + 74);
    EXPECT_EQ(Bodies[2].Colour, (Rgb{255, 0, 0}));
    EXPECT_EQ(Bodies[2].Offset, (Point{10, 20, 30}));
    // The remark between "pa" and "lu" must not count as a corner or break the polygon, so the
    // second corner is still the hidden edge.
    EXPECT_EQ(CornerAt(Bodies[2].Corners + 1).Kind, CornerHiddenEdge);
    // The matrix is applied before the offset: 100 · 2 + 10 = 210, and the two zero coordinates
    // become 20 and 30.
    EXPECT_EQ(PointAt(CornerAt(Bodies[2].Corners + 1).Vertex).World, (Point{210, 20, 30}));

    const int32_t corners = Bodies[1].CornerCount + Bodies[2].CornerCount;
    const int32_t points = Bodies[1].PointCount + Bodies[2].PointCount;
    EXPECT_EQ(CornersRead, corners);
    // A corner whose point already exists is counted as repeated, so the corners read less the
    // repeated ones must equal the points stored.
    EXPECT_EQ(CornersRead - RepeatedCorners, points);
    EXPECT_EQ(EstimatedBodies, 2);
    // Three "pa" lines in the whole file plus 72 facets for the one "ba" line.
    EXPECT_EQ(EstimatedPolygons, 3 + 72);

    const auto& l = RecordingIo::lines;
    ASSERT_EQ(l.size(), 12u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], name + " wird gelesen...   0%");
    // `rfind` with position 0 tests the start of the line only, because the amount of memory
    // differs from run to run.
    EXPECT_EQ(l[2].rfind("Verfügbarer Speicher: ", 0), 0u);
    EXPECT_EQ(l[3], " Zwei Körper");
    // The bare "rm" line: what follows "rm" is shown, and here that is nothing.
    EXPECT_EQ(l[4], "");
    EXPECT_EQ(l[5], " between corners");  // every remark of the file, in the first pass
    EXPECT_EQ(l[6], "Körper: 2, Polygone: 75");
    EXPECT_EQ(l[7], "");
    EXPECT_EQ(l[8], "Punkte: " + std::to_string(corners));
    EXPECT_EQ(l[9], "Davon paarweise verschieden: " + std::to_string(points));
    EXPECT_EQ(l[10].rfind("Noch verfügbarer Speicher: ", 0), 0u);
    EXPECT_EQ(l[10].substr(l[10].size() - 3), " KB");
    EXPECT_EQ(l[11], "");
    EXPECT_EQ(l.size(), 12u);
    // The percentage climbs to 100 and is drawn only when it changes.
    ASSERT_FALSE(RecordingIo::drawn.empty());
    EXPECT_EQ(RecordingIo::drawn.back(), "100");
    // The first of 75 polygons gives 100 / 75 = 1 in whole numbers, padded to three characters.
    EXPECT_EQ(RecordingIo::drawn.front(), "  1");
}

TEST_F(SceneReader, LineEndsAndCtrlZ) {
    // Ctrl-Z ends the text, so the garbage behind it must not raise a syntax error. The other
    // cases are bare LF, CR LF, a last line without its end, and empty lines around the scene.
    const std::string cases[] = {Triangle, Crlf(Triangle), Crlf(Triangle) + "\x1a" + "garbage\r\n",
                                 Triangle.substr(0, Triangle.size() - 1),
                                 "\n\n" + Triangle + "\n\n"};
    for (const std::string& text : cases) {
        FreeScene();
        ASSERT_TRUE(Read(text));
        EXPECT_EQ(BodyCount, 1);
        EXPECT_EQ(Bodies[1].CornerCount, 3);
    }
}

struct ColourCase {
    std::string line;
    Rgb colour;
};

TEST_F(SceneReader, ColourForms) {
    // Values are reduced to a byte: 300 - 256 = 44, and -1 becomes 255. A "$" marks hexadecimal,
    // so $10 is 16. Text behind the third number is skipped.
    const ColourCase cases[] = {
        {"co 12\n", {12, 243, 7}},   // palette entry 12
        {"co 268\n", {12, 243, 7}},  // taken mod 256
        {"co 255 0 0\n", {255, 0, 0}},
        {"co 300 0 0\n", {44, 0, 0}},
        {"co 1 2 3 rest ignored\n", {1, 2, 3}},
        {"co 12 \n34\n56\n", {12, 34, 56}},  // a blank after one number: green and blue follow
        {"co -1 $10 0\n", {255, 16, 0}},
    };
    for (const auto& c : cases) {
        FreeScene();
        ASSERT_TRUE(Read(Crlf(BodyWithColour(c.line)))) << c.line;
        EXPECT_EQ(Bodies[1].Colour, c.colour) << c.line;
    }
}

// A file without any body is not an error: ReadScene returns true and still prints its statistics,
// with zero points.
TEST_F(SceneReader, OnlyRemarks) {
    ASSERT_TRUE(Read(Crlf("rm eins\nrm zwei\n")));
    EXPECT_EQ(BodyCount, 0);
    EXPECT_TRUE(RecordingIo::HasLine(" eins"));
    EXPECT_TRUE(RecordingIo::HasLine(" zwei"));
    EXPECT_TRUE(RecordingIo::HasLine("Punkte: 0"));
}

TEST_F(SceneReader, DirectStartHidesRemarks) {
    DirectStart = true;
    ASSERT_TRUE(Read(Crlf("rm eins\n" + Triangle)));
    EXPECT_FALSE(RecordingIo::HasLine(" eins"));
    EXPECT_EQ(BodyCount, 1);
}

TEST_F(SceneReader, BodyWithoutCornersKeepsItsNumber) {
    const std::string empty = "ka\ntm 1 0 0 0 1 0 0 0 1\nof 5 5 5\nco 1\nke\n";
    ASSERT_TRUE(Read(Crlf(empty + Triangle)));
    ASSERT_EQ(BodyCount, 2);
    EXPECT_EQ(Bodies[1].CornerCount, 0);
    EXPECT_EQ(Bodies[1].PointCount, 0);
    EXPECT_EQ(Bodies[1].PolygonCount, 0);
    EXPECT_EQ(Bodies[1].Offset, (Point{5, 5, 5}));
    EXPECT_EQ(Bodies[2].CornerCount, 3);
    // The empty body takes no corners, so the next body starts at the same position in the corner
    // list.
    EXPECT_EQ(Bodies[2].Corners, Bodies[1].Corners);
}

TEST_F(SceneReader, OneCornerPolygonIsStartAndLast) {
    ASSERT_TRUE(Read(Crlf(BodyWithColour("co 1\n"))));
    ASSERT_EQ(Bodies[1].CornerCount, 1);
    EXPECT_EQ(CornerAt(Bodies[1].Corners).Kind, CornerStart | CornerLast);
    EXPECT_EQ(Bodies[1].PolygonCount, 1);
}

// Polygons of any length, with hidden edges anywhere or none: kinds, points
// and counts corner by corner, in a plain and in a turned body.
TEST_F(SceneReader, LongPolygonsKeepEveryCorner) {
    struct PolygonCase {
        int corners;
        int hidden;  // the corner after a "lu" (0: none)
    };
    // The lengths lie below, at and above 64, and beyond twice that. Where `hidden` is `corners` -
    // 1, as in {65, 64}, the hidden edge is also the last corner and must carry both flags.
    const PolygonCase polygons[] = {{1, 0},   {2, 0},   {2, 1},   {63, 0},   {64, 0},   {65, 0},
                                    {65, 64}, {130, 0}, {130, 1}, {130, 65}, {130, 129}};
    // The second matrix swaps x and y. It is symmetric, so the expected points are the same
    // whether it is taken by rows or by columns.
    const std::string matrices[] = {"tm 1 0 0 0 1 0 0 0 1\nof 0 0 0\n",
                                    "tm 0 1 0 1 0 0 0 0 1\nof 0 0 0\n"};
    for (int m = 0; m < 2; ++m) {
        std::string scene = "ka\n" + matrices[m] + "co 1\n";
        std::vector<Point> points;
        std::vector<uint8_t> kinds;
        for (const PolygonCase& polygon : polygons) {
            for (int i = 0; i < polygon.corners; ++i) {
                // x repeats after 40 corners, but z falls by one each time, so no two corners of
                // one polygon share a point. y is the polygon's length.
                const Point p{static_cast<int16_t>(i % 40 * 7 - 100),
                              static_cast<int16_t>(polygon.corners), static_cast<int16_t>(-i)};
                // The test for the first corner comes before the one for `hidden`, so a `hidden`
                // of 0 never turns the "pa" into a "lu".
                scene += std::string(i == 0                ? "pa"
                                     : i == polygon.hidden ? "lu"
                                                           : "ls") +
                         " " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                         std::to_string(p.z) + "\n";
                points.push_back(m == 0 ? p : Point{p.y, p.x, p.z});
                kinds.push_back(i == 0                ? CornerStart
                                : i == polygon.hidden ? CornerHiddenEdge
                                                      : CornerVisibleEdge);
            }
            // Every case has at least one corner, so the last entry here belongs to the polygon
            // just written.
            kinds.back() |= CornerLast;
            scene += "pe\n";
        }
        scene += "ke\n";
        ASSERT_TRUE(Read(Crlf(scene)));
        const Body& b = Bodies[1];
        EXPECT_EQ(b.PolygonCount, std::size(polygons));
        ASSERT_EQ(b.CornerCount, kinds.size());
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            EXPECT_EQ(CornerAt(b.Corners + i).Kind, kinds[i]) << m << " " << i;
            EXPECT_EQ(PointAt(CornerAt(b.Corners + i).Vertex).World, points[i]) << m << " " << i;
        }
        FreeScene();
    }
}

TEST_F(SceneReader, HundredthBodyStopsReadingAt99) {
    std::string scene;
    // Two bodies more than fit, with one corner each, so CornersRead shows directly how many
    // bodies were read.
    for (int i = 0; i < 101; ++i) scene += BodyWithColour("co 1\n");
    ASSERT_TRUE(Read(Crlf(scene)));
    EXPECT_EQ(BodyCount, MaxBodies);
    EXPECT_EQ(CornersRead, 99);
    EXPECT_TRUE(RecordingIo::HasLine("Mehr als 99 Körper: der Rest der Datei wird nicht gelesen."));
    EXPECT_TRUE(RecordingIo::HasLine("Punkte: 99"));
    EXPECT_EQ(Bodies[0].CornerCount, 0);  // the unused entry stays untouched
}

TEST_F(SceneReader, EstimateWrappingToZeroStillShowsProgress) {
    // At this factor a sphere has 8192 facets, so the eight below give exactly 65536, the first
    // count that no longer fits 16 bits.
    PrecisionFactor = 32;
    std::string scene = "ka\ntm 1 0 0 0 1 0 0 0 1\nof 0 0 0\nco 1\n";
    for (int i = 0; i < 8; ++i) scene += "ba 3 1 1\n";
    scene += "ke\n";
    ASSERT_TRUE(Read(Crlf(scene)));
    EXPECT_EQ(EstimatedPolygons, 0);
    EXPECT_EQ(Bodies[1].PolygonCount, 65536);  // the body's own count does not wrap
    EXPECT_EQ(TotalPolygons, 0);               // the 16-bit total does
    // The count is taken mod 65536 as well: the last facet shows 0 again.
    ASSERT_GE(RecordingIo::drawn.size(), 2u);
    // The estimate of 0 counts as 65536 here, so the last percentage before the count wraps is
    // 65535 · 100 / 65536 = 99 in whole numbers.
    EXPECT_EQ(RecordingIo::drawn[RecordingIo::drawn.size() - 2], " 99");
    EXPECT_EQ(RecordingIo::drawn.back(), "  0");
}

TEST_F(SceneReader, AppendsTheExtensionToTheFileNamePartOnly) {
    // The dot in the directory name must not pass for an extension. The file is stored with ".3dd"
    // while ReadScene appends ".3DD", so opening it must also ignore case.
    dir.Write("x.d/uhr.3dd", Crlf(Triangle));
    name = (dir.path / "x.d" / "uhr").string();
    ASSERT_TRUE(ReadScene(name));
    EXPECT_EQ(name, (dir.path / "x.d" / "uhr.3DD").string());
    EXPECT_EQ(BodyCount, 1);
}

TEST_F(SceneReader, EmptyNameAsksForOne) {
    const std::string path = dir.Write("asked.3dd", Crlf(Triangle));
    RecordingIo::answers = {path};
    name.clear();
    ASSERT_TRUE(ReadScene(name));
    EXPECT_EQ(RecordingIo::prompts, std::vector<std::string>{"Bild-Dateiname: "});
    EXPECT_EQ(name, path);
    EXPECT_EQ(BodyCount, 1);
}

TEST_F(SceneReader, EscAtTheNameInputReadsNothing) {
    // The recorder reports this answer as an abort and leaves the text as it was.
    RecordingIo::answers = {"\x1b"};
    name.clear();
    EXPECT_FALSE(ReadScene(name));
    EXPECT_EQ(BodyCount, 0);
}

TEST_F(SceneReader, RetryAfterAFailedOpen) {
    const std::string path = dir.Write("there.3dd", Crlf(Triangle));
    name = (dir.path / "missing.3dd").string();
    // "x" is not on offer and Esc gives no choice, so the question is asked again after each. The
    // lower-case "w" is accepted, and the next answer is the new file name.
    RecordingIo::answers = {"x", "\x1b", "w", path};
    ASSERT_TRUE(ReadScene(name));
    EXPECT_TRUE(RecordingIo::HasLine("Datei nicht gefunden..."));
    EXPECT_TRUE(RecordingIo::HasLine("Neuer Versuch..."));
    const std::vector<std::string> prompts = {
        "[W]iederholen, [A]bbrechen, [I]gnorieren?", "[W]iederholen, [A]bbrechen, [I]gnorieren?",
        "[W]iederholen, [A]bbrechen, [I]gnorieren?", "Bild-Dateiname: "};
    EXPECT_EQ(RecordingIo::prompts, prompts);
    EXPECT_EQ(BodyCount, 1);
}

TEST_F(SceneReader, IgnoreAfterAFailedOpenReadsNothing) {
    // With the directory itself missing, the message is a different one from that for a missing
    // file.
    name = (dir.path / "nodir" / "missing.3dd").string();
    RecordingIo::answers = {"I"};
    EXPECT_FALSE(ReadScene(name));
    EXPECT_TRUE(RecordingIo::HasLine("ZugriffsPfad existiert nicht..."));
    EXPECT_EQ(BodyCount, 0);
}

TEST_F(SceneReader, AbortAfterAFailedOpenEndsWith128) {
    name = (dir.path / "missing.3dd").string();
    RecordingIo::answers = {"a"};
    // The statement runs in a child process, where the recorder's Halt writes the lines shown so
    // far to stderr before it exits. The pattern is looked for in that output.
    EXPECT_EXIT(ReadScene(name), ::testing::ExitedWithCode(128), "Datei nicht gefunden");
}

TEST(FileErrorPrompt, NamesOtherCodesByNumber) {
    RecordingIo::Install();
    RecordingIo::answers = {"i"};
    uint16_t code = 5;
    FileErrorPrompt(code);
    // Ignoring clears the code, while retrying further down leaves it as it was, so a caller can
    // tell the two apart by the code.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(RecordingIo::lines, std::vector<std::string>{"Fehler Nr. 5"});
    RecordingIo::answers = {"W"};
    code = 152;
    FileErrorPrompt(code);
    EXPECT_EQ(code, 152);
    EXPECT_TRUE(RecordingIo::HasLine("Lesefehler. Laufwerk offen?"));
}

TEST_F(SceneReader, ANameWithKeptHostBytesIsShownWithQuestionMarks) {
    // The byte 0xFF never occurs in valid UTF-8, so it has no character to be shown as. The file
    // must still open under the name that FindFirst returns.
    dir.Write("q\xFF.3dd", Crlf(Triangle));
    SearchRec rec;
    ASSERT_EQ(FindFirst(dir.path.string() + "/q*.3dd", 0, rec), 0);
    name = dir.path.string() + "/" + rec.name;  // the name as the picker hands it on
    FindClose(rec);
    ASSERT_TRUE(ReadScene(name));
    ASSERT_GT(RecordingIo::lines.size(), 1u);
    EXPECT_EQ(RecordingIo::lines[1], dir.path.string() + "/q?.3dd wird gelesen...   0%");
    // Rewrites the same file with half a keyword, so the name also passes through the syntax error
    // message.
    dir.Write("q\xFF.3dd", "k\n");
    EXPECT_EXIT(ReadScene(name), ::testing::ExitedWithCode(1),
                "\\[Fehler in Datei .*/q\\?\\.3dd: k\\]");
}

struct ErrorCase {
    std::string scene;
    std::string shown;  // what follows "Fehler in Datei <name>: "
};

TEST_F(SceneReader, SyntaxErrorsEndWithCode1) {
    // A valid body up to its colour line, so the cases built on it fail at the polygon level or
    // below.
    const std::string head = "ka\ntm 1 0 0 0 1 0 0 0 1\nof 0 0 0\nco 1\n";
    // Behind the last number, up to two characters are taken as the next keyword, stopping at a
    // line end. One blank before the line end therefore shows as " ", two show as "  ", and a
    // blank followed by x shows as " x".
    const ErrorCase cases[] = {
        {"ka\ntm 1 0 0 0 1 0 0 0 1 \nof 0 0 0\n", " "},  // blank behind the last number
        {"ka\ntm 1 0 0 0 1 0 0 0 1\nof 0 0 0  \nco 1\n", "  "},
        {head + "pa 0 0 0 \nls 1 1 1\npe\nke\n", " "},
        {head + "ba 10 1 1 \nke\n", " "},
        {head + "pa 0 0 0\nls 1 1 1 \npe\nke\n", " "},
        {head + "pa 0 0 0\nlu 1 1 1  \npe\nke\n", "  "},
        {head + "pa 0 0 0 x\nls 1 1 1\npe\nke\n", " x"},  // the blank and the next character
        {"tm 1 0 0 0 1 0 0 0 1\n", "tm"},
        {"ka\nof 0 0 0\n", "of"},
        {head + "pa 0 0 0\npa 1 1 1\npe\nke\n", "pa"},
        {head + "xx\nke\n", "xx"},
        {head + "pa 0 0 0\n", ""},                                 // the file ends inside a body
        {"ka\ntm 1 0 0\nrm no remark here\n0 1 0 0 0 1\n", "rm"},  // read as a number
        {"ka\ntm 1 0 0 0 1 0 0 0 1\nof 1 a 2\n", "a"},
        {head + "ba 10 x 1\nke\n", "x"},
        {head + "pa 0 0 0.5\npe\nke\n", "0.5"},
        {"k\n", "k"},
    };
    for (const auto& c : cases) {
        // `shown` goes into the pattern unescaped, so the dot of "0.5" stands for any character.
        // The closing bracket fixes the end of the message and makes trailing blanks count.
        EXPECT_EXIT(Read(Crlf(c.scene)), ::testing::ExitedWithCode(1),
                    "\\[Fehler in Datei .*t\\.3dd: " + c.shown + "\\]")
            << c.scene;
    }
}

// The regular expression of `text` taken literally.
std::string Literal(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Puts a backslash before characters that have a meaning in a regular expression, so
        // places and quoted text from the cases match only themselves.
        if (std::string_view(".[]()*+?{}|^$\\").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

TEST_F(SceneReader, SyntaxErrorsNameThePlaceAndTheExpectationOnTheHost) {
    const std::string head = "ka\ntm 1 0 0 0 1 0 0 0 1\nof 0 0 0\nco 1\n";
    // remarks that put the 64 KiB block edge before the rest, or inside "abc" below
    const std::string longRemark = "rm" + std::string(65600, 'x') + "\r\n";
    // This remark line takes 65504 bytes. In the "abc" case 31 more precede the word, so "a" is
    // byte 65535, the last of the first 64 KiB block, and "bc" starts the next one.
    const std::string edgeRemark = "rm" + std::string(65500, 'x') + "\r\n";
    const struct {
        // Given with its line ends already in place, because some cases use bare CR or LF and must
        // not pass through Crlf.
        std::string text;   // the whole file
        std::string place;  // what follows the file name on stderr
    } cases[] = {
        {Crlf(head + "pa 0 0 0\n"), ":6:1: erwartet \"pe\", gefunden Dateiende"},
        {Crlf(head + "pa 0 0 0\npe\n"), ":7:1: erwartet \"ke\", gefunden Dateiende"},
        {Crlf(head + "pa 0 0 0\n") + "\x1a" + Crlf("ls 1 1 1\npe\nke\n"),
         ":6:1: erwartet \"pe\", gefunden Dateiende"},
        {Crlf("ka\ntm 1 0 0"), ":2:9: erwartet \"of\", gefunden Dateiende"},
        {Crlf("ka\ntm 1 0 0 0 1 0 0 0 1 \nof 0 0 0\n"), ":2:21: erwartet \"of\", gefunden \" \""},
        {Crlf("ka\ntm 1 0 0 0 1 0 0 0 1\nof 1 a 2\n"),
         ":3:6: erwartet eine ganze Zahl, gefunden \"a\""},
        {Crlf(head + "ba 10 x 1\nke\n"), ":5:7: erwartet eine Zahl, gefunden \"x\""},
        {Crlf(head + "ba x 1 1\nke\n"), ":5:4: erwartet eine ganze Zahl, gefunden \"x\""},
        {Crlf("tm 1 0 0 0 1 0 0 0 1\n"), ":1:1: erwartet \"ka\", gefunden \"tm\""},
        {Crlf(head + "xx\nke\n"), ":5:1: erwartet \"pa\", \"ba\" oder \"ke\", gefunden \"xx\""},
        {Crlf(head + "pa 0 0 0\nxx 1 1 1\n"),
         ":6:1: erwartet \"ls\", \"lu\" oder \"pe\", gefunden \"xx\""},
        {"ka\rtm 1 0 0 0 1 0 0 0 1\rxx\r", ":3:1: erwartet \"of\", gefunden \"xx\""},
        {"ka\ntm 1 0 0 0 1 0 0 0 1\nof 0 0 0\nk\n", ":4:1: erwartet \"co\", gefunden \"k\""},
        {longRemark + Crlf("ka\nzz\n"), ":3:1: erwartet \"tm\", gefunden \"zz\""},
        // the refused run across the block edge
        {edgeRemark + Crlf("ka\ntm 1 0 0 0 1 0 0 0 1\nof 1 abc 2\n"),
         ":4:6: erwartet eine ganze Zahl, gefunden \"abc\""},
        {edgeRemark + Crlf("ka\ntm 1 0 0 0 1 0 0 0 1\nof 1 " + std::string(300, '9') + "x 2\n"),
         ":4:6: erwartet eine ganze Zahl, gefunden \"" + std::string(255, '9') + "\""},
    };
    for (const auto& c : cases) {
        // Lines and columns count from 1 and name the first refused character: in "of 1 a 2" the
        // "a" stands in column 6. The line end in the pattern makes sure nothing follows the
        // expected text.
        EXPECT_EXIT(Read(c.text), ::testing::ExitedWithCode(1), "t\\.3dd" + Literal(c.place) + "\n")
            << c.place;
    }
}

TEST_F(SceneReader, EscWhileReadingEndsWith128) {
    // Esc is looked for when the percentage changes. The single polygon takes it from 0 to 100, so
    // this short file is enough to reach the check.
    RecordingIo::keys = {0x011B};
    EXPECT_EXIT(Read(Crlf(Triangle)), ::testing::ExitedWithCode(128), "");
}

TEST_F(SceneReader, OtherKeysStayWaiting) {
    RecordingIo::keys = {0x1E61};  // 'a'
    ASSERT_TRUE(Read(Crlf(Triangle)));
    EXPECT_EQ(RecordingIo::keys.size(), 1u);
}

TEST_F(SceneReader, RunningOutOfMemoryEndsWithAMessage) {
    PrecisionFactor = 32;
    std::string scene = "ka\ntm 1 0 0 0 1 0 0 0 1\nof 0 0 0\nco 1\n";
    // Twenty spheres of 8192 facets each need far more than the 200 KiB allowed below. Their radii
    // differ, so none is a copy of another.
    for (int i = 0; i < 20; ++i) scene += "ba " + std::to_string(1000 + i) + " 1 1\n";
    scene += "ke\n";
    EXPECT_EXIT(
        {
            SetHeapLimit(HeapInUse() + 200 * 1024);
            Read(Crlf(scene));
        },
        ::testing::ExitedWithCode(1), "\\[Nicht genügend Speicher\\]");
}

// Damaged files end normally or with the syntax-error exit, never with a crash.
TEST_F(SceneReader, DamagedFilesNeverCrash) {
    const std::string good = Crlf(
        "rm test\n" + Triangle +
        "ka\ntm 1 0 0 0 1 0 0 0 1\nof 1 2 3\nco 1 2 3\nba 50 0.5 1\npa 1 2 3\nlu 4 5 6\npe\nke\n");
    // Code 0 comes from the `_Exit` after a completed Read, and code 1 from a reported error. A
    // signal or any other exit code fails the test.
    const auto endsCleanly = [](int status) {
        return ::testing::ExitedWithCode(0)(status) || ::testing::ExitedWithCode(1)(status);
    };
    // The fixed seed gives the same damaged files on every run, so a failure can be repeated.
    std::mt19937 random(7);
    const std::string alphabet = "katmofcopalslupebake rm0123456789-$.e\r\n\t\x1a\x01\xff";
    for (int round = 0; round < 40; ++round) {
        // Made outside the child process, so the generator's state advances from round to round.
        // The rounds make one to five changes in turn.
        const std::string damaged = Damaged(good, alphabet, 1 + round % 5, random);
        EXPECT_EXIT(
            {
                Read(damaged);
                std::_Exit(0);
            },
            endsCleanly, "")
            << damaged;
    }
}

// Every sample scene reads: bodies, and as many polygons as the corner list holds.
TEST_F(SceneReader, ReadsTheSampleScenes) {
    const std::filesystem::path samples = std::filesystem::path(KUBOLUX_SOURCE_DIR) / "scenes";
    if (!std::filesystem::exists(samples)) GTEST_SKIP() << "no sample scenes";
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(samples)) {
        if (entry.path().extension() != ".3dd") continue;
        FreeScene();
        name = entry.path().string();
        ASSERT_TRUE(ReadScene(name)) << name;
        EXPECT_GT(BodyCount, 0) << name;
        for (uint16_t n = 1; n <= BodyCount; ++n) {
            const Body& b = Bodies[n];
            int32_t polygons = 0;
            for (int32_t i = 0; i < b.CornerCount; ++i) {
                const uint8_t kind = CornerAt(b.Corners + i).Kind;
                // The mask removes the CornerLast flag, so a polygon of a single corner counts
                // too. Each polygon has exactly one start corner.
                if ((kind & CornerKindMask) == CornerStart) ++polygons;
                const uint32_t vertex = CornerAt(b.Corners + i).Vertex;
                // A corner may only refer to points of its own body, which lie in one run from
                // `Points` on.
                EXPECT_TRUE(vertex >= b.Points &&
                            vertex < b.Points + static_cast<uint32_t>(b.PointCount));
            }
            EXPECT_EQ(polygons, b.PolygonCount) << name << " body " << n;
        }
        ++read;
    }
    // Fails when the directory exists but holds no scene, which would otherwise pass without
    // testing anything.
    EXPECT_GT(read, 0);
}

TEST(PolygonDone, ShowsPercentagesAbove100Unchanged) {
    RecordingIo::Install();
    FreeScene();
    // PolygonDone counts into the current body, so one has to be started first.
    ASSERT_TRUE(StartBody());
    EstimatedPolygons = 1;
    StartProgress(0, 0);
    for (int i = 0; i < 10; ++i) PolygonDone();
    const std::vector<std::string> expected = {"100", "200", "300", "400", "500",
                                               "600", "700", "800", "900", "1000"};
    EXPECT_EQ(RecordingIo::drawn, expected);
    EXPECT_EQ(Bodies[1].PolygonCount, 10);
    FreeScene();
}

struct PercentCase {
    uint16_t total;                  // TotalPolygons of the bodies before
    uint16_t estimated;              // EstimatedPolygons
    std::vector<std::string> drawn;  // after one more polygon
};

TEST(PolygonDone, PercentageIn32BitsOfTheCountMod65536) {
    // In the first case 1001 · 100 / 2000 is 50. In the third the count becomes 0, which equals
    // the starting percentage, so nothing is drawn. In the last 1000 · 100 / 65536 is 1.
    const PercentCase cases[] = {
        {1000, 2000, {" 50"}},    // 1001 · 100 does not fit 16 bits
        {65534, 65535, {"100"}},  // 65535 · 100 div 65535
        {65535, 100, {}},         // the count wraps to 0: nothing changes
        {999, 0, {"  1"}},        // an estimate wrapped to 0 stands for 65536
    };
    for (const auto& c : cases) {
        RecordingIo::Install();
        FreeScene();
        ASSERT_TRUE(StartBody());
        TotalPolygons = c.total;
        EstimatedPolygons = c.estimated;
        StartProgress(0, 0);
        PolygonDone();
        EXPECT_EQ(RecordingIo::drawn, c.drawn) << c.total << " / " << c.estimated;
    }
    FreeScene();
}

TEST(PolygonDone, LooksForEscOnlyWhenThePercentageChanges) {
    RecordingIo::Install();
    FreeScene();
    ASSERT_TRUE(StartBody());
    // With 1000 expected, nine polygons stay below one percent and the tenth reaches 10 · 100 /
    // 1000 = 1.
    EstimatedPolygons = 1000;
    StartProgress(0, 0);
    RecordingIo::keys = {0x011B};
    for (int i = 0; i < 9; ++i) PolygonDone();  // 0 % all along: Esc stays waiting
    EXPECT_TRUE(RecordingIo::drawn.empty());
    EXPECT_EQ(RecordingIo::keys.size(), 1u);
    EXPECT_EXIT(PolygonDone(), ::testing::ExitedWithCode(128), "");  // 1 %
    FreeScene();
}

}  // namespace
