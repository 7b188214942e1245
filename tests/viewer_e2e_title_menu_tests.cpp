// viewer_e2e_title_menu_tests.cpp -- the title menu, its keys and the main loop, run headless.
#include <string>
#include <vector>

#include "platform/dos/cp437.h"
#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

const std::vector<std::string> Cube = {"wuerfel.3dd", "/d9600", "/f2000"};

class TitleMenu : public ViewerTest {
protected:
    // The marks after `keys` typed in the first title menu.
    std::vector<bool> MarksAfter(const std::string& keys) {
        RunResult run = Run(Cube, keys + ShotKey("menu.png") + "Esc");
        EXPECT_EQ(run.exitCode, 0) << keys << run.out;
        return MenuMarks(Shot("menu.png"));
    }
    // The screen of the distance dialog after item 7 read `scene` again (chosen
    // in the picker by its first letter), with `keys` typed in the menu before.
    Image SceneStatistics(const std::vector<std::string>& args, const std::string& keys,
                          const std::string& scene) {
        RunResult run = Run(args, keys + " \"" + scene.substr(0, 1) + "\" Enter" +
                                      ShotKey("statistics.png") + "Esc");
        EXPECT_EQ(run.exitCode, 128) << keys << run.out;
        Image image = Shot("statistics.png");
        fs::remove(dir / "statistics.png");
        return image;
    }
};

TEST_F(TitleMenu, LayoutWithTitleItemsHelpAndTheStartMark) {
    RunResult run = Run(Cube, "Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const Image menu = Shot("start.png");
    // the white frame around title and credit from (0, 0)
    EXPECT_TRUE(IsWhite(menu.At(0, 0)));
    EXPECT_GT(menu.Count(0, 0, 799, 60, IsWhite), 1000);
    // seven magenta item lines, item 4 marked in yellow, yellow help lines below
    const std::vector<bool> marks = MenuMarks(menu);
    EXPECT_EQ(marks, Marks({4}));
    int lastItemRow = 0;
    for (int y = 0; y < 600; ++y)
        if (menu.Count(0, y, 799, y, IsMagenta) > 0) lastItemRow = y;
    EXPECT_GT(menu.Count(0, lastItemRow + 1, 799, 599, IsYellow), 300);
    EXPECT_EQ(menu.Count(0, lastItemRow + 1, 799, 599, IsMagenta), 0);
}

TEST_F(TitleMenu, TextsInTheirFontsAndPlaces) {
    RunResult run = Run(Cube, "Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const Image menu = Shot("start.png");
    const Pixel white{255, 255, 255}, magenta{255, 0, 255}, yellow{255, 255, 0};
    // the title in the 8 × 16 font at scale 3, from y = 4
    const Place title = FindText(menu, "KUBOLUX ── 3D-Animation"_cp437, white, Font8x16(), 3);
    ASSERT_TRUE(title.Found());
    EXPECT_EQ(title.y, 4);
    // the items in the 8 × 14 font, one pixel in and behind three blanks, a line each
    const std::string_view items[] = {"1. Demo 1",
                                      "2. Demo 2",
                                      "3. Demo 3",
                                      "4. Manuelle Steuerung",
                                      "5. Uhr ein/aus (für 4.)"_cp437,
                                      "6. Präzision ändern"_cp437,
                                      "7. Neue Bilddatei lesen"};
    std::vector<int> rows;
    for (std::string_view item : items) {
        const Place at = FindText(menu, item, magenta);
        ASSERT_TRUE(at.Found()) << item;
        EXPECT_EQ(at.x, 1 + 3 * 8) << item;
        rows.push_back(at.y);
    }
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i] - rows[i - 1], rows[1] - rows[0]);
    EXPECT_GT(rows[0], title.y + 2 * 16 * 3);
    // item 4's mark, and the help lines with the arrows 24 and 25 and the Enter symbol 17
    EXPECT_TRUE(TextAt(menu, 0, rows[3], "──►"_cp437, yellow));
    const Place help = FindText(menu, "An-/Abwahl mit [1]..[7] und \x18 bzw. \x19", yellow);
    ASSERT_TRUE(help.Found());
    EXPECT_EQ(help.x, 0);
    EXPECT_GT(help.y, rows[6]);
    const int line = rows[1] - rows[0];
    EXPECT_TRUE(
        TextAt(menu, 0, help.y + line, "Start mit [\x11┘], Rücksetzen mit [R]"_cp437, yellow));
    EXPECT_TRUE(TextAt(menu, 0, help.y + 2 * line, "Beenden mit [Esc]", yellow));
}

TEST_F(TitleMenu, EnterWithNoMarkShowsTheMenuAgain) {
    RunResult run =
        Run(Cube, "\"4\"" + ShotKey("before.png") + "Enter" + ShotKey("after.png") + "Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(MenuMarks(Shot("before.png")), Marks({}));
    EXPECT_EQ(Shot("after.png"), Shot("before.png"));
}

TEST_F(TitleMenu, KeysToggleClearAndMoveTheMarks) {
    struct Case {
        std::string keys;
        std::vector<bool> marks;
    } cases[] = {
        {"", Marks({4})},
        {"\"4\"", Marks({})},
        {"\"17\"", Marks({1, 4, 7})},
        {"\"1234567\"", Marks({1, 2, 3, 5, 6, 7})},
        {"\"r\"", Marks({})},
        {"\"17R\"", Marks({})},
        {"Up", Marks({3})},
        {"Left", Marks({3})},
        {"\"h\"", Marks({3})},
        {"\"K\"", Marks({3})},
        {"Down", Marks({5})},
        {"Right", Marks({5})},
        {"\"p\"", Marks({5})},
        {"\"M\"", Marks({5})},
        {"\"1\" Up", Marks({3, 7})},  // item 1's mark goes round to item 7
        {"\"7\" Down", Marks({1, 5})},
        {"\"89x\" F1 Home", Marks({4})},
    };
    for (const Case& c : cases) EXPECT_EQ(MarksAfter(c.keys), c.marks) << c.keys;
}

TEST_F(TitleMenu, EightNineAndOtherKeysBeep) {
    struct Case {
        std::string keys;
        int bells;
    } cases[] = {{"", 0},       {"\"8\"", 1},    {"\"9\"", 1},
                 {"\"89\"", 2}, {"\"x\" F1", 2}, {"Up \"14r\"", 0}};
    for (const Case& c : cases) {
        RunResult run = Run(Cube, c.keys + " Esc");
        EXPECT_EQ(run.exitCode, 0) << c.keys;
        EXPECT_EQ(run.TraceCount("bell"), c.bells) << c.keys;
    }
}

TEST_F(TitleMenu, EscClearsTheMarksSoNothingRunsOnTheWayOut) {
    // a demonstration would clear EscapeFlag and come back to the menu (255 here)
    RunResult run = Run(Cube, "\"1237\" Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.trace, (std::vector<std::string>{"mode 115", "mode 3"}));
}

TEST_F(TitleMenu, MarkedItemsRunInItemOrderAndKeepTheirMarks) {
    // Demo 1 (stopped by Esc after its first turn), manual control (past its
    // help screen, Esc ends it), a new scene (Esc in the picker: the file
    // name is asked in graphics mode), the menu again
    RunResult run = Run(Cube, "\"17\"" + ShotKey("menu1.png") + "Enter \"x\" Esc Space Space" +
                                  ShotKey("manual.png") + "Esc Esc" + ShotKey("name.png") +
                                  "\"wuerfel\" Enter Enter Enter" + ShotKey("menu2.png") + "Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const Image manual = Shot("manual.png");
    // manual control's status field, and the demonstration's turn is seen
    EXPECT_GT(manual.NonBlack(0, PictureBottom + 20, 799, 599), 500);
    RunResult plain = Run(Cube, IntoManual + ShotKey("unturned.png") + "Esc Esc");
    EXPECT_FALSE(manual.SameRows(Shot("unturned.png"), 0, PictureBottom));
    // item 7: text mode, then graphics again for the name and the reading
    EXPECT_EQ(run.trace, (std::vector<std::string>{"mode 115", "mode 3", "mode 115", "mode 3"}));
    const Image name = Shot("name.png");
    const Place prompt = FindText(name, "Bild-Dateiname: ", {255, 255, 255});
    EXPECT_TRUE(prompt.Found());
    EXPECT_EQ(prompt.x, 0);
    EXPECT_EQ(name.NonBlack(0, prompt.y + 17, 799, 599),
              0);  // the reader's first lines on a fresh screen
    const Image menu2 = Shot("menu2.png");
    EXPECT_EQ(MenuMarks(menu2), Marks({1, 4, 7}));
    EXPECT_EQ(menu2, Shot("menu1.png"));
}

TEST_F(TitleMenu, ClockSwitchedWithManualControlActsInTheNextPass) {
    // items 4 and 5: manual control runs first, so the clock (and its dial) comes a pass later
    RunResult run = Run(Cube, "\"5\" " + IntoManual + ShotKey("pass1.png") + "Esc " + IntoManual +
                                  ShotKey("pass2.png") + "Esc" + ShotKey("menu.png") + "Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const Pixel hourMark = {128, 128, 128};  // the thick mark at 3 o'clock
    EXPECT_TRUE(Shot("pass1.png").Black(CentreX + 250, CentreY));
    EXPECT_EQ(Shot("pass2.png").At(CentreX + 250, CentreY), hourMark);
    EXPECT_EQ(MenuMarks(Shot("menu.png")), Marks({4, 5}));
}

TEST_F(TitleMenu, PrecisionIsAskedAgainUntilItIsFrom1To32) {
    // item 6, then item 7 reads the spheres again: the estimate shows the factor
    const std::string newScene = " \"67\" Enter";
    const Image p3 =
        SceneStatistics({"kugeln.3dd", "/d9600", "/f2000", "/p3"}, "\"47\" Enter", "kugeln");
    const Image p8 =
        SceneStatistics({"kugeln.3dd", "/d9600", "/f2000", "/p8"}, "\"47\" Enter", "kugeln");
    ASSERT_NE(p3, p8);
    RunResult asked = Run({"kugeln.3dd", "/d9600", "/f2000", "/p8"},
                          "\"46\" Enter" + ShotKey("ask1.png") + "\"40\" Enter" +
                              ShotKey("ask2.png") + "\"3\" Enter Esc");
    EXPECT_EQ(asked.exitCode, 0) << asked.out;
    // the two notes, then the prompt with the factor; after 40 the prompt again with the text as
    // typed (in the colour the menu's marks left behind)
    const Image ask1 = Shot("ask1.png"), ask2 = Shot("ask2.png");
    const Pixel ink{255, 255, 0}, black{0, 0, 0};
    EXPECT_TRUE(FindText(ask1,
                         "Dieser Parameter gilt nur für Kugeln, Rotationskörper und Kurven."_cp437,
                         ink)
                    .Found());
    EXPECT_TRUE(
        FindText(ask1, "Die Änderung gilt nur für anschließend geladene Dateien."_cp437, ink)
            .Found());
    const std::string_view prompt = "Präzisionsfaktor (1..32): "_cp437;
    const Place first = FindText(ask1, prompt, ink);
    ASSERT_TRUE(first.Found());
    const int field = first.x + 8 * static_cast<int>(prompt.size());
    EXPECT_TRUE(TextAt(ask1, field, first.y, "8", black));
    EXPECT_TRUE(TextAt(ask2, first.x, first.y, prompt, ink));
    bool secondPrompt = false;
    for (int y = first.y + 1; y < 600 - 14 && !secondPrompt; ++y)
        secondPrompt = TextAt(ask2, first.x, y, prompt, ink) && TextAt(ask2, field, y, "40", black);
    EXPECT_TRUE(secondPrompt);
    EXPECT_EQ(SceneStatistics({"kugeln.3dd", "/d9600", "/f2000", "/p8"},
                              "\"46\" Enter \"40\" Enter \"3\" Enter" + newScene, "kugeln"),
              p3);
    // Esc after an invalid value keeps the factor from before the dialog
    EXPECT_EQ(SceneStatistics({"kugeln.3dd", "/d9600", "/f2000", "/p8"},
                              "\"46\" Enter \"0\" Enter Esc" + newScene, "kugeln"),
              p8);
    EXPECT_EQ(SceneStatistics({"kugeln.3dd", "/d9600", "/f2000", "/p8"},
                              "\"46\" Enter \"40\" Enter Esc" + newScene, "kugeln"),
              p8);
}

}  // namespace
