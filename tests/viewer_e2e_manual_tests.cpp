// viewer_e2e_manual_tests.cpp -- manual control run headless: keys, status field, groups, help screen.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "scene/transform.h"
#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

const std::vector<std::string> House = {"haus.3dd", "/d9600", "/f2000"};
const std::vector<std::string> Bodies7 = {"sieben.3dd", "/d9600", "/f2000"};

// Status field rows at 800 × 600 (font 8 × 14): heading, values, group line.
constexpr int HeadingY = 553, ValuesY = 553 + 14 + 3, GroupY = 599 - 14;
constexpr int ValuesX = 19 * 8;  // TextWidth of "Alpha Beta  Gamma  "
const Pixel Grey{128, 128, 128};

std::string ValuesText(int distance, int focal, int offsetStep, int degrees) {
    char text[64];
    std::snprintf(text, sizeof text, "%5d  %5d     %4d    %3d Grad", distance, focal, offsetStep, degrees);
    return text;
}

std::string Repeat(const std::string& key, int n) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += key + " ";
    return keys;
}

// Offsets of the seven bodies of sieben.3dd (a square of edge 800 each).
struct Offset {
    int x, y, z;
};
const Offset SevenOffsets[7] = {{-3000, 0, 0}, {-2000, 100, 0}, {-1001, -301, 33}, {0, 0, 0},
                                {1000, 200, -100}, {2000, 0, 0}, {3000, -100, 50}};

class Manual : public ViewerTest {
protected:
    // Seven squares; body 1 may get another matrix and offset.
    void WriteSevenBodies(const std::string& name, const std::string& firstMatrix = "1 0 0 0 1 0 0 0 1",
                          Offset firstOffset = SevenOffsets[0]) {
        std::ofstream out(dir / name, std::ios::binary);
        out << "rm sieben Quadrate\r\n";
        for (int b = 0; b < 7; ++b) {
            const Offset o = b == 0 ? firstOffset : SevenOffsets[b];
            out << "ka\r\ntm " << (b == 0 ? firstMatrix : "1 0 0 0 1 0 0 0 1") << "\r\nof " << o.x << " " << o.y
                << " " << o.z << "\r\nco 255 " << 30 * b << " 0\r\n"
                << "pa -400 -400 0\r\nls -400 400 0\r\nls 400 400 0\r\nls 400 -400 0\r\npe\r\nke\r\n";
        }
    }
    // Runs manual control from the title menu with `keys`, then leaves it and the program.
    RunResult RunManual(const std::vector<std::string>& args, const std::string& keys) {
        RunResult run = Run(args, IntoManual + " " + keys + " Esc Esc");
        EXPECT_EQ(run.exitCode, 0) << keys << "\n" << run.out;
        return run;
    }
};

TEST_F(Manual, EntryShowsThePictureAndTheStatusField) {
    RunManual(House, ShotKey("entry.png"));
    const Image entry = Shot("entry.png");
    EXPECT_TRUE(TextAt(entry, 0, HeadingY, "Alpha Beta  Gamma  Entf. Brennw. Offs.Step Rotat.Step", Grey));
    EXPECT_TRUE(TextAt(entry, ValuesX, ValuesY, ValuesText(9600, 2000, 250, 6), Grey));
    for (int column = 0; column < 3; ++column) EXPECT_TRUE(TextAt(entry, 8 + 48 * column, 569, "0", Grey)) << column;
    EXPECT_TRUE(TextAt(entry, 0, GroupY, "Fixpunkt:0,0,0", Grey));
    EXPECT_TRUE(TextAt(entry, 799 - 17 * 8, GroupY, "(c) Team KUBOLUX4", {0, 0, 255}));
    EXPECT_GT(entry.NonBlack(0, 0, 799, PictureBottom), 1000);
}

TEST_F(Manual, OffsetStepAndRotationStepKeys) {
    struct Case {
        std::string keys;
        int offsetStep, degrees;
    } cases[] = {
        {Repeat("\"-\"", 15), 100, 6},
        {Repeat("\"-\"", 16), 99, 6},
        {Repeat("\"-\"", 114), 1, 6},
        {Repeat("\"-\"", 116), 1, 6},                       // stays at 1
        {Repeat("\"-\"", 16) + "\"+\"", 100, 6},            // 99 + 1
        {Repeat("\"-\"", 15) + "\"+\"", 110, 6},            // 100 + 10
        {Repeat("\"-\"", 15) + "\"+\" \"-\"", 100, 6},      // 110 - 10
        {Repeat("\"/\"", 5), 250, 1},
        {Repeat("\"/\"", 6), 250, 0},
        {Repeat("\"/\"", 7), 250, 0},                       // stops at 0°
        {Repeat("\"/\"", 7) + "\"*\"", 250, 1},
        {Repeat("\"*\"", 3), 250, 9},
    };
    for (const Case& c : cases) {
        RunManual(House, c.keys + ShotKey("values.png"));
        EXPECT_TRUE(TextAt(Shot("values.png"), ValuesX, ValuesY, ValuesText(9600, 2000, c.offsetStep, c.degrees), Grey))
            << c.keys;
    }
}

TEST_F(Manual, DistanceAndFocalLengthWrapAsUnsigned16Bit) {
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
        EXPECT_TRUE(TextAt(Shot("values.png"), ValuesX, ValuesY, ValuesText(c.distance, c.focal, 250, 6), Grey))
            << c.keys;
    }
}

TEST_F(Manual, SelectingBodiesShowsTheGroupAndItsFixpoint) {
    WriteSevenBodies("sieben.3dd");
    struct Case {
        std::string keys, text;
    } cases[] = {
        {"\"05\"", " 5 Fixpunkt:1000,200,-100"},
        {"\"05\" \"03\"", " 3 5 Fixpunkt:0,-50,-33"},           // (-1, -101, -67) / 2, towards zero
        {"\"05\" \"05\"", "Fixpunkt:0,0,0"},                    // deselected again
        {"\"00\"", " 1 2 3 4 5 6 7 Fixpunkt:0,-14,-2"},         // (-1, -101, -17) / 7
        {"\"05\" \"00\"", "Fixpunkt:0,0,0"},                    // any selected: none
        {"\"00\" \"00\"", "Fixpunkt:0,0,0"},
        {"\"00\" \"00\" \"00\"", " 1 2 3 4 5 6 7 Fixpunkt:0,-14,-2"},
        {"\"08\"", "Fixpunkt:0,0,0"},                           // no body 8
        {"\"99\"", "Fixpunkt:0,0,0"},
        {"\"4\" \"x\"", "Fixpunkt:0,0,0"},                      // beeps
        // a typed fixpoint: "08" leaves it, "05" replaces it
        {"\"f\" \"1\" Enter \"2\" Enter \"3\" Enter", "Fixpunkt:1,2,3"},
        {"\"f\" \"1\" Enter \"2\" Enter \"3\" Enter \"08\"", "Fixpunkt:1,2,3"},
        {"\"f\" \"1\" Enter \"2\" Enter \"3\" Enter \"05\"", " 5 Fixpunkt:1000,200,-100"},
    };
    for (const Case& c : cases) {
        RunResult run = RunManual(Bodies7, c.keys + ShotKey("group.png"));
        const Image group = Shot("group.png");
        EXPECT_TRUE(TextAt(group, 0, GroupY, c.text, Grey)) << c.keys;
        EXPECT_TRUE(group.Black(static_cast<int>(c.text.size()) * 8 + 4, GroupY + 6)) << c.keys;
        EXPECT_EQ(run.TraceCount("bell"), c.keys == "\"4\" \"x\"" ? 1 : 0) << c.keys;
    }
}

TEST_F(Manual, TwoDigitNumbersFollowWithoutAGap) {
    std::ofstream out(dir / "zwoelf.3dd", std::ios::binary);
    for (int b = 0; b < 12; ++b) out << "ka\r\ntm 1 0 0 0 1 0 0 0 1\r\nof " << 100 * b << " 0 0\r\nco 255 255 255\r\n"
                                      << "pa 0 0 0\r\nls 0 100 0\r\nls 100 100 0\r\npe\r\nke\r\n";
    out.close();
    RunManual({"zwoelf.3dd", "/d9600", "/f2000"}, "\"09\" \"10\" \"12\"" + ShotKey("group.png"));
    EXPECT_TRUE(TextAt(Shot("group.png"), 0, GroupY, " 91012 Fixpunkt:933,0,0", Grey));
}

TEST_F(Manual, DigitKeysRedrawOnlyTheGroupLine) {
    // "y" in filled mode clears the picture window and draws nothing (twice:
    // buffering on and off again); the digits after it leave the window
    // empty, a cursor key draws the picture
    RunManual(House, "\"c\" \"y\" \"y\"" + ShotKey("cleared.png") + "\"01\"" + ShotKey("digits.png") + "\"+\"" +
                         ShotKey("plus.png") + "Up" + ShotKey("drawn.png"));
    const Image cleared = Shot("cleared.png"), digits = Shot("digits.png");
    EXPECT_EQ(cleared.NonBlack(0, 0, 799, PictureBottom), 0);
    EXPECT_EQ(digits.NonBlack(0, 0, 799, PictureBottom), 0);
    EXPECT_TRUE(digits.SameRows(cleared, 0, GroupY - 1));
    EXPECT_TRUE(TextAt(digits, 0, GroupY, " 1 Fixpunkt:", Grey));
    EXPECT_EQ(Shot("plus.png").NonBlack(0, 0, 799, PictureBottom), 0);
    EXPECT_GT(Shot("drawn.png").NonBlack(0, 0, 799, PictureBottom), 10000);
}

TEST_F(Manual, YInWireFrameDoesNothing) {
    RunManual(House, ShotKey("before.png") + "\"y\"" + ShotKey("after.png") + "\"c\"" + ShotKey("filled.png"));
    EXPECT_EQ(Shot("after.png"), Shot("before.png"));
    // and buffering stayed off: the filled picture is as without "y"
    RunManual(House, "\"c\"" + ShotKey("plain.png"));
    EXPECT_EQ(Shot("filled.png"), Shot("plain.png"));
}

TEST_F(Manual, ResetShowsTheEntryPictureWithTheIdentityRotation) {
    for (const std::string mode : {"", "\"c\" "}) {
        RunManual(House, mode + ShotKey("entry.png") + "Up Right PgUp \"02\" Up \"v\" Left PgDn Home Home Ins " +
                             "\"l\" \"0\" Enter \"0\" Enter \"0\" Enter \"r\"" + ShotKey("reset.png") + "\"m\"" +
                             ShotKey("values.png"));
        const Image entry = Shot("entry.png"), reset = Shot("reset.png");
        EXPECT_TRUE(reset.SameRows(entry, 0, PictureBottom)) << mode;
        // the values line follows the picture ("m" changes nothing visible)
        EXPECT_TRUE(TextAt(Shot("values.png"), ValuesX, ValuesY, ValuesText(9600, 2000, 250, 6), Grey)) << mode;
    }
}

TEST_F(Manual, EscRestoresTheSceneAndKeepsTheTurn) {
    // turned, then body 2 moved and turned; after Esc and a new entry only the turn is left
    RunManual(House, "Right" + ShotKey("turned.png") + "\"02\" Up \"v\" Left Left Esc " + IntoManual +
                         ShotKey("again.png"));
    const Image turned = Shot("turned.png"), again = Shot("again.png");
    EXPECT_TRUE(again.SameRows(turned, 0, PictureBottom));
    // the group, the steps and the fixpoint start afresh
    EXPECT_TRUE(TextAt(again, 0, GroupY, "Fixpunkt:0,0,0", Grey));
    RunManual(House, ShotKey("entry.png"));
    EXPECT_FALSE(again.SameRows(Shot("entry.png"), 0, PictureBottom));
}

TEST_F(Manual, PgUpInMoveModeMovesTheGroupAwayAlongTheSceneZ) {
    WriteSevenBodies("sieben.3dd");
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
    RotateX(turned, DegToRad(6));
    char matrix[160];
    std::snprintf(matrix, sizeof matrix, "%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g", turned[0][0], turned[0][1],
                  turned[0][2], turned[1][0], turned[1][1], turned[1][2], turned[2][0], turned[2][1], turned[2][2]);
    WriteSevenBodies("sieben.3dd");
    WriteSevenBodies("gekippt.3dd", matrix);
    RunManual(Bodies7, ShotKey("entry.png") + "\"01\" Up" + ShotKey("turned.png"));
    RunManual({"gekippt.3dd", "/d9600", "/f2000"}, ShotKey("expected.png"));
    const Image turnedShot = Shot("turned.png");
    EXPECT_TRUE(turnedShot.SameRows(Shot("expected.png"), 0, PictureBottom));
    EXPECT_FALSE(turnedShot.SameRows(Shot("entry.png"), 0, PictureBottom));
    EXPECT_TRUE(TextAt(turnedShot, 0, GroupY, " 1 Fixpunkt:-3000,0,0", Grey));
}

}  // namespace
