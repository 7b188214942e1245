// viewer_e2e_command_line_tests.cpp -- KUBOLUX4's command line and exit codes, run headless.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "grafconf_e2e_support.h"
#include "platform/dos/cp437.h"
#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

// Starts the built program with chosen arguments and a script of keys, then judges it by exit
// code, printed text and screenshots. Scene cases are mostly checked by comparing their picture
// with that of a plain, known command line. Picture and FirstScreen wrap this: they feed the keys,
// check the exit code and hand back one image. Script and dialogs have to match, because a dialog
// that opens unexpectedly takes keys meant for the next screen. A shot has to be read before
// another run writes the same file name.
const std::string Usage = std::string("Syntax: ") + KUBOLUX_BUILD_DIR +
                          "/KUBOLUX4 [Dateiname] [Optionen]\n"
                          "\n"
                          "Optionen:\n"
                          "  /d<Entfernung> : Entfernung der Kamera von Szenerie\n"
                          "  /f<Brennweite> : Brennweite des Kameraobjektivs\n"
                          "  /p<Präzision>  : Präzision für Kugeln u.a. Roatationskörper\n"
                          "  /u             : Uhranimation einschalten\n";

// Both options are needed to get past the distance dialog. The values equal those the dialog
// offers, so this picture is also the expected one after Enter twice.
const std::vector<std::string> Defaults = {"/d9600", "/f2000"};

// Appends to its own copy of the first list, so a list such as `spheres` can be reused by later
// calls.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class CommandLine : public ViewerTest {
protected:
    // Item 4's picture (rows of the picture window) after `answers` went to
    // the distance dialog, if any; the run must end normally.
    Image Picture(const std::vector<std::string>& args, const std::string& answers = "",
                  const fs::path& cwd = {}) {
        // The answers come first because the dialogs open before the title menu. Of the two
        // closing Esc keys one leaves manual control and the other the title menu, which gives
        // exit code 0.
        RunResult run =
            Run(args, answers + " " + IntoManual + ShotKey("picture.png") + "Esc Esc", {}, cwd);
        // EXPECT, not ASSERT: a fatal assertion returns without a value and would not compile in a
        // function returning an Image.
        EXPECT_EQ(run.exitCode, 0) << run.out;
        Image image = Shot("picture.png");
        // Removed so that a later run which never reaches its shot cannot be compared with this
        // old picture.
        fs::remove(dir / "picture.png");
        return image;
    }
    // The first screen that waits for a key (the distance dialog when asked).
    Image FirstScreen(const std::vector<std::string>& args, int expectedExit) {
        // With a single Esc the exit code also tells which screen took it: 128 for the distance
        // dialog, 255 when the program went on and ran out of keys.
        RunResult run = Run(args, "Esc");
        EXPECT_EQ(run.exitCode, expectedExit) << run.out;
        return Shot("start.png");
    }
    // The parent is created first because copy_file makes no directories. Copying to a name that
    // already exists throws, so use each name once per test.
    void CopyCube(const fs::path& to) {
        fs::create_directories((dir / to).parent_path());
        fs::copy_file(dir / "wuerfel.3dd", dir / to);
    }
};

TEST_F(CommandLine, UnknownOptionNamesTheArgumentThenTheUsage) {
    // The loop variable is a std::string copy because the list holds character pointers, which
    // could not be joined with + below.
    for (const std::string option : {"/x", "-Y7", "/1", "-"}) {
        RunResult run = Run({"wuerfel.3dd", "/d9600", option, "/f2000"}, "Esc");
        EXPECT_EQ(run.exitCode, 1) << option;
        EXPECT_EQ(run.out, "Unbekannter Parameter " + option + "\n\n" + Usage) << option;
    }
}

TEST_F(CommandLine, QuestionMarkAndHShowTheUsage) {
    for (const std::string option : {"/?", "-?", "/h", "-H", "/Hilfe"}) {
        RunResult run = Run({option, "wuerfel.3dd"}, "Esc");
        EXPECT_EQ(run.exitCode, 1) << option;
        EXPECT_EQ(run.out, Usage) << option;
    }
}

// Without a display (as over ssh) the usage needs no window; a scene does.
TEST_F(CommandLine, UsageNeedsNoDisplay) {
    const std::map<std::string, std::string> noDisplay = {{"KUBOLUX_VIDEO", ""}};
    RunResult help = Run({"/?"}, "", noDisplay);
    EXPECT_EQ(help.exitCode, 1);
    EXPECT_EQ(help.out, Usage);
    RunResult unknown = Run({"/x"}, "", noDisplay);
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.out, "Unbekannter Parameter /x\n\n" + Usage);
    // Needs the message check below, since exit code 1 is what the usage returns too.
    RunResult scene = Run({"wuerfel.3dd", "/d9600", "/f2000"}, "Esc", noDisplay);
    EXPECT_EQ(scene.exitCode, 1);
    EXPECT_NE(scene.out.find("Keine Anzeige verfügbar"), std::string::npos) << scene.out;
}

// The exit code after one Esc shows whether the dialog opened. A number has to be complete and not
// zero: "/d12x" and "/d0" ask, whereas "/d 9600", a single argument with a blank in it, is
// accepted.
TEST_F(CommandLine, DistanceOrFocalLengthThatIsNoNumberAsksForBoth) {
    // Esc as the first key: in the distance dialog 128, in the title menu 0
    struct Case {
        std::vector<std::string> options;
        int exitCode;
    } cases[] = {
        {{"/d9600", "/f2000"}, 0},   {{"/dabc", "/f2000"}, 128},
        {{"/d9600", "/fzwei"}, 128}, {{"/d", "/f2000"}, 128},
        {{"/d12x", "/f2000"}, 128},  {{"/d 9600", "/f 2000"}, 0},
        {{"/d0", "/f2000"}, 128},    {{}, 128},
    };
    for (const Case& c : cases) {
        RunResult run = Run(With({"wuerfel.3dd"}, c.options), "Esc");
        EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(c.options) << run.out;
    }
}

TEST_F(CommandLine, OneOfDistanceAndFocalLengthAsksBothWithTheDefaults) {
    const Image reference = Picture(With({"wuerfel.3dd"}, Defaults));
    ASSERT_GT(reference.NonBlack(0, 0, 799, PictureBottom), 0);
    // Proves that 5000 and, in the next check, 1000 give other pictures. Otherwise the comparisons
    // after Enter twice could not tell a default from the given value.
    ASSERT_FALSE(
        Picture({"wuerfel.3dd", "/d5000", "/f2000"}).SameRows(reference, 0, PictureBottom));
    ASSERT_FALSE(
        Picture({"wuerfel.3dd", "/d9600", "/f1000"}).SameRows(reference, 0, PictureBottom));
    // Enter twice keeps the offered values: 9600 and 2000, not the given one
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"/d5000"}, {"/f1000"}, {"/d5000", "/fx"}, {"/dx", "/f1000"}})
        EXPECT_TRUE(Picture(With({"wuerfel.3dd"}, options), "Enter Enter")
                        .SameRows(reference, 0, PictureBottom))
            << ::testing::PrintToString(options);
    // values above 65535 and below 0 wrap to 16 bits
    EXPECT_TRUE(
        Picture({"wuerfel.3dd", "/d75136", "/f67536"}).SameRows(reference, 0, PictureBottom));
    // In 16 bits -55936 + 65536 = 9600. In the check above 75136 - 65536 = 9600 and 67536 - 65536
    // = 2000, so the reference picture results without a dialog.
    EXPECT_TRUE(
        Picture({"wuerfel.3dd", "/d-55936", "/f2000"}).SameRows(reference, 0, PictureBottom));
    // and the dialog looks the same as with neither value given: 9600 offered
    const Image dialog = FirstScreen({"wuerfel.3dd", "/d5000"}, 128);
    EXPECT_EQ(dialog, FirstScreen({"wuerfel.3dd"}, 128));
    const std::string prompt = "Entfernung des Betrachters: ";
    const Place at = FindText(dialog, prompt, {255, 255, 255});
    ASSERT_TRUE(at.Found());
    // The field starts right behind the prompt at 8 pixels per character: 28 characters put it 224
    // pixels further right.
    EXPECT_TRUE(
        TextAt(dialog, at.x + 8 * static_cast<int>(prompt.size()), at.y, "9600", {0, 0, 0}));
    // the focal length is asked next with 2000
    RunResult focal = Run({"wuerfel.3dd", "/f1000"}, "Enter" + ShotKey("focal.png") + "Esc");
    EXPECT_EQ(focal.exitCode, 128);
    const Image second = Shot("focal.png");
    const Place f = FindText(second, "Brennweite: ", {255, 255, 255});
    ASSERT_TRUE(f.Found());
    EXPECT_TRUE(TextAt(second, f.x + 8 * 12, f.y, "2000", {0, 0, 0}));
}

TEST_F(CommandLine, InvalidPrecisionAsksForItBeforeTheSceneIsRead) {
    const std::vector<std::string> spheres = {"kugeln.3dd", "/d9600", "/f2000"};
    const Image p1 = Picture(With(spheres, {"/p1"}));
    const Image p3 = Picture(With(spheres, {"/p3"}));
    // Factors 1 and 3 must look different, or the loop could not tell a typed 1 from the 3 that
    // remains after Esc.
    ASSERT_FALSE(p1.SameRows(p3, 0, PictureBottom));
    EXPECT_TRUE(Picture(With(spheres, {"/p32"}))
                    .SameRows(Picture(With(spheres, {"-P32"})), 0, PictureBottom));
    for (const std::string option : {"/p0", "/p33", "/px", "/p", "/p-1"}) {
        EXPECT_TRUE(Picture(With(spheres, {option}), "\"1\" Enter").SameRows(p1, 0, PictureBottom))
            << option;
        // Esc keeps the factor the program starts with
        EXPECT_TRUE(Picture(With(spheres, {option}), "Esc").SameRows(p3, 0, PictureBottom))
            << option;
    }
}

TEST_F(CommandLine, InvalidPrecisionIsOfferedByTheDialog) {
    // the dialog's field starts with the option's value (0 when it is no integer)
    const std::string_view prompt = "Präzisionsfaktor (1..32): "_cp437;
    const struct {
        std::string option, offered;
    } cases[] = {{"/p40", "40"}, {"/p0", "0"}, {"/px", "0"}, {"-P33", "33"}};
    for (const auto& c : cases) {
        // Esc closes only the precision dialog. The program goes on, finds no more keys and ends
        // with 255, not with 128 as in the distance dialog.
        const Image dialog = FirstScreen({"kugeln.3dd", "/d9600", "/f2000", c.option}, 255);
        const Place at = FindText(dialog, prompt, {255, 255, 255});
        ASSERT_TRUE(at.Found()) << c.option;
        // The prompt is held in code page 437, one byte per character, so its size is also its
        // width: 26 characters, 208 pixels. In UTF-8 the "ä" would count twice and shift the
        // field.
        const int field = at.x + 8 * static_cast<int>(prompt.size());
        EXPECT_TRUE(TextAt(dialog, field, at.y, c.offered, {0, 0, 0})) << c.option;
    }
}

TEST_F(CommandLine, ValidPrecisionAfterAnInvalidOneWinsOverTheDialog) {
    const std::vector<std::string> spheres = {"kugeln.3dd", "/d9600", "/f2000"};
    const Image p1 = Picture(With(spheres, {"/p1"}));
    const Image p3 = Picture(With(spheres, {"/p3"}));
    ASSERT_FALSE(p1.SameRows(p3, 0, PictureBottom));
    // the dialog is shown for the invalid one; its answer counts only when no valid value follows
    EXPECT_TRUE(
        Picture(With(spheres, {"/p0", "/p1"}), "\"3\" Enter").SameRows(p1, 0, PictureBottom));
    // Looks at the first screen of the run just above: the dialog did open although "/p1" won. It
    // has to stay ahead of the next Picture call, which takes a new start.png.
    EXPECT_TRUE(
        FindText(Shot("start.png"), "Präzisionsfaktor (1..32): "_cp437, {255, 255, 255}).Found());
    EXPECT_TRUE(Picture(With(spheres, {"/p0", "/p1"}), "Esc").SameRows(p1, 0, PictureBottom));
    // The reverse order: the dialog comes after the valid 1, so the typed 3 replaces it.
    EXPECT_TRUE(
        Picture(With(spheres, {"/p1", "/p0"}), "\"3\" Enter").SameRows(p3, 0, PictureBottom));
    // each invalid one asks at once: the last answer counts
    EXPECT_TRUE(Picture(With(spheres, {"/p0", "/p1", "/px"}), "\"1\" Enter \"3\" Enter")
                    .SameRows(p3, 0, PictureBottom));
}

TEST_F(CommandLine, InvalidPrecisionIsAskedAtOnceBeforeThePickerAndTheUsage) {
    const std::string_view prompt = "Präzisionsfaktor (1..32): "_cp437;
    const Image p1 = Picture({"kugeln.3dd", "/d9600", "/f2000", "/p1"});
    // without a scene name: the dialog first, then the picker, which opens the spheres
    RunResult run =
        Run({"/p0", "/d9600", "/f2000"}, "\"1\" Enter" + ShotKey("picker.png") + "\"k\" Enter " +
                                             IntoManual + ShotKey("picture.png") + "Esc Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(FindText(Shot("start.png"), prompt, {255, 255, 255}).Found());
    // The picker runs in text mode, so its shot is read back as characters instead of being
    // searched with FindText.
    grafconf_e2e::TextScreen picker;
    ASSERT_TRUE(grafconf_e2e::ReadTextShot(dir / "picker.png", picker));
    EXPECT_NE(picker.Text(24, 1, 40).find(" *.3DD,*.OBJ,*.STL"), std::string::npos);
    EXPECT_TRUE(Shot("picture.png").SameRows(p1, 0, PictureBottom));
    // an option after the invalid one is read after the dialog: /? ends with the usage
    for (const std::string answer : {"\"1\" Enter", "Esc"}) {
        // Just the dialog's answer is scripted, since the usage waits for no key. The start.png
        // check below proves that the dialog came first.
        RunResult usage = Run({"kugeln.3dd", "/p0", "/?"}, answer);
        EXPECT_EQ(usage.exitCode, 1) << answer;
        EXPECT_TRUE(FindText(Shot("start.png"), prompt, {255, 255, 255}).Found()) << answer;
        EXPECT_TRUE(usage.out.ends_with(Usage)) << usage.out;
    }
}

TEST_F(CommandLine, VersionIsAnsweredWhereverItStands) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"},
                                                 {"x", "--version"},
                                                 {"wuerfel.3dd", "/d9600", "--version", "/q"}}) {
        RunResult run = Run(args, "");
        EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(args);
        EXPECT_TRUE(run.out.starts_with("KUBOLUX4 ")) << run.out;
        EXPECT_EQ(run.out.find("Unbekannter"), std::string::npos) << run.out;
    }
    const ProgramResult grafconf =
        RunProgram({(fs::path(KUBOLUX_BUILD_DIR) / "grafconf").string(), "x", "--version"});
    EXPECT_EQ(grafconf.exitCode, 0);
    EXPECT_TRUE(grafconf.out.starts_with("grafconf ")) << grafconf.out;
}

TEST_F(CommandLine, SlashArgumentIsAFileNameOnlyWhenItNamesAnExistingFile) {
    // an option whose value holds a further "/" stays an option: D with no number asks
    RunResult joined = Run({"wuerfel.3dd", "/d9600/f2000"}, "Esc");
    // "/d9600/f2000" is one argument whose value "9600/f2000" is no number. It is neither split
    // nor refused, so the dialog asks and Esc gives 128.
    EXPECT_EQ(joined.exitCode, 128) << joined.out;
    // Neither names a file, so both are refused as options with exit code 1 instead of failing
    // later in the reader with 128.
    for (const std::string argument : {"//", "/nirgends/wuerfel.3dd"}) {
        RunResult run = Run(With({"wuerfel.3dd", argument}, Defaults), "Esc");
        EXPECT_EQ(run.exitCode, 1) << argument;
        EXPECT_EQ(run.out, "Unbekannter Parameter " + argument + "\n\n" + Usage) << argument;
    }
    // The absolute names below begin with "/" as an option does, but the file exists. A missing
    // extension and capitals do not prevent this: "WUERFEL" still finds wuerfel.3dd.
    const Image cube = Picture(With({"wuerfel.3dd"}, Defaults));
    for (const std::string& name :
         {dir.string() + "/wuerfel.3dd", dir.string() + "/wuerfel", dir.string() + "/WUERFEL"})
        EXPECT_TRUE(Picture(With({name}, Defaults)).SameRows(cube, 0, PictureBottom)) << name;
}

TEST_F(CommandLine, BackslashSeparatesWithADriveLetterOrWithoutSlash) {
    CopyCube("sub.d/wuerfel.3dd");
    CopyCube("a\\b.3dd");  // a host name with a backslash in it
    const Image cube = Picture(With({"wuerfel.3dd"}, Defaults));
    std::string dos = "C:" + dir.string();
    std::replace(dos.begin(), dos.end(), '/', '\\');
    // The first two names have a drive and the next two no "/", so their backslashes separate
    // directories. The last has a "/" and no drive: there the backslash belongs to the file name.
    for (const std::string& name :
         {dos + "\\sub.d\\wuerfel.3dd", dos + "\\SUB.D\\WUERFEL", std::string("sub.d\\wuerfel"),
          std::string(".\\sub.d\\wuerfel.3dd"), std::string("./a\\b.3dd")})
        EXPECT_TRUE(Picture(With({name}, Defaults)).SameRows(cube, 0, PictureBottom)) << name;
    // with a "/" and no drive the backslash is part of the name: "sub.d\wuerfel.3dd" does not exist
    // in "./"
    RunResult literal = Run(With({"./sub.d\\wuerfel.3dd"}, Defaults), "\"a\"");
    EXPECT_EQ(literal.exitCode, 128) << literal.out;
}

TEST_F(CommandLine, LastSceneNameCounts) {
    const Image cube = Picture(With({"wuerfel.3dd"}, Defaults));
    EXPECT_TRUE(
        Picture(With({"haus.3dd", "wuerfel.3dd"}, Defaults)).SameRows(cube, 0, PictureBottom));
    // An earlier name does no harm even when its file is missing: fehlt.3dd raises no question,
    // and options in between change nothing.
    EXPECT_TRUE(Picture({"fehlt.3dd", "/d9600", "kugeln", "/f2000", "wuerfel.3dd"})
                    .SameRows(cube, 0, PictureBottom));
    EXPECT_FALSE(
        Picture(With({"wuerfel.3dd", "haus.3dd"}, Defaults)).SameRows(cube, 0, PictureBottom));
}

TEST_F(CommandLine, ExtensionIsAppendedWhenTheFileNamePartHasNoDot) {
    CopyCube("wuerfel.txt");
    CopyCube("sub.d/wuerfel.3dd");
    fs::create_directories(dir / "tief");
    const Image cube = Picture(With({"wuerfel.3dd"}, Defaults));
    // Only a dot in the last part of the path counts: "sub.d/wuerfel" and "../wuerfel" still get
    // the extension, whereas "wuerfel.txt" is opened as it stands.
    struct Case {
        std::string cwd, name;
    } cases[] = {
        {"", "wuerfel"},
        {"", "WUERFEL"},
        {"", "wuerfel.txt"},
        {"", "./wuerfel.3dd"},
        {"", "./wuerfel"},
        {"tief", "../wuerfel"},
        {"tief", "../sub.d/wuerfel"},
        {"", "sub.d/wuerfel"},
        {"", dir.string() + "/wuerfel"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Picture(With({c.name}, Defaults), "", c.cwd.empty() ? dir : dir / c.cwd)
                        .SameRows(cube, 0, PictureBottom))
            << c.cwd << " " << c.name;
}

TEST_F(CommandLine, NameWithoutDotLooksOnlyForTheExtendedName) {
    // The file exists under its bare name, so a program that tried that name too would load it and
    // miss the failure below.
    CopyCube("nurname");
    // "nurname.3DD" does not exist: the open fails and [A]bbrechen ends the program
    RunResult run = Run(With({"nurname"}, Defaults), "\"a\"");
    EXPECT_EQ(run.exitCode, 128) << run.out;
    RunResult sub = Run(With({"sub.d/nurname"}, Defaults), "\"a\"");
    EXPECT_EQ(sub.exitCode, 128) << sub.out;
}

TEST_F(CommandLine, WithoutSceneNameThePickerAsksThenTheReader) {
    const Image cube = Picture(With({"wuerfel.3dd"}, Defaults));
    // the picker ("w": wuerfel.3dd), in text mode
    EXPECT_TRUE(Picture(Defaults, "\"w\" Enter").SameRows(cube, 0, PictureBottom));
    // The picker is a text screen, 640 pixels wide where the pictures have 800. Read this before
    // the next Picture call replaces start.png.
    EXPECT_EQ(Shot("start.png").width, 640);
    // Esc in the picker: the reader asks for the name
    EXPECT_TRUE(Picture(Defaults, "Esc" + ShotKey("asked.png") + "\"wuerfel\" Enter")
                    .SameRows(cube, 0, PictureBottom));
    EXPECT_TRUE(FindText(Shot("asked.png"), "Bild-Dateiname: ", {255, 255, 255}).Found());
    // Esc at the name: no scene, an empty picture
    RunResult none = Run(Defaults, "Esc Esc " + IntoManual + ShotKey("empty.png") + "Esc Esc");
    // One Esc leaves the picker, the second the reader's question. The program still reaches the
    // title menu, so having no scene is no error.
    EXPECT_EQ(none.exitCode, 0) << none.out;
    EXPECT_EQ(Shot("empty.png").NonBlack(0, 0, 799, PictureBottom), 0);
}

TEST_F(CommandLine, DashWithUpperCaseWorksLikeSlashWithLowerCase) {
    // Values other than the defaults, so that an ignored "-D" or "-F" would show; the last of
    // these comparisons confirms it.
    const Image moved = Picture({"wuerfel.3dd", "/d5000", "/f1500"});
    EXPECT_TRUE(Picture({"wuerfel.3dd", "-D5000", "-F1500"}).SameRows(moved, 0, PictureBottom));
    EXPECT_FALSE(Picture(With({"wuerfel.3dd"}, Defaults)).SameRows(moved, 0, PictureBottom));
    // P: the sphere estimate shown above the distance dialog
    const Image p1 = FirstScreen({"kugeln.3dd", "/p1"}, 128);
    EXPECT_EQ(FirstScreen({"kugeln.3dd", "-P1"}, 128), p1);
    EXPECT_NE(FirstScreen({"kugeln.3dd", "/p3"}, 128), p1);
    // Q and U start directly (Esc ends the picture, the script ends in the menu)
    EXPECT_EQ(FirstScreen(With({"wuerfel.3dd", "-Q"}, Defaults), 255),
              FirstScreen(With({"wuerfel.3dd", "/q"}, Defaults), 255));
    EXPECT_EQ(FirstScreen({"uhr.3dd", "-D4000", "-F2000", "-U"}, 255),
              FirstScreen({"uhr.3dd", "/d4000", "/f2000", "/u"}, 255));
}

TEST_F(CommandLine, QStartsWithManualControlThenShowsTheMenu) {
    const Image fromMenu = Picture(With({"wuerfel.3dd"}, Defaults));
    // No IntoManual here: the first wait for a key has to be in manual control already, and the
    // first shot shows it.
    RunResult run = Run(With({"wuerfel.3dd", "/q"}, Defaults),
                        ShotKey("direct.png") + "Esc" + ShotKey("menu.png") + "Esc");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(Shot("direct.png").SameRows(fromMenu, 0, PictureBottom));
    EXPECT_EQ(MenuMarks(Shot("menu.png")), Marks({4}));
}

TEST_F(CommandLine, UStartsWithTheClockInFilledPicturesWithoutStatusField) {
    // KUBOLUX_CLOCK sets the time, so the hands' position is known and pixels can be checked at
    // fixed places.
    RunResult run = Run({"uhr.3dd", "/d4000", "/f2000", "/u"},
                        ShotKey("direct.png") + "Esc" + ShotKey("menu.png") + "Esc",
                        {{"KUBOLUX_CLOCK", "12:00:00"}});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const Image direct = Shot("direct.png");
    // the filled hub at the centre, the dial's thick mark at 3 o'clock
    EXPECT_FALSE(direct.Black(CentreX, CentreY));
    // At noon the hands point up and leave this mark, 250 pixels right of the centre, uncovered.
    EXPECT_EQ(direct.At(CentreX + 250, CentreY), (Pixel{128, 128, 128}));
    // no status field: nothing below the picture
    EXPECT_EQ(direct.NonBlack(0, PictureBottom + 1, 799, 599), 0);
    EXPECT_EQ(MenuMarks(Shot("menu.png")), Marks({4}));
}

TEST_F(CommandLine, KeysTypedAheadWhileTheSceneIsRead) {
    typeAhead = true;
    // Esc ends the program; any other key stays for the title menu, where "x" beeps
    RunResult esc = Run(With({"haus.3dd"}, Defaults), "Esc");
    // In the title menu Esc would give 0; 128 proves that it was taken during reading.
    EXPECT_EQ(esc.exitCode, 128) << esc.out;
    RunResult other = Run(With({"haus.3dd"}, Defaults), "\"x\" Esc");
    EXPECT_EQ(other.exitCode, 0) << other.out;
    EXPECT_EQ(other.TraceCount("bell"), 1);
}

TEST_F(CommandLine, SceneSyntaxErrorNamesItsPlaceOnTheHostsStderr) {
    std::ofstream(dir / "X.3dd", std::ios::binary)
        << "ka\r\ntm 1 0 0 0 1 0 0 0 1\r\nof 0 0 0\r\nco 1\r\npa 0 0 0\r\npe\r\n";
    RunResult run = Run(With({"X.3dd"}, Defaults), "");
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.out.find("X.3dd:7:1: erwartet \"ke\", gefunden Dateiende\n"), std::string::npos)
        << run.out;
    // the screen keeps the reader's own text
    fs::remove(dir / "end.png");
    // The program ends without waiting for a key, so ShotKey cannot catch this screen; the shot is
    // requested through the environment.
    Run(With({"X.3dd"}, Defaults), "", {{"KUBOLUX_SCREENSHOT", Path("end.png")}});
    EXPECT_TRUE(FindText(Shot("end.png"), "Fehler in Datei X.3dd: ", {255, 255, 255}).Found());
}

TEST_F(CommandLine, ExitCodes) {
    std::ofstream(dir / "kaputt.3dd", std::ios::binary) << "ka\r\ntm 1 0 0 0 1 0 0 0 1\r\nxx\r\n";
    // The codes are 0 for an end from the title menu, 1 for the usage or a faulty scene, 128 for
    // giving up in the dialog or after a failed open, and 255 when the keys run out or Ctrl+Break
    // is pressed. "Enter" alone gives 255 because the dialog's second question stays unanswered.
    struct Case {
        std::vector<std::string> args;
        std::string keys;
        int exitCode;
    } cases[] = {
        {With({"wuerfel.3dd"}, Defaults), "Esc", 0},
        {With({"wuerfel.3dd"}, Defaults), IntoManual + " Esc Esc", 0},
        {{"/?"}, "", 1},
        {With({"kaputt.3dd"}, Defaults), "", 1},
        {{"wuerfel.3dd"}, "Esc", 128},
        {{"wuerfel.3dd"}, "Enter Esc", 128},
        {With({"fehlt.3dd"}, Defaults), "\"a\"", 128},
        {With({"wuerfel.3dd"}, Defaults), "", 255},
        {With({"wuerfel.3dd"}, Defaults), "Enter", 255},
        {{"wuerfel.3dd"}, "Enter", 255},
        {With({"wuerfel.3dd"}, Defaults), "Ctrl+Break", 255},
    };
    for (const Case& c : cases) {
        RunResult run = Run(c.args, c.keys);
        EXPECT_EQ(run.exitCode, c.exitCode)
            << ::testing::PrintToString(c.args) << " keys " << c.keys << "\n"
            << run.out;
    }
}

}  // namespace
