// viewer_e2e_picker_tests.cpp -- the viewer's scene choice in the file picker, at start-up and for
// item 7.
#include <chrono>
#include <thread>

#include "grafconf_e2e_support.h"
#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

// Test base for the picker. It adds helpers that read a shot as text and that turn a run into one
// picture, so tests can compare a scene picked from the list with the same scene named on the
// command line.
class ScenePicker : public ViewerTest {
protected:
    // A shot that cannot be read fails the test without ending it; the screen is still returned,
    // so the checks after it run as well.
    grafconf_e2e::TextScreen TextShot(const std::string& name) {
        grafconf_e2e::TextScreen screen;
        EXPECT_TRUE(grafconf_e2e::ReadTextShot(dir / name, screen)) << name;
        return screen;
    }
    // The name on list row `row` of the picker window (columns 2-13).
    static std::string RowText(const grafconf_e2e::TextScreen& screen, int row) {
        return screen.Text(row + 1, 2, 13);
    }
    // `keys` come first, for the picker; with a scene named in `args` they can be empty.
    Image PictureOf(const std::vector<std::string>& args, const std::string& keys) {
        RunResult run = Run(args, keys + " " + IntoManual + ShotKey("picture.png") + "Esc Esc");
        EXPECT_EQ(run.exitCode, 0) << run.out;
        Image image = Shot("picture.png");
        // Removed so that a later run that writes no picture cannot be compared by way of this
        // one.
        fs::remove(dir / "picture.png");
        return image;
    }
};

// Options without a scene name: this is what brings up the picker at start-up.
const std::vector<std::string> Distances = {"/d9600", "/f2000"};

}  // namespace

TEST_F(ScenePicker, WithoutASceneNameThePickerListsTheScenesSortedByName) {
    // A directory, to show that directories come before the files: "mehr" is listed ahead of
    // "haus".
    fs::create_directory(dir / "mehr");
    RunResult run =
        Run(Distances, "Esc Esc " + IntoManual + " Esc Esc");  // no scene at all: an empty picture
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const grafconf_e2e::TextScreen s = TextShot("start.png");
    // window 1,1-40,24: the directory on top, the mask below
    EXPECT_EQ(s.Char(1, 1), 0xC9);
    // `Char` and `Attr` take the column first, then the line; `Text` takes the line first, then
    // its first and last column.
    EXPECT_EQ(s.Char(40, 24), 0xBC);
    EXPECT_NE(s.Text(1, 1, 40).find(" " + dir.string() + "/ "), std::string::npos);
    // the scene masks, then the mesh files' (the line shows what fits)
    EXPECT_NE(s.Text(24, 1, 40).find(" *.3DD,*.OBJ,*.STL"), std::string::npos) << s.Text(24, 1, 40);
    const std::vector<std::string> rows = {"C:          ", ".           ", "..          ",
                                           "mehr        ", "haus     3dd", "kugeln   3dd",
                                           "uhr      3dd", "wuerfel  3dd"};
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(RowText(s, static_cast<int>(i) + 1), rows[i]) << i;
    EXPECT_EQ(s.Attr(2, 6), 0x70);  // the first file highlighted
    // The row after the eighth entry is blank, so nothing else from the directory got into the
    // list.
    EXPECT_EQ(RowText(s, 9), std::string(12, ' '));
}

TEST_F(ScenePicker, TheChosenSceneIsOpened) {
    const Image house = PictureOf({"haus.3dd", "/d9600", "/f2000"}, "");
    const Image clock = PictureOf({"uhr.3dd", "/d9600", "/f2000"}, "");
    // If the two scenes looked alike, the comparisons below could not tell which one was opened.
    ASSERT_FALSE(house.SameRows(clock, 0, PictureBottom));
    EXPECT_TRUE(PictureOf(Distances, "Enter")
                    .SameRows(house, 0, PictureBottom));  // the highlight: haus.3dd
    // The highlight starts on haus.3dd, so two steps down pass kugeln.3dd and reach uhr.3dd.
    EXPECT_TRUE(PictureOf(Distances, "Down Down Enter").SameRows(clock, 0, PictureBottom));
}

TEST_F(ScenePicker, ItemSevenChoosesTheNextSceneInThePicker) {
    // item 7 alone from the cube: "h" takes haus.3dd, the distance dialog follows
    RunResult run = Run({"wuerfel.3dd", "/d9600", "/f2000"},
                        "\"47\" Enter" + ShotKey("picker.png") + "\"h\" Enter Enter Enter \"74\" " +
                            IntoManual + ShotKey("picture.png") + "Esc Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const grafconf_e2e::TextScreen s = TextShot("picker.png");
    EXPECT_EQ(RowText(s, 7), "wuerfel  3dd");
    // Loaded before `PictureOf` is called, which writes its own picture.png and then deletes it.
    const Image picture = Shot("picture.png");
    EXPECT_TRUE(
        picture.SameRows(PictureOf({"haus.3dd", "/d9600", "/f2000"}, ""), 0, PictureBottom));
}

TEST_F(ScenePicker, NamesAlikeButForBytesThatAreNoUtf8EachOpenTheirOwnScene) {
    // The bytes FE and FF occur nowhere in UTF-8, so both names are shown with the same "?" and
    // only the bytes tell them apart.
    fs::copy_file(dir / "wuerfel.3dd", dir / "q\xFE.3dd");
    fs::copy_file(dir / "haus.3dd", dir / "q\xFF.3dd");
    const Image cube = PictureOf({"wuerfel.3dd", "/d9600", "/f2000"}, "");
    const Image house = PictureOf({"haus.3dd", "/d9600", "/f2000"}, "");
    ASSERT_FALSE(cube.SameRows(house, 0, PictureBottom));
    // the two sort alike, in either order: each row opens one of them
    const Image first = PictureOf(Distances, "\"q\" Enter");
    const Image second = PictureOf(Distances, "\"q\" Down Enter");
    // If the first row gave the cube, the second must give the house, otherwise the reverse. One
    // file opened from both rows fails either way. The && belongs wholly to the last branch.
    EXPECT_TRUE(first.SameRows(cube, 0, PictureBottom)
                    ? second.SameRows(house, 0, PictureBottom)
                    : first.SameRows(house, 0, PictureBottom) &&
                          second.SameRows(cube, 0, PictureBottom));
    // both show alike: C: . .. haus kugeln, then the two
    const grafconf_e2e::TextScreen s = TextShot("start.png");
    // start.png is still there from the last run, as `PictureOf` deletes only picture.png.
    EXPECT_EQ(RowText(s, 6), "q?       3dd");
    EXPECT_EQ(RowText(s, 7), "q?       3dd");
}

TEST_F(ScenePicker, AFileNamedLikeThePatternIsListedNotTaken) {
    // The name is the same text as the first mask, "*.3DD", yet here it is a real file with the
    // content of haus.3dd.
    fs::copy_file(dir / "haus.3dd", dir / "*.3DD");
    const Image house = PictureOf({"haus.3dd", "/d9600", "/f2000"}, "");
    // at start-up: the picker, its first file highlighted ('*' sorts first)
    EXPECT_TRUE(PictureOf(Distances, "Enter").SameRows(house, 0, PictureBottom));
    grafconf_e2e::TextScreen s = TextShot("start.png");
    EXPECT_EQ(s.Char(1, 1), 0xC9);
    EXPECT_EQ(RowText(s, 4), "*        3DD");
    EXPECT_EQ(s.Attr(2, 5), 0x70);
    // item 7 shows the picker too, and takes the file from there
    RunResult run = Run({"wuerfel.3dd", "/d9600", "/f2000"},
                        "\"47\" Enter" + ShotKey("picker.png") + "Enter Enter Enter \"74\" " +
                            IntoManual + ShotKey("picture.png") + "Esc Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    s = TextShot("picker.png");
    EXPECT_EQ(s.Char(1, 1), 0xC9);
    EXPECT_EQ(RowText(s, 4), "*        3DD");
    EXPECT_TRUE(Shot("picture.png").SameRows(house, 0, PictureBottom));
}

TEST_F(ScenePicker, InATerminalThePickerShowsThereAndThenThePicture) {
    if (RunProgram({"tmux", "-V"}).exitCode != 0) GTEST_SKIP() << "tmux is not installed";
    using grafconf_e2e::Quote;
    // A socket of its own in the test directory keeps this tmux server apart from one the user may
    // be running.
    const std::string socket = (dir / "tmux.sock").string();
    // The exit code is written to rc.new and then renamed, so whoever waits for rc.txt never finds
    // it half written. The long sleep keeps the pane open after the viewer ends, until the server
    // is killed.
    std::ofstream(dir / "run.sh") << "cd " << Quote(dir.string()) << "\n"
                                  << "env -u DISPLAY KUBOLUX_VIDEO=terminal COLORTERM=truecolor "
                                  << Quote(program.string()) << " /d9600 /f2000 2> err.txt\n"
                                  << "echo $? > rc.new\nmv rc.new rc.txt\nexec sleep 100000\n";
    const auto tmux = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"tmux", "-u", "-S", socket});
        return RunProgram(arguments, {.mergeErrors = true});
    };
    // /dev/null stands in for the user's tmux configuration, and without the status line all 25
    // lines belong to the pane.
    ASSERT_EQ(tmux({"-f", "/dev/null", "start-server", ";", "set", "-g", "status", "off", ";",
                    "new-session", "-d", "-s", "t", "-x", "80", "-y", "25",
                    "sh " + Quote((dir / "run.sh").string())})
                  .exitCode,
              0);
    const auto pane = [&] { return tmux({"capture-pane", "-p", "-t", "t"}).out; };
    bool shown = false;
    // Asks every 100 ms, up to 300 times: about 30 seconds at the least before giving up.
    for (int i = 0; i < 300 && !shown; ++i) {
        shown = pane().find("wuerfel  3dd") != std::string::npos;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(shown) << pane();
    EXPECT_NE(pane().find(" *.3DD,*.OBJ,*.STL"), std::string::npos);
    // one key at a time: the picker drops keys typed ahead
    tmux({"send-keys", "-t", "t", "w"});
    // Gives the picker time to act on "w", which moves to wuerfel.3dd, before Enter arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    tmux({"send-keys", "-t", "t", "Enter"});
    // the title menu in block characters of 24-bit colours
    bool picture = false;
    // With -e the capture keeps the colour sequences; "48;2;" begins a 24-bit background colour,
    // which plain text would not show.
    for (int i = 0; i < 300 && !picture; ++i) {
        picture =
            tmux({"capture-pane", "-p", "-e", "-t", "t"}).out.find("48;2;") != std::string::npos;
        if (!picture) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(picture) << pane();
    tmux({"send-keys", "-t", "t", "C-c"});
    for (int i = 0; i < 300 && !fs::exists(dir / "rc.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Checks between the server's start and this line must be EXPECT: a failing ASSERT would
    // return early and leave the server and its sleep running.
    tmux({"kill-server"});
    EXPECT_EQ(ReadText(dir / "rc.txt"), "255\n") << ReadText(dir / "err.txt");
}

// A pyramid as an OBJ file: listed beside the scenes, opened as by its name.
TEST_F(ScenePicker, MeshFilesAreListedAndOpened) {
    // Four corners, counted from 1, and four triangles. Neighbouring faces run along their shared
    // edge in opposite directions, so the surface is closed and evenly oriented.
    std::ofstream(dir / "zacke.obj") << "v 0 0 0\nv 2 0 0\nv 1 2 0\nv 1 1 2\n"
                                        "f 1 3 2\nf 1 2 4\nf 2 3 4\nf 3 1 4\n";
    const Image byName = PictureOf({"zacke.obj", "/d9600", "/f2000"}, "");
    const Image house = PictureOf({"haus.3dd", "/d9600", "/f2000"}, "");
    ASSERT_FALSE(byName.SameRows(house, 0, PictureBottom));

    // The shot is taken before "z" is typed, so it shows the list as it first appears.
    RunResult run = Run(Distances, ShotKey("start.png") + "\"z\" Enter " + IntoManual +
                                       ShotKey("picture.png") + "Esc Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(RowText(TextShot("start.png"), 8), "zacke    obj");  // after the four scenes
    EXPECT_TRUE(Shot("picture.png").SameRows(byName, 0, PictureBottom));

    // item 7 from the house: "z" takes the pyramid
    run = Run({"haus.3dd", "/d9600", "/f2000"}, "\"47\" Enter" + ShotKey("picker.png") +
                                                    "\"z\" Enter Enter Enter \"74\" " + IntoManual +
                                                    ShotKey("picture.png") + "Esc Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(RowText(TextShot("picker.png"), 8), "zacke    obj");
    EXPECT_TRUE(Shot("picture.png").SameRows(byName, 0, PictureBottom));
}
