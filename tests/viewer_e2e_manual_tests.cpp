// viewer_e2e_manual_tests.cpp -- manual control run headless: keys, status field, groups, help
// screen.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos/cp437.h"
#include "scene/transform.h"
#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

// Drives the viewer's manual control with scripted keys and mouse moves and reads the result back
// from screenshots. RunManual puts the keys under test between those that enter manual control and
// those that leave the program, so they must not end inside a dialog. Results are checked mostly
// by status text at fixed pixel positions or by comparing the picture windows of two shots, often
// one that reaches the same view in another way. Scenes made by WriteSevenBodies have to be
// written before the run that loads them.
const std::vector<std::string> House = {"haus.3dd", "/d9600", "/f2000"};
const std::vector<std::string> Bodies7 = {"sieben.3dd", "/d9600", "/f2000"};

// Status field rows at 800 × 600 (font 8 × 14): heading, values, group line.
constexpr int HeadingY = 553, ValuesY = 553 + 14 + 3, GroupY = 599 - 14;
// The values start below the fourth heading: 19 characters of 8 pixels give x = 152. By the sums
// above, ValuesY is 570 and GroupY 585.
constexpr int ValuesX = 19 * 8;  // TextWidth of "Alpha Beta  Gamma  "
const Pixel Grey{128, 128, 128};

// The fixed widths are part of the check, because a shorter number has to be padded with blanks:
// (9600, 2000, 250, 6) gives " 9600   2000      250      6 Grad". Values that keep to their widths
// make 33 characters, which fit the buffer.
std::string ValuesText(int distance, int focal, int offsetStep, int degrees) {
    char text[64];
    std::snprintf(text, sizeof text, "%5d  %5d     %4d    %3d Grad", distance, focal, offsetStep,
                  degrees);
    return text;
}

// The blank after each key separates it from the next, so callers can append more keys directly.
// Zero or less gives an empty script.
std::string Repeat(const std::string& key, int n) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += key + " ";
    return keys;
}

// Offsets of the seven bodies of sieben.3dd (a square of edge 800 each).
struct Offset {
    int x, y, z;
};
// Index 0 is body 1. The sums over all seven, -1, -101 and -17, are not divisible by 7, which lets
// the group test see how the mean is rounded. Body 4 at the origin is the one seen at the
// picture's centre.
const Offset SevenOffsets[7] = {{-3000, 0, 0},     {-2000, 100, 0}, {-1001, -301, 33}, {0, 0, 0},
                                {1000, 200, -100}, {2000, 0, 0},    {3000, -100, 50}};

class Manual : public ViewerTest {
protected:
    // Seven squares; body 1 may get another matrix and offset.
    void WriteSevenBodies(const std::string& name,
                          const std::string& firstMatrix = "1 0 0 0 1 0 0 0 1",
                          Offset firstOffset = SevenOffsets[0]) {
        // Binary mode keeps CR LF as written. The stream is closed when the method returns, so the
        // file is complete before a run reads it.
        std::ofstream out(dir / name, std::ios::binary);
        out << "rm sieben Quadrate\r\n";
        for (int b = 0; b < 7; ++b) {
            // Only body 1 can differ; the other six stay the same so that two scenes can be
            // compared as pictures.
            const Offset o = b == 0 ? firstOffset : SevenOffsets[b];
            out << "ka\r\ntm " << (b == 0 ? firstMatrix : "1 0 0 0 1 0 0 0 1") << "\r\nof " << o.x
                << " " << o.y << " " << o.z << "\r\nco 255 " << 30 * b << " 0\r\n"
                << "pa -400 -400 0\r\nls -400 400 0\r\nls 400 400 0\r\nls 400 -400 "
                   "0\r\npe\r\nke\r\n";
        }
    }
    // Runs manual control from the title menu with `keys`, then leaves it and the program.
    RunResult RunManual(const std::vector<std::string>& args, const std::string& keys) {
        // The first Esc leaves manual control, the second the title menu. A question still open at
        // that point would take the first Esc and upset the end.
        RunResult run = Run(args, IntoManual + " " + keys + " Esc Esc");
        EXPECT_EQ(run.exitCode, 0) << keys << "\n" << run.out;
        return run;
    }
};

TEST_F(Manual, EntryShowsThePictureAndTheStatusField) {
    RunManual(House, ShotKey("entry.png"));
    const Image entry = Shot("entry.png");
    EXPECT_TRUE(
        TextAt(entry, 0, HeadingY, "Alpha Beta  Gamma  Entf. Brennw. Offs.Step Rotat.Step", Grey));
    // 9600 and 2000 come from the options; 250 and 6 are the steps manual control starts with, on
    // which the step tests build.
    EXPECT_TRUE(TextAt(entry, ValuesX, ValuesY, ValuesText(9600, 2000, 250, 6), Grey));
    for (int column = 0; column < 3; ++column)
        EXPECT_TRUE(TextAt(entry, 8 + 48 * column, 569, "0", Grey)) << column;
    EXPECT_TRUE(TextAt(entry, 0, GroupY, "Fixpunkt:0,0,0", Grey));
    EXPECT_TRUE(TextAt(entry, 799 - 17 * 8, GroupY, "(c) Team KUBOLUX4", {0, 0, 255}));
    EXPECT_GT(entry.NonBlack(0, 0, 799, PictureBottom), 1000);
}

TEST_F(Manual, OffsetStepAndRotationStepKeys) {
    // The offset step starts at 250 and changes by 10 above 100, by 1 below: 15 times "-" gives
    // 250 - 150 = 100, the 16th gives 99, and 114 in all reach the floor of 1. At 100 itself "-"
    // takes 1 but "+" adds 10. The rotation step moves by 1° from 6° and stops at 0°.
    struct Case {
        std::string keys;
        int offsetStep, degrees;
    } cases[] = {
        {Repeat("\"-\"", 15), 100, 6},
        {Repeat("\"-\"", 16), 99, 6},
        {Repeat("\"-\"", 114), 1, 6},
        {Repeat("\"-\"", 116), 1, 6},                   // stays at 1
        {Repeat("\"-\"", 16) + "\"+\"", 100, 6},        // 99 + 1
        {Repeat("\"-\"", 15) + "\"+\"", 110, 6},        // 100 + 10
        {Repeat("\"-\"", 15) + "\"+\" \"-\"", 100, 6},  // 110 - 10
        {Repeat("\"/\"", 5), 250, 1},
        {Repeat("\"/\"", 6), 250, 0},
        {Repeat("\"/\"", 7), 250, 0},  // stops at 0°
        {Repeat("\"/\"", 7) + "\"*\"", 250, 1},
        {Repeat("\"*\"", 3), 250, 9},
    };
    for (const Case& c : cases) {
        RunManual(House, c.keys + ShotKey("values.png"));
        EXPECT_TRUE(TextAt(Shot("values.png"), ValuesX, ValuesY,
                           ValuesText(9600, 2000, c.offsetStep, c.degrees), Grey))
            << c.keys;
    }
}

TEST_F(Manual, DistanceAndFocalLengthWrapAsUnsigned16Bit) {
    // Home takes the offset step of 250 off the distance and End adds it; Del and Ins do the same
    // with the focal length. 100 - 250 = -150 becomes 65536 - 150 = 65386, and 65500 + 250 = 65750
    // becomes 65750 - 65536 = 214.
    struct Case {
        std::vector<std::string> args;
        std::string keys;
        int distance, focal;
    } cases[] = {
        {{"haus.3dd", "/d100", "/f2000"}, "Home", 65386, 2000},  // 100 - 250
        {{"haus.3dd", "/d65500", "/f2000"}, "End", 214, 2000},
        {House, "Home Home End", 9350, 2000},
        {House, "Ins Ins", 9600, 2500},
        {{"haus.3dd", "/d9600", "/f100"}, "Del", 9600, 65386},
    };
    for (const Case& c : cases) {
        RunManual(c.args, c.keys + ShotKey("values.png"));
        EXPECT_TRUE(TextAt(Shot("values.png"), ValuesX, ValuesY,
                           ValuesText(c.distance, c.focal, 250, 6), Grey))
            << c.keys;
    }
}

TEST_F(Manual, SelectingBodiesShowsTheGroupAndItsFixpoint) {
    WriteSevenBodies("sieben.3dd");
    // The fixpoint is the mean of the selected bodies' offsets in integers: for bodies 3 and 5 the
    // y sum -301 + 200 = -101 gives -50, not -51. With a body already selected, "00" clears the
    // group instead of completing it.
    struct Case {
        std::string keys, text;
    } cases[] = {
        {"\"05\"", " 5 Fixpunkt:1000,200,-100"},
        {"\"05\" \"03\"", " 3 5 Fixpunkt:0,-50,-33"},    // (-1, -101, -67) / 2, towards zero
        {"\"05\" \"05\"", "Fixpunkt:0,0,0"},             // deselected again
        {"\"00\"", " 1 2 3 4 5 6 7 Fixpunkt:0,-14,-2"},  // (-1, -101, -17) / 7
        {"\"05\" \"00\"", "Fixpunkt:0,0,0"},             // any selected: none
        {"\"00\" \"00\"", "Fixpunkt:0,0,0"},
        {"\"00\" \"00\" \"00\"", " 1 2 3 4 5 6 7 Fixpunkt:0,-14,-2"},
        {"\"08\"", "Fixpunkt:0,0,0"},  // no body 8
        {"\"99\"", "Fixpunkt:0,0,0"},
        {"\"4\" \"x\"", "Fixpunkt:0,0,0"},  // beeps
        // a typed fixpoint: "08" leaves it, "05" replaces it
        {"\"f\" \"1\" Enter \"2\" Enter \"3\" Enter", "Fixpunkt:1,2,3"},
        {"\"f\" \"1\" Enter \"2\" Enter \"3\" Enter \"08\"", "Fixpunkt:1,2,3"},
        {"\"f\" \"1\" Enter \"2\" Enter \"3\" Enter \"05\"", " 5 Fixpunkt:1000,200,-100"},
    };
    for (const Case& c : cases) {
        RunResult run = RunManual(Bodies7, c.keys + ShotKey("group.png"));
        const Image group = Shot("group.png");
        EXPECT_TRUE(TextAt(group, 0, GroupY, c.text, Grey)) << c.keys;
        // Tests the middle of the character cell behind the text: a group line that got shorter
        // must not leave its old end on the screen.
        EXPECT_TRUE(group.Black(static_cast<int>(c.text.size()) * 8 + 4, GroupY + 6)) << c.keys;
        EXPECT_EQ(run.TraceCount("bell"), c.keys == "\"4\" \"x\"" ? 1 : 0) << c.keys;
    }
}

TEST_F(Manual, TwoDigitNumbersFollowWithoutAGap) {
    // Bodies 9, 10 and 12 lie at x = 800, 900 and 1100, so their mean is 2800 / 3 = 933, cut to an
    // integer. Numbers take two columns each, hence " 91012".
    std::ofstream out(dir / "zwoelf.3dd", std::ios::binary);
    for (int b = 0; b < 12; ++b)
        out << "ka\r\ntm 1 0 0 0 1 0 0 0 1\r\nof " << 100 * b << " 0 0\r\nco 255 255 255\r\n"
            << "pa 0 0 0\r\nls 0 100 0\r\nls 100 100 0\r\npe\r\nke\r\n";
    // Closed by hand, as the stream lives to the end of the test and the program has to find the
    // file complete.
    out.close();
    RunManual({"zwoelf.3dd", "/d9600", "/f2000"}, "\"09\" \"10\" \"12\"" + ShotKey("group.png"));
    EXPECT_TRUE(TextAt(Shot("group.png"), 0, GroupY, " 91012 Fixpunkt:933,0,0", Grey));
}

TEST_F(Manual, DigitKeysRedrawOnlyTheGroupLine) {
    // "y" in filled mode clears the picture window and draws nothing (twice:
    // buffering on and off again); the digits after it leave the window
    // empty, a cursor key draws the picture
    RunManual(House, "\"c\" \"y\" \"y\"" + ShotKey("cleared.png") + "\"01\"" +
                         ShotKey("digits.png") + "\"+\"" + ShotKey("plus.png") + "Up" +
                         ShotKey("drawn.png"));
    const Image cleared = Shot("cleared.png"), digits = Shot("digits.png");
    EXPECT_EQ(cleared.NonBlack(0, 0, 799, PictureBottom), 0);
    EXPECT_EQ(digits.NonBlack(0, 0, 799, PictureBottom), 0);
    // The comparison stops at row 584, just above the group line, which is the one thing the
    // digits may redraw.
    EXPECT_TRUE(digits.SameRows(cleared, 0, GroupY - 1));
    EXPECT_TRUE(TextAt(digits, 0, GroupY, " 1 Fixpunkt:", Grey));
    EXPECT_EQ(Shot("plus.png").NonBlack(0, 0, 799, PictureBottom), 0);
    EXPECT_GT(Shot("drawn.png").NonBlack(0, 0, 799, PictureBottom), 10000);
}

TEST_F(Manual, YInWireFrameDoesNothing) {
    RunManual(House, ShotKey("before.png") + "\"y\"" + ShotKey("after.png") + "\"c\"" +
                         ShotKey("filled.png"));
    EXPECT_EQ(Shot("after.png"), Shot("before.png"));
    // and buffering stayed off: the filled picture is as without "y"
    RunManual(House, "\"c\"" + ShotKey("plain.png"));
    EXPECT_EQ(Shot("filled.png"), Shot("plain.png"));
}

TEST_F(Manual, ResetShowsTheEntryPictureWithTheIdentityRotation) {
    // The keys below change what "r" has to undo: the turn of the whole picture, a turn and a
    // shift of body 2, the distance, the focal length and the light. The light shows only in
    // filled pictures, hence the second mode.
    for (const std::string mode : {"", "\"c\" "}) {
        RunManual(House, mode + ShotKey("entry.png") +
                             "Up Right PgUp \"02\" Up \"v\" Left PgDn Home Home Ins " +
                             "\"l\" \"0\" Enter \"0\" Enter \"0\" Enter \"r\"" +
                             ShotKey("reset.png") + "\"m\"" + ShotKey("values.png"));
        const Image entry = Shot("entry.png"), reset = Shot("reset.png");
        EXPECT_TRUE(reset.SameRows(entry, 0, PictureBottom)) << mode;
        // the values line follows the picture ("m" changes nothing visible)
        EXPECT_TRUE(
            TextAt(Shot("values.png"), ValuesX, ValuesY, ValuesText(9600, 2000, 250, 6), Grey))
            << mode;
    }
}

TEST_F(Manual, EscRestoresTheSceneAndKeepsTheTurn) {
    // turned, then body 2 moved and turned; after Esc and a new entry only the turn is left
    RunManual(House, "Right" + ShotKey("turned.png") + "\"02\" Up \"v\" Left Left Esc " +
                         IntoManual + ShotKey("again.png"));
    const Image turned = Shot("turned.png"), again = Shot("again.png");
    EXPECT_TRUE(again.SameRows(turned, 0, PictureBottom));
    // the group, the steps and the fixpoint start afresh
    EXPECT_TRUE(TextAt(again, 0, GroupY, "Fixpunkt:0,0,0", Grey));
    // A fresh entry must look different, or the comparison above would also pass if Esc had lost
    // the turn.
    RunManual(House, ShotKey("entry.png"));
    EXPECT_FALSE(again.SameRows(Shot("entry.png"), 0, PictureBottom));
}

TEST_F(Manual, PgUpInMoveModeMovesTheGroupAwayAlongTheSceneZ) {
    WriteSevenBodies("sieben.3dd");
    // One PgUp moves by the offset step, so body 1 goes from z = 0 to z = 250. This second scene
    // has it there from the start and gives the expected picture.
    WriteSevenBodies("weiter.3dd", "1 0 0 0 1 0 0 0 1", {-3000, 0, 250});
    RunManual(Bodies7, "\"01\" \"v\" PgUp" + ShotKey("moved.png"));
    RunManual({"weiter.3dd", "/d9600", "/f2000"}, ShotKey("further.png"));
    const Image moved = Shot("moved.png");
    EXPECT_TRUE(moved.SameRows(Shot("further.png"), 0, PictureBottom));
    EXPECT_TRUE(TextAt(moved, 799 - 6 * 8, HeadingY, "VERSCH", Grey));
}

TEST_F(Manual, OneBodyAtItsFixpointTurnsInPlace) {
    // body 1 selected alone: the fixpoint is its offset, Up turns it by 6° about X there
    Matrix turned = IdentityMatrix;
    // 6° is the rotation step at entry, so this is the matrix that one Up has to give body 1.
    RotateX(turned, DegToRad(6));
    // Room for nine numbers of up to 16 characters and eight blanks, 152 in all, plus the final
    // zero. Nine significant digits are enough to write a single-precision value and read it back
    // unchanged.
    char matrix[160];
    std::snprintf(matrix, sizeof matrix, "%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g",
                  turned[0][0], turned[0][1], turned[0][2], turned[1][0], turned[1][1],
                  turned[1][2], turned[2][0], turned[2][1], turned[2][2]);
    WriteSevenBodies("sieben.3dd");
    WriteSevenBodies("gekippt.3dd", matrix);
    RunManual(Bodies7, ShotKey("entry.png") + "\"01\" Up" + ShotKey("turned.png"));
    RunManual({"gekippt.3dd", "/d9600", "/f2000"}, ShotKey("expected.png"));
    const Image turnedShot = Shot("turned.png");
    EXPECT_TRUE(turnedShot.SameRows(Shot("expected.png"), 0, PictureBottom));
    EXPECT_FALSE(turnedShot.SameRows(Shot("entry.png"), 0, PictureBottom));
    EXPECT_TRUE(TextAt(turnedShot, 0, GroupY, " 1 Fixpunkt:-3000,0,0", Grey));
}

TEST_F(Manual, HelpScreenListsTheKeysInTheirColours) {
    // Uses Run, because IntoManual would already have passed the help pages that appear on the way
    // from the title menu.
    RunResult run = Run(
        House, "Enter" + ShotKey("page1.png") + "Space" + ShotKey("page2.png") + "Space Esc Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const Image page1 = Shot("page1.png"), page2 = Shot("page2.png");
    const Pixel white{255, 255, 255}, yellow{255, 255, 0}, cyan{0, 255, 255}, red{255, 0, 0};
    EXPECT_TRUE(TextAt(page1, 0, 0, "Folgende Funktionen sind verfügbar:"_cp437, white));
    EXPECT_TRUE(TextAt(page1, 0, 17, std::string(35, '\xc4'), white));  // 35 × "─"
    // Entry i here belongs to entry i of `texts`, and the loop below takes 32 from both, so a new
    // key needs its text at the same place and a higher bound.
    const std::string_view names[] = {
        "\x18",  "\x19", "\x1a", "\x1b", "Bild\x18", "Bild\x19", "Pos1",   "Ende",
        "Einfg", "Entf", "+",    "-",    "*",        "/",        "01..99", "00",
        "F",     "V",    "C",    "T",    "Y",        "Z",        "B",      "L",
        "R",     "P",    "O",    "A",    "S",        "D",        "M",      "F1"};
    const std::string_view texts[] = {
        "Bild hochkippen                  / Gruppe hochschieben",
        "Bild 'runterkippen               / Gruppe runterschieben",
        "Bild nach rechts schwenken       / Gruppe nach rechts schieben",
        "Bild nach links schwenken        / Gruppe nach links schieben",
        "Bild gegen Uhrzeigersinn rotieren/ Gruppe nach hinten schieben",
        "Bild im Uhrzeigersinn rotieren   / Gruppe nach vorne schieben",
        "Bild näher"_cp437,
        "Bild weiter",
        "Brennweite erhöhen"_cp437,
        "Brennweite senken",
        "Verschiebe-Schrittweite erhöhen"_cp437,
        "Verschiebeschrittweite senken",
        "Rotationswinkel erhöhen"_cp437,
        "Rotationswinkel senken",
        "Körper Nr. für Gruppe (de-)selektieren"_cp437,
        "Alle Körper für Gruppe (de-)selektieren"_cp437,
        "Fixpunkt (für Gruppe) neu eingeben"_cp437,
        "Verschiebemodus ein-/ausschalten (wirkt nur bei Gruppe)",
        "Wechsel Linien/Flächen"_cp437,
        "Flächendarst. mit/ohne Rückseiten"_cp437,
        "Gepufferte Flächendarstellung ein-/ausschalten"_cp437,
        "Statusfeld ein-/ausschalten",
        "Beleuchtung aus-/einschalten",
        "Lichtquelle neu eingeben",
        "Alle Bildparameter zurücksetzen"_cp437,
        "Animationssequenz laden und abspielen",
        "Animationssequenz laden und rückwärts abspielen"_cp437,
        "Bild am Anfang der Animationssequenz hinzufügen"_cp437,
        "Bild am Ende der Animationssequenz hinzufügen"_cp437,
        "Bild aus einer Animationssequenz löschen"_cp437,
        "Metafileerzeugung ein-/ausschalten",
        "Hilfe (Dieser Bildschirm)",
    };
    for (int row = 0; row < 32; ++row) {
        // Heading and rule take the first two lines of 17 pixels: row 0 stands at y = 34, row 31
        // at y = 561. The colon is in column 6, right behind the longest name, "01..99".
        const int y = 17 * (row + 2);
        EXPECT_TRUE(TextAt(page1, 0, y, names[row], yellow)) << row;
        EXPECT_TRUE(TextAt(page1, 6 * 8, y, ": " + std::string(texts[row]), cyan)) << row;
    }
    // the full message area asks for a key; the note follows on a page of its own
    EXPECT_TRUE(FindText(page1, "<Weiter mit beliebiger Taste...>", cyan).Found());
    EXPECT_TRUE(TextAt(
        page2, 0, 17,
        "In der untersten Zeile wird die aktuelle Gruppe mit ihrem Fixpunkt angezeigt.", red));
    EXPECT_EQ(page2.NonBlack(0, 0, 799, 16), 0);
}

TEST_F(Manual, F1HAndQuestionMarkShowTheHelpScreenAgain) {
    RunResult first = Run(House, "Enter" + ShotKey("entry.png") + "Space Space Esc Esc");
    const Image entry = Shot("entry.png");
    for (const std::string key : {"F1", "\"h\"", "\"?\""}) {
        // Two Space keys close the two help pages, and only then does the last shot show manual
        // control.
        RunManual(House, key + ShotKey("help.png") + "Space Space" + ShotKey("back.png"));
        // the blinking cursor of the prompt's line may differ
        EXPECT_TRUE(Shot("help.png").SameRows(entry, 0, 599 - 14 - 1)) << key;
        EXPECT_TRUE(TextAt(Shot("back.png"), 0, HeadingY, "Alpha Beta  Gamma  ", Grey)) << key;
    }
}

TEST_F(Manual, UnlistedKeysBeepAndChangeNothing) {
    RunResult run =
        RunManual(House, ShotKey("before.png") + "\"x\" \"g\" Enter Tab Backspace F2 F12" +
                             ShotKey("after.png"));
    // One beep for each of the seven keys sent, Enter among them: it selects in the title menu but
    // means nothing here.
    EXPECT_EQ(run.TraceCount("bell"), 7);
    EXPECT_EQ(Shot("after.png"), Shot("before.png"));
}

TEST_F(Manual, ZSwitchesTheStatusFieldOffAndOn) {
    // Up and Down cancel each other, as do "+" and "-", so the values at the end are those at
    // entry. Body 1 stays selected: keys work while the field is off, and the second "z" shows
    // their result.
    RunManual(House, ShotKey("entry.png") + "\"z\"" + ShotKey("off.png") + "Up Down \"01\" \"+\"" +
                         ShotKey("still_off.png") + "\"-\" \"z\"" + ShotKey("on.png"));
    const Image entry = Shot("entry.png"), off = Shot("off.png"), on = Shot("on.png");
    EXPECT_EQ(off.NonBlack(0, HeadingY, 799, 599), 0);
    EXPECT_TRUE(off.SameRows(entry, 0, PictureBottom));
    // no angles, values or group line while it is off
    EXPECT_EQ(Shot("still_off.png").NonBlack(0, HeadingY, 799, 599), 0);
    EXPECT_TRUE(TextAt(on, 0, HeadingY, "Alpha Beta  Gamma  Entf.", Grey));
    EXPECT_TRUE(TextAt(on, ValuesX, ValuesY, ValuesText(9600, 2000, 250, 6), Grey));
    EXPECT_TRUE(TextAt(on, 0, GroupY, " 1 Fixpunkt:", Grey));
}

TEST_F(Manual, CBAndTSwitchTheDrawingOptions) {
    // All shots come from one run, so the order counts: the light is switched on again before the
    // turn, and 30 times 6° makes the 180°.
    WriteSevenBodies("sieben.3dd");
    // the squares face the viewer; turned by 180° about Y they face away and
    // are left out until "t" lets back faces be drawn
    RunManual(Bodies7, "\"c\"" + ShotKey("filled.png") + "\"b\"" + ShotKey("unlit.png") + "\"b\" " +
                           Repeat("Right", 30) + ShotKey("behind.png") + "\"t\"" +
                           ShotKey("drawn.png") + "\"t\"" + ShotKey("again.png") + "\"c\"" +
                           ShotKey("wire.png"));
    const Image filled = Shot("filled.png"), unlit = Shot("unlit.png"), behind = Shot("behind.png");
    const Pixel centre = filled.At(CentreX, CentreY);  // body 4 at the origin
    EXPECT_FALSE(centre == Pixel{});
    EXPECT_TRUE(unlit.Black(CentreX, CentreY));
    EXPECT_GT(unlit.NonBlack(0, 0, 799, PictureBottom), 100);  // outlines
    EXPECT_EQ(behind.NonBlack(0, 0, 799, PictureBottom), 0);
    EXPECT_GT(Shot("drawn.png").NonBlack(0, 0, 799, PictureBottom), 10000);
    EXPECT_EQ(Shot("again.png"), behind);
    const Image wire = Shot("wire.png");
    // A wire frame draws only edges, so the middle of body 4's square, 400 units from each edge,
    // stays black.
    EXPECT_TRUE(wire.Black(CentreX, CentreY));
    EXPECT_GT(wire.NonBlack(0, 0, 799, PictureBottom), 100);
}

TEST_F(Manual, LightSourceAndFixpointAreTypedOnTheBottomLine) {
    // The Y question gets Enter alone, which keeps the present value, whereas X and Z are typed.
    // Each shot is taken while its question waits for input.
    RunManual(House, "\"c\"" + ShotKey("lit.png") + "\"l\"" + ShotKey("x.png") +
                         "\"-\" \"4\" Enter" + ShotKey("y.png") + "Enter" + ShotKey("z.png") +
                         "\"2\" \"0\" Enter" + ShotKey("moved.png") + "\"f\"" + ShotKey("fix.png") +
                         "Esc Enter Enter");
    // the prompts in the status field's grey
    const Pixel prompt = Grey;
    const Place x = FindText(Shot("x.png"), "X-Koordinate des Lichtpunktes: ", prompt);
    ASSERT_TRUE(x.Found());
    EXPECT_EQ(x.x, 0);
    EXPECT_EQ(x.y, GroupY);
    EXPECT_TRUE(TextAt(Shot("y.png"), 0, GroupY, "Y-Koordinate des Lichtpunktes: ", prompt));
    EXPECT_TRUE(TextAt(Shot("z.png"), 0, GroupY, "Z-Koordinate des Lichtpunktes: ", prompt));
    // the light now at (-4, 24000, 20): the picture is lit differently, the group line is back
    const Image moved = Shot("moved.png");
    EXPECT_FALSE(moved.SameRows(Shot("lit.png"), 0, PictureBottom));
    EXPECT_TRUE(TextAt(moved, 0, GroupY, "Fixpunkt:0,0,0", Grey));
    EXPECT_TRUE(TextAt(Shot("fix.png"), 0, GroupY, "X-Koordinate des Fixpunktes: ", prompt));
}

// A button held when the script ends can never be let go headless: the
// program that waits for its release ends as by Ctrl-Break, in manual control
// and in the title menu, instead of waiting for ever.
TEST_F(Manual, AButtonHeldAfterTheScriptEndsAsByCtrlBreak) {
    // Neither script lets the button go again. The second element is written as std::string
    // because the braced list needs elements of one type.
    for (const std::string& keys : {IntoManual + " button:left", std::string("button:left")}) {
        RunResult run = Run(House, keys);
        EXPECT_EQ(run.exitCode, 255) << keys << "\n" << run.out;
    }
}

TEST_F(Manual, MouseMotionTurnsAndButtonsGiveTheirKeys) {
    // One key stands for 48 units across or 32 units up or down. With both buttons held the same
    // motions give Home, End and PgUp instead of the cursor keys. "button:none" has to follow,
    // since a button still held at the end of the script would end the run with 255.
    struct Case {
        std::string mouse, keys;
    } cases[] = {
        {"mouse:48,0", "Right"},
        {"mouse:-48,0", "Left"},
        {"mouse:0,-32", "Up"},
        {"mouse:0,32", "Down"},
        {"button:both mouse:-48,0 button:none", "Home"},
        {"button:both mouse:48,0 button:none", "End"},
        {"button:both mouse:0,-32 button:none", "PgUp"},
    };
    for (const Case& c : cases) {
        RunManual(House, c.keys + ShotKey("keys.png"));
        RunManual(House, c.mouse + ShotKey("mouse.png"));
        EXPECT_EQ(Shot("mouse.png"), Shot("keys.png")) << c.mouse;
    }
    // left: Enter, which beeps; right: Esc, which leaves for the title menu
    RunResult left = RunManual(House, "button:left button:none");
    EXPECT_EQ(left.TraceCount("bell"), 1);
    // Run, not RunManual: the right button replaces the Esc that leaves manual control, so a
    // single Esc is left for the menu.
    RunResult right =
        Run(House, IntoManual + " button:right button:none" + ShotKey("menu.png") + "Esc");
    EXPECT_EQ(right.exitCode, 0) << right.out;
    EXPECT_EQ(MenuMarks(Shot("menu.png")), Marks({4}));
}

TEST_F(Manual, ClockRunsWithTheMouseKeysPaused) {
    const std::vector<std::string> clock = {"uhr.3dd", "/d4000", "/f2000", "/u"};
    // the status field is off under option U; "z" shows it, the mouse turns nothing
    RunResult run = Run(clock, "\"z\" mouse:0,-64 wait:1500" + ShotKey("clock.png") + "Esc" +
                                   ShotKey("menu.png") + "Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const Image shot = Shot("clock.png");
    EXPECT_TRUE(TextAt(shot, 0, HeadingY, "Alpha Beta  Gamma  Entf.", Grey));
    // The 64 units upwards would be two Up keys of 6° each if the mouse were translated here; the
    // first angle stays 0.
    EXPECT_TRUE(TextAt(shot, 8, 569, "0 ", Grey));
    // back in the title menu the translation runs again: the held-back motion is two Up keys
    EXPECT_EQ(MenuMarks(Shot("menu.png")), Marks({2}));
}

}  // namespace
