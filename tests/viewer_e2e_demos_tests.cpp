// viewer_e2e_demos_tests.cpp -- the three demonstrations of the title menu, run headless.
//
// A demonstration handles at most one key per picture; keys left over reach
// the title menu, where "x" beeps. So the bells in the trace count the keys
// the demonstration did not take, which counts its pictures.
#include <string>
#include <vector>

#include "platform/dos/cp437.h"
#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

const std::vector<std::string> Cube = {"wuerfel.3dd", "/d9600", "/f2000"};
const std::vector<std::string> House = {"haus.3dd", "/d9600", "/f2000"};

std::string Xs(int n) {
    return n > 0 ? " \"" + std::string(n, 'x') + "\" " : " ";
}

// Marks only `item`: item 4 is marked at start.
std::string Only(int item) {
    return item == 4 ? "" : "\"4" + std::to_string(item) + "\" ";
}

class Demos : public ViewerTest {};

TEST_F(Demos, EachTakesOneKeyPerPictureUntilEsc) {
    struct Case {
        int item;
        std::string keys;
        int bells;
    } cases[] = {
        {1, Xs(40), 40 - 34},  // 1 + 8 turns about Z, 10 about X, 15 about Y
        {2, Xs(30), 30 - 20},
        {3, Xs(60), 60 - 48},
        {1, "Esc" + Xs(5), 5},           // at the first picture
        {1, Xs(2) + "Esc" + Xs(5), 5},   // during the turn about Z: X and Y are skipped too
        {1, Xs(12) + "Esc" + Xs(5), 5},  // during the turn about X
        {2, Xs(3) + "Esc" + Xs(5), 5},
        {3, Xs(3) + "Esc" + Xs(5), 5},
        {1, "Space Esc" + Xs(40), 40 - 33},  // Esc ends the pause and is ignored
        {1, "Up PgDn" + Xs(40), 40 - 32},    // extended keys do nothing
    };
    for (const Case& c : cases) {
        RunResult run = Run(Cube, Only(c.item) + "Enter " + c.keys + " Esc");
        EXPECT_EQ(run.exitCode, 0) << c.item << ":" << c.keys << run.out;
        EXPECT_EQ(run.TraceCount("bell"), c.bells) << c.item << ":" << c.keys;
    }
}

TEST_F(Demos, EscDuringDemo1ReturnsToTheMenuAtOnce) {
    RunResult run = Run(
        Cube, "\"41\"" + ShotKey("menu.png") + "Enter \"x\" Esc" + ShotKey("after.png") + "Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Shot("after.png"), Shot("menu.png"));
}

TEST_F(Demos, SpacePausesAndCOrBEndingThePauseActAtOnce) {
    RunResult run = Run(Cube, "\"41\" Enter Space" + ShotKey("paused.png") + "\"c\"" +
                                  ShotKey("filled.png") + "Space" + ShotKey("paused2.png") +
                                  "\"b\"" + ShotKey("unlit.png") + "Esc Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const Image paused = Shot("paused.png"), filled = Shot("filled.png"), unlit = Shot("unlit.png");
    // the status field: help lines from its first row (553), the angles 0 0 0 below the headings
    const Pixel grey{128, 128, 128};
    EXPECT_TRUE(
        TextAt(paused, 0, 553, "Alpha Beta  Gamma    [C]:Wechsel Linien/Flächen"_cp437, grey));
    EXPECT_TRUE(TextAt(paused, 21 * 8, 553 + 17, "[B]:Beleuchtung ein/aus, [Esc]:Abbruch",
                       grey));  // lines of 14 + 3
    for (int column = 0; column < 3; ++column)
        EXPECT_TRUE(TextAt(paused, 8 + 48 * column, 569, "0", grey)) << column;
    // wire frame: the cube's front and back squares, nothing filled
    EXPECT_TRUE(paused.Black(CentreX, CentreY));
    const int wireInk = paused.NonBlack(0, 0, 799, PictureBottom);
    EXPECT_GT(wireInk, 500);
    // the first picture after "c": the front face filled and lit
    EXPECT_FALSE(filled.Black(CentreX, CentreY));
    EXPECT_FALSE(IsWhite(filled.At(CentreX, CentreY)));
    EXPECT_GT(filled.NonBlack(0, 0, 799, PictureBottom), 10 * wireInk);
    // the first picture after "b": black face outlined in the body colour (white),
    // the back faces left out
    EXPECT_TRUE(unlit.Black(CentreX, CentreY));
    const int outline = unlit.Count(0, 0, 799, PictureBottom, IsWhite);
    EXPECT_GT(outline, 300);
    EXPECT_LT(unlit.NonBlack(0, 0, 799, PictureBottom), wireInk);
}

TEST_F(Demos, SurfaceModeLastsUntilTheTitleMenu) {
    // Demo 1 switched to filled pictures: manual control in the same pass draws filled,
    // after the title menu it draws the wire frame again
    RunResult run = Run(Cube, "\"1\" Enter \"c\" Esc Space Space" + ShotKey("same_pass.png") +
                                  "Esc \"1\" " + IntoManual + ShotKey("next_pass.png") + "Esc Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_FALSE(Shot("same_pass.png").Black(CentreX, CentreY));
    const Image next = Shot("next_pass.png");
    EXPECT_TRUE(next.Black(CentreX, CentreY));
    EXPECT_GT(next.NonBlack(0, 0, 799, PictureBottom), 500);
}

// Pixels of `a`'s picture window that are lit with no lit pixel of `b` next to them.
int Strays(const Image& a, const Image& b) {
    int strays = 0;
    for (int y = 0; y <= PictureBottom; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (a.Black(x, y)) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < b.width && ny <= PictureBottom &&
                           !b.Black(nx, ny);
                }
            strays += !near;
        }
    return strays;
}

TEST_F(Demos, Demo1InWireFrameErasesEveryPicture) {
    // 180° about Z, X and Y bring the house back: after 34 pictures nothing of the
    // others is left (the shot waits for the 34th picture's look at the keyboard;
    // the "x" after it goes to that picture or to the help screen)
    RunResult plain = Run(House, IntoManual + ShotKey("plain.png") + "Esc Esc");
    RunResult run =
        Run(House, "\"1\" Enter" + Xs(33) + ShotKey("after.png") + "\"x\" Space Space Esc Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const Image before = Shot("plain.png"), after = Shot("after.png");
    EXPECT_GT(before.NonBlack(0, 0, 799, PictureBottom), 1000);
    EXPECT_EQ(Strays(after, before), 0);
    EXPECT_EQ(Strays(before, after), 0);
}

TEST_F(Demos, Demo2RestoresTheBodies) {
    RunResult before = Run(House, IntoManual + ShotKey("before.png") + "Esc Esc");
    ASSERT_EQ(before.exitCode, 0) << before.out;
    const Image reference = Shot("before.png");
    // Demo 2, then manual control's picture; all 20 pictures, or stopped by Esc
    for (const std::string& keys : {Xs(20), Xs(4) + "Esc"}) {
        RunResult run =
            Run(House, "\"2\" Enter" + keys + " Space Space" + ShotKey("after.png") + "Esc Esc");
        EXPECT_EQ(run.exitCode, 0) << keys << run.out;
        EXPECT_TRUE(Shot("after.png").SameRows(reference, 0, PictureBottom)) << keys;
    }
    // a picture during the flight differs
    RunResult during = Run(House, "\"2\" Enter" + Xs(5) + ShotKey("during.png") + "Esc Esc");
    EXPECT_FALSE(Shot("during.png").SameRows(reference, 0, PictureBottom));
}

TEST_F(Demos, Demo3RestoresTheDistance) {
    // item 7 offers the current distance: the dialog after Demo 3 looks as without it
    auto dialog = [&](const std::vector<std::string>& args, const std::string& keys) {
        RunResult run = Run(args, keys + "\"w\" Enter" + ShotKey("dialog.png") +
                                      "Esc");  // wuerfel.3dd in the picker
        EXPECT_EQ(run.exitCode, 128) << keys << run.out;
        Image image = Shot("dialog.png");
        fs::remove(dir / "dialog.png");
        return image;
    };
    const Image reference = dialog(Cube, "\"47\" Enter ");
    ASSERT_NE(dialog({"wuerfel.3dd", "/d5000", "/f2000"}, "\"47\" Enter "), reference);
    for (const std::string& keys : {Xs(48), Xs(3) + "Esc "})
        EXPECT_EQ(dialog(Cube, "\"437\" Enter" + keys), reference) << keys;
}

TEST_F(Demos, RunsWithTheSameScriptGiveTheSameScreens) {
    const std::string keys =
        "\"41\" Enter" + Xs(3) + "\"c\"" + Xs(4) + ShotKey("shot.png") + "Esc Esc";
    struct Case {
        std::vector<std::string> args;
        std::string keys;
    } cases[] = {
        {House, keys},
        {{"uhr.3dd", "/d4000", "/f2000", "/u"}, "wait:7000" + ShotKey("shot.png") + "Esc Esc"}};
    for (const Case& c : cases) {
        Run(c.args, c.keys);
        const Image first = Shot("shot.png");
        fs::remove(dir / "shot.png");
        Run(c.args, c.keys);
        EXPECT_EQ(Shot("shot.png"), first) << c.args[0];
        EXPECT_GT(first.NonBlack(0, 0, 799, PictureBottom), 1000) << c.args[0];
    }
}

TEST_F(Demos, Demo3KeepsTheLastOrientation) {
    // manual control's picture after Demo 3: turned, at the old distance
    RunResult plain = Run(Cube, IntoManual + ShotKey("plain.png") + "Esc Esc");
    RunResult run =
        Run(Cube, "\"3\" Enter" + Xs(48) + " Space Space" + ShotKey("after.png") + "Esc Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const Image plainPicture = Shot("plain.png"), after = Shot("after.png");
    EXPECT_FALSE(after.SameRows(plainPicture, 0, PictureBottom));
    // the same distance: the cube's outline spans about as many pixels as before
    const int plainInk = plainPicture.NonBlack(0, 0, 799, PictureBottom);
    const int afterInk = after.NonBlack(0, 0, 799, PictureBottom);
    EXPECT_GT(afterInk, plainInk / 2);
    EXPECT_LT(afterInk, plainInk * 2);
}

}  // namespace
