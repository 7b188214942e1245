// The file picker end to end: keys, screens and results of SelectFile in a headless program.
#include <thread>

#include "dialogs_file_picker_e2e_support.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"

using namespace picker_e2e;

namespace {

// The scene directory sorted by name: drives, ".", "..", alt, neu, then the files.
const std::vector<std::string> SceneList = {"C:",    "D:",     ".",      "..",    "alt",   "neu",
                                            "a.3dd", "b.3dd",  "c.3dd",  "d.3dd", "e.3dd", "f.3dd",
                                            "g.3dd", "m1.3dd", "mz.3dd", "n.3dd", "x.3dd"};

}  // namespace

// Both calls run in one child process, so the position the picker keeps carries over. The first
// listing starts on a.3dd and four Downs reach e.3dd; after that choice the next call starts one
// entry further, on f.3dd.
TEST_F(PickerTest, FirstHighlightOnTheFirstFileThenAfterTheLastChoice) {
    const PickerRun run =
        RunPicker("c/scenes",
                  "shot:" + Shot("first.png") +
                      " Down Down Down Down Enter shot:" + Shot("second.png") + " Esc",
                  {{}, {}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.results, (std::vector<std::string>{P("c/scenes/e.3dd"), ""}));
    const TextScreen first = ReadShot("first.png"), second = ReadShot("second.png");
    // Rows count from 1 and SceneList from 0, hence row - 1. Six entries stand before the files,
    // which puts a.3dd on row 7.
    for (int row = 1; row <= 17; ++row)
        EXPECT_EQ(RowName(first, 1, 1, row), SceneList[row - 1]) << row;
    EXPECT_EQ(HighlightRow(first, 1, 1, 22), 7);    // a.3dd
    EXPECT_EQ(HighlightRow(second, 1, 1, 22), 12);  // f.3dd, after the 5th file
    // The title is the directory with its closing slash and one blank on each side, set into the
    // top border.
    EXPECT_NE(first.Text(1, 1, 40).find(" " + P("c/scenes/") + " "), std::string::npos);
}

// Text takes the row first and then two columns, while Attr and Char take the column first. The
// top border is on screen row 1, so list row 7 (a.3dd) is read from screen row 8.
TEST_F(PickerTest, ScreenLayoutAndColours) {
    const PickerRun run = RunPicker("c/scenes", "shot:" + Shot("s.png") + " Esc", {{}});
    const TextScreen s = ReadShot("s.png");
    // Between the corners are 38 columns; the mask with its two blanks takes 7 and leaves 31, so
    // the two runs of line characters cannot be equally long.
    EXPECT_EQ(Cp437ToUtf8(s.Text(24, 1, 40)), "╚════════════════ *.3DD ═══════════════╝");
    // The size 1 is the single "x" that File writes, and the date comes from StampTimes. The drive
    // line below has neither and is filled up with blanks.
    EXPECT_EQ(s.Text(8, 2, 35), "a        3dd      1  5-03-94 14:07");
    EXPECT_EQ(s.Text(2, 2, 35), "C:           <DISK>               ");
    EXPECT_EQ(s.Text(6, 2, 35), "alt          <DIR>   5-03-94 14:07");
    EXPECT_EQ(s.Attr(2, 8), 0x70);                   // highlight: 0 on 7
    EXPECT_EQ(s.Attr(2, 9), 0x07);                   // ordinary: 7 on 0
    EXPECT_EQ(run.atExit.Text(25, 1, 6), "Vorher");  // the screen under the window is back
    // The frame's upper left corner stood here while the window was open.
    EXPECT_EQ(run.atExit.Char(1, 1), ' ');
}

TEST_F(PickerTest, ANamedExistingFileAtOnceAndEmptyTheSecondTime) {
    // Just fileSpec is given, the other members keep their defaults. The key script is empty, so a
    // call must return without waiting for a key. Three equal calls show that state is kept
    // between them: the name, nothing, then the name again.
    const PickerCall named{P("c/scenes/b.3dd")};
    const PickerRun run = RunPicker("c", "", {named, named, named});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.results,
              (std::vector<std::string>{P("c/scenes/b.3dd"), "", P("c/scenes/b.3dd")}));
}

// In a key script quoted text is typed as characters, while bare words such as Enter name keys.
// Drive roots list no "." and "..", so root.3dd comes right after C:, D: and scenes.
TEST_F(PickerTest, MinusDoesNothingAtARootAndShowsTheParentElsewhere) {
    PickerRun run = RunPicker("c", "\"-\" shot:" + Shot("root.png") + " Enter", {{}});
    EXPECT_EQ(run.results, (std::vector<std::string>{P("c/root.3dd")}));
    const TextScreen root = ReadShot("root.png");
    EXPECT_EQ(RowName(root, 1, 1, 3), "scenes");
    EXPECT_EQ(HighlightRow(root, 1, 1, 22), 4);  // root.3dd, no "." and ".."

    // RunPicker removes the results of the run before but leaves the screenshots, so shots taken
    // by two runs of one test need different names.
    run = RunPicker("c/scenes/alt", "\"-\" shot:" + Shot("parent.png") + " Enter", {{}});
    EXPECT_EQ(run.results, (std::vector<std::string>{P("c/scenes/a.3dd")}));
    const TextScreen parent = ReadShot("parent.png");
    EXPECT_EQ(HighlightRow(parent, 1, 1, 22), 7);  // its first file
    EXPECT_NE(parent.Text(1, 1, 40).find(P("c/scenes/")), std::string::npos);
}

// Home goes to C:, and two Downs pass D: and stop on ".". The result is the directory itself,
// without a closing slash.
TEST_F(PickerTest, EnterOnDotGivesTheDirectory) {
    const PickerRun run = RunPicker("c/scenes", "Home Down Down Enter", {{}});
    EXPECT_EQ(run.results, (std::vector<std::string>{P("c/scenes")}));
}

TEST_F(PickerTest, EnterOnADirectoryOrADriveShowsIt) {
    // "alt" is entry 4; then D: (entry 1) from there
    const PickerRun run = RunPicker("c/scenes",
                                    "Up Up shot:" + Shot("on-alt.png") +
                                        " Enter shot:" + Shot("alt.png") + " Home Down Enter Enter",
                                    {{}});
    EXPECT_EQ(RowName(ReadShot("on-alt.png"), 1, 1, HighlightRow(ReadShot("on-alt.png"), 1, 1, 22)),
              "alt");
    // The listing of alt starts with C:, D:, "." and "..", so its one file is on row 5. Home and
    // Down then reach D:, the first Enter shows that drive and the second takes its first file.
    const TextScreen alt = ReadShot("alt.png");
    EXPECT_EQ(RowName(alt, 1, 1, 5), "old.3dd");
    EXPECT_EQ(HighlightRow(alt, 1, 1, 22), 5);
    EXPECT_EQ(run.results, (std::vector<std::string>{P("d/dfile.3dd")}));
}

// The fixture maps C: and D: but no E:, so Ctrl+E has to leave title and highlight as they were.
// Ctrl+C is a drive letter here and does not end the program; Ctrl+Break does that.
TEST_F(PickerTest, CtrlLetterChangesToThatDriveOnlyWhenItExists) {
    const PickerRun run = RunPicker(
        "d", "Ctrl+E shot:" + Shot("same.png") + " Ctrl+C shot:" + Shot("c.png") + " Enter", {{}});
    EXPECT_EQ(run.results, (std::vector<std::string>{P("c/root.3dd")}));
    const TextScreen same = ReadShot("same.png"), c = ReadShot("c.png");
    EXPECT_NE(same.Text(1, 1, 40).find(P("d/")), std::string::npos);
    EXPECT_EQ(RowName(same, 1, 1, HighlightRow(same, 1, 1, 22)), "dfile.3dd");
    EXPECT_NE(c.Text(1, 1, 40).find(P("c/")), std::string::npos);
    EXPECT_EQ(RowName(c, 1, 1, HighlightRow(c, 1, 1, 22)), "root.3dd");
}

// Case does not count: if it did, "H" (48h) would already stop at a.3dd (61h). The second call
// starts on mz.3dd, after the m1.3dd chosen first, and "H" goes back to m1.3dd, so the search is
// not limited to what follows the highlight. No name reaches "z", and the jump ends on the last
// file, x.3dd.
TEST_F(PickerTest, ALetterJumpsToTheFirstNameAtOrAfterIt) {
    const PickerRun run = RunPicker(
        "c/scenes", "\"m\" Enter \"H\" Enter \"z\" Enter End \"a\" shot:" + Shot("a.png") + " Esc",
        {{}, {}, {}, {}});
    EXPECT_EQ(run.results, (std::vector<std::string>{P("c/scenes/m1.3dd"), P("c/scenes/m1.3dd"),
                                                     P("c/scenes/x.3dd"), ""}));
    // every file is at or after A: back into the directories' run, to "alt"
    const TextScreen a = ReadShot("a.png");
    EXPECT_EQ(RowName(a, 1, 1, HighlightRow(a, 1, 1, 22)), "alt");
}

TEST_F(PickerTest, AKeyJumpsByTheNamesAsShown) {
    Dir("c/kept");
    for (const char* name : {"c/kept/0a.3dd", "c/kept/\xFF.3dd", "c/kept/b.3dd"}) File(name);
    // SetUp stamped the times before these entries existed, so they are stamped again.
    StampTimes();
    // "?" stands between the digits and the letters: "5" finds the name shown "?.3dd"
    const PickerRun run = RunPicker("c/kept", "\"5\" shot:" + Shot("jump.png") + " Enter", {{}});
    const TextScreen s = ReadShot("jump.png");
    EXPECT_EQ(RowName(s, 1, 1, HighlightRow(s, 1, 1, 22)), "?.3dd");
    // The result keeps the host's byte FFh behind HostByteMark. The "?" is for display and would
    // not name the file.
    EXPECT_EQ(run.results, (std::vector<std::string>{P("c/kept/") + HostByteMark + "\xFF.3dd"}));
}

// Two Downs lead from a.3dd to c.3dd, where Esc is pressed. The next call starts one entry
// further, on d.3dd, just as it does after a choice.
TEST_F(PickerTest, EscGivesNothingAndRemembersTheHighlight) {
    const PickerRun run = RunPicker("c/scenes", "Down Down Esc Enter", {{}, {}});
    EXPECT_EQ(run.results, (std::vector<std::string>{"", P("c/scenes/d.3dd")}));
}

// 20 by 5 is asked for and 36 by 8 is drawn. The four codes are the double-line corners of code
// page 437, and the blanks at column 37 and row 9 show that the window grew no further.
TEST_F(PickerTest, ASmallWindowGrowsToItsMinimum) {
    PickerCall small;
    small.x2 = 20;
    small.y2 = 5;
    RunPicker("c/scenes", "shot:" + Shot("small.png") + " Esc", {small});
    const TextScreen s = ReadShot("small.png");
    EXPECT_EQ(s.Char(1, 1), 0xC9);
    EXPECT_EQ(s.Char(36, 1), 0xBB);
    EXPECT_EQ(s.Char(1, 8), 0xC8);
    EXPECT_EQ(s.Char(36, 8), 0xBC);
    EXPECT_EQ(s.Char(37, 1), ' ');
    EXPECT_EQ(s.Char(1, 9), ' ');
    // six list rows: the page ends with the first file on the bottom row
    for (int row = 1; row <= 6; ++row) EXPECT_EQ(RowName(s, 1, 1, row), SceneList[row]) << row;
    EXPECT_EQ(HighlightRow(s, 1, 1, 6), 6);
}

// The window has six list rows and the list 17 entries, so the last page starts at entry 11. All
// steps run in one picker call, so each starts from where the step before it stopped and the order
// of the table matters.
TEST_F(PickerTest, PageKeysAndLongListsScroll) {
    PickerCall small;
    small.x2 = 36;
    small.y2 = 8;
    // Entries count from 0 and rows from 1, so the highlighted entry is top + highlight - 1. After
    // the first PgDn that is 7 + 6 - 1 = 12, g.3dd. The next PgUp goes to the top row of the same
    // page, and the one after it turns the page.
    struct Step {
        const char* keys;
        int top;        // entry on the first row
        int highlight;  // its row
    } steps[] = {
        {"", 1, 6},          {"PgDn", 7, 6},
        {"PgUp", 7, 1},      {"PgUp", 1, 1},
        {"End", 11, 6},      {"Home", 0, 1},
        {"Up", 0, 1},        {"Right Right Right Right Right Right", 1, 6},
        {"Left", 1, 5},      {"PgDn", 5, 6},
        {"End Down", 11, 6},
    };
    std::string keys;
    int n = 0;
    // Shots are numbered in table order; the loop below counts from 0 again to pair each shot with
    // its step.
    for (const Step& step : steps)
        keys += std::string(step.keys) + " shot:" + Shot(std::to_string(n++) + ".png") + " ";
    RunPicker("c/scenes", keys + "Esc", {small});
    n = 0;
    for (const Step& step : steps) {
        const TextScreen s = ReadShot(std::to_string(n++) + ".png");
        for (int row = 1; row <= 6; ++row)
            EXPECT_EQ(RowName(s, 1, 1, row), SceneList[step.top + row - 1]) << step.keys;
        EXPECT_EQ(HighlightRow(s, 1, 1, 6), step.highlight) << step.keys;
    }
}

// The box is centred on the 25 rows. Seven lines and two borders make nine rows, 9 to 17; with
// multiSelect there are ten lines and twelve rows, 7 to 18. The same texts therefore start on row
// 10 in one shot and on row 8 in the other.
TEST_F(PickerTest, HelpBoxTexts) {
    const std::vector<std::string> lines = {
        "Markierung bewegen mit Cursortasten,", "Bild↑, Bild↓, Pos1, Ende oder",
        "Anfangsbuchstaben eines Dateinamens.", "Eine Verzeichnisebene höher mit [-],",
        "Laufw. wechseln mit [Strg]-A/B/C...",  "",
        "[◄─┘]: Auswahl o.k.  [Esc]: Abbruch",  "",
        "Mit der Leertaste lassen sich auch",   "mehrere Dateien selektieren."};
    PickerCall multi;
    multi.multiSelect = true;
    // Help is opened twice here to close it once with Esc and once with Enter; the last Esc ends
    // the picker.
    RunPicker("c/scenes",
              "F1 shot:" + Shot("help.png") + " Esc shot:" + Shot("after.png") + " F1 Enter Esc",
              {{}});
    RunPicker("c/scenes", "F1 shot:" + Shot("multi.png") + " Esc Esc", {multi});
    const TextScreen help = ReadShot("help.png"), more = ReadShot("multi.png");
    EXPECT_EQ(help.Text(9, 22, 59), "╔═══════════ Auswahlhilfe ═══════════╗"_cp437);
    for (int i = 0; i < 7; ++i) {
        // The conversion comes before the padding: in code page 437 a character is one byte, so 36
        // bytes are 36 columns, whereas umlauts and arrows take several bytes in UTF-8.
        std::string want = Utf8ToCp437(lines[i]);
        want.resize(36, ' ');
        EXPECT_EQ(help.Text(10 + i, 23, 58), want) << i;
        EXPECT_EQ(more.Text(8 + i, 23, 58), want) << i;
    }
    EXPECT_EQ(help.Char(22, 17), 0xC8);  // nine rows without multiSelect
    EXPECT_EQ(help.Attr(23, 10), 0x1F);  // the caller's colours: 15 on 1
    EXPECT_EQ(more.Text(16, 23, 56), Utf8ToCp437(lines[8]));
    EXPECT_EQ(more.Text(17, 23, 50), Utf8ToCp437(lines[9]));
    EXPECT_EQ(more.Char(22, 18), 0xC8);  // twelve rows
    const TextScreen after = ReadShot("after.png");
    // Column 50 lies right of the picker, which ends at column 40, but inside the help box, so a
    // blank here means the box is gone.
    EXPECT_EQ(after.Char(50, 12), ' ');  // closed again, the picker goes on
    EXPECT_EQ(HighlightRow(after, 1, 1, 22), 7);
}

// The exit handler that saves the screen was linked before the picker's own, so it runs after it
// and sees the window already removed.
TEST_F(PickerTest, CtrlBreakClosesTheWindowAndSaysSo) {
    const PickerRun run =
        RunPicker("c/scenes", "Down shot:" + Shot("open.png") + " Ctrl+Break", {{}});
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_NE(run.out.find("Programm wurde vom Benutzer abgebrochen.\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(ReadShot("open.png").Char(1, 1), 0xC9);
    // the window is gone, the screen as before, and the line written after what stood there
    EXPECT_EQ(run.atExit.Char(1, 1), ' ');
    // "Vorher" was written on row 25. The message continues that line and its line end scrolls the
    // screen, which moves both to row 24: 6 + 40 characters fill columns 1 to 46.
    EXPECT_EQ(run.atExit.Text(24, 1, 46), "VorherProgramm wurde vom Benutzer abgebrochen.");
    // SelectFile did not return, so the child wrote no result line.
    EXPECT_TRUE(run.results.empty());
}

// Space marks a file and moves on. From a.3dd two Spaces mark a and b, Down skips c, the third
// Space marks d and stops on e, and two Ups return to c. Enter is pressed on c, yet the list holds
// just the three marked files.
TEST_F(PickerTest, SpaceMarksFilesAndTheResultIsTheirList) {
    PickerCall multi;
    multi.multiSelect = true;
    const PickerRun run = RunPicker("c/scenes",
                                    "Space Space Down Space Up Up shot:" + Shot("marked.png") +
                                        " Up shot:" + Shot("on-b.png") + " Down Enter",
                                    {multi});
    ASSERT_EQ(run.results.size(), 1u);
    // A leading "@" says that the rest of the result is the name of a list file, one full path per
    // line ending in CR LF.
    ASSERT_EQ(run.results[0].substr(0, 1), "@");
    EXPECT_EQ(
        ReadText(run.results[0].substr(1)),
        P("c/scenes/a.3dd") + "\r\n" + P("c/scenes/b.3dd") + "\r\n" + P("c/scenes/d.3dd") + "\r\n");
    const TextScreen s = ReadShot("marked.png");
    // List text starts at column 2 and the mark is its 13th character, which makes column 14.
    EXPECT_EQ(s.Char(14, 8), 0xFB);  // a.3dd marked
    EXPECT_EQ(s.Attr(2, 8), 0x0F);   // in white on its row's black
    EXPECT_EQ(s.Attr(2, 10), 0x70);  // c.3dd: the highlight, not marked
    EXPECT_EQ(s.Char(14, 10), ' ');
    EXPECT_EQ(ReadShot("on-b.png").Attr(2, 9), 0x7F);  // a marked file under the highlight: 15 on 7
}

TEST_F(PickerTest, MarksAreKeptAcrossDirectoriesAndEscDeletesThem) {
    PickerCall multi;
    multi.multiSelect = true;
    // Space marks a.3dd and moves to b.3dd, and two Ups reach neu. That directory has no files, so
    // the Space pressed there finds none to mark, and "-" returns to the scenes.
    const PickerRun run = RunPicker(
        "c/scenes", "Space Up Up Enter Space \"-\" shot:" + Shot("back.png") + " Esc", {multi});
    EXPECT_EQ(run.results, (std::vector<std::string>{""}));
    EXPECT_EQ(ReadShot("back.png").Char(14, 8), 0xFB);  // a.3dd still marked
    EXPECT_TRUE(fs::is_empty(out / "temp"));            // the list went with Esc
}

TEST_F(PickerTest, SpaceWithoutMultiSelectTakesTheFile) {
    const PickerRun run = RunPicker("c/scenes", "Down Space", {{}});
    EXPECT_EQ(run.results, (std::vector<std::string>{P("c/scenes/b.3dd")}));
}

TEST_F(PickerTest, OtherKeysGoToTheHandlerAndTheListIsReadAgain) {
    const PickerRun run =
        RunPicker("c/scenes", "Down Down F5 shot:" + Shot("again.png") + " \"#\" Enter", {{}});
    // The handler gets the full path of the highlighted file. F5 arrives as its scan code 63, "#"
    // as its character code 35. The highlight stays on c.3dd, row 9, after both calls.
    EXPECT_EQ(run.handlerLog, P("c/scenes/c.3dd") + "|63\n" + P("c/scenes/c.3dd") + "|35\n");
    EXPECT_EQ(HighlightRow(ReadShot("again.png"), 1, 1, 22), 9);
    EXPECT_EQ(run.results, (std::vector<std::string>{P("c/scenes/c.3dd")}));
}

TEST_F(PickerTest, ADirectoryThatCannotBeEnteredListsTheCurrentOne) {
    // The child's current directory is c/scenes, and that is what gets listed in place of the
    // missing one.
    PickerCall missing{P("c/gone/*.3DD")};
    const PickerRun run = RunPicker("c/scenes", "shot:" + Shot("here.png") + " Enter", {missing});
    const TextScreen s = ReadShot("here.png");
    EXPECT_EQ(s.Text(1, 1, 40),
              "╔══════════════════════════════════════╗"_cp437);  // no directory title
    EXPECT_EQ(HighlightRow(s, 1, 1, 22), 7);
    EXPECT_EQ(run.results,
              (std::vector<std::string>{"a.3dd"}));  // relative to where the list was read
}

// This test needs real time, hence the false for virtualClock: the removal happens in the parent
// process while the child waits.
TEST_F(PickerTest, ADirectoryThatVanishesBeforeItIsEnteredLeavesTheListingWhereItWas) {
    // the directory goes while the picker waits; entering it then fails
    const auto remove = [this] {
        // The screenshot is the sign that neu has been listed. Polling ends after 500 × 10 ms at
        // the latest, so a child that fails early cannot hang the test.
        for (int i = 0; i < 500 && !fs::exists(out / "listed.png"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        fs::remove_all(base / "c/scenes/neu");
    };
    // Up moves from a.3dd to neu. The wait of 1.5 s leaves the parent time to remove the directory
    // before Enter tries to go there.
    const PickerRun run = RunPicker(
        "c/scenes",
        "Up shot:" + Shot("listed.png") + " wait:1500 Enter shot:" + Shot("after.png") + " Enter",
        {{}}, false, remove);
    const TextScreen after = ReadShot("after.png");
    EXPECT_NE(after.Text(1, 1, 40).find(P("c/scenes/")), std::string::npos);
    EXPECT_EQ(RowName(after, 1, 1, 6), "a.3dd");  // read again without "neu"
    EXPECT_EQ(run.results, (std::vector<std::string>{P("c/scenes/a.3dd")}));
}

// The shots are taken at 0, 2 and 3.5 seconds of the virtual clock. At 3.5 s half a second of
// scrolling has passed, which at 0.4 s a step gives one character, or two if the first step comes
// at once.
TEST_F(PickerTest, LongTitlesScrollAfterThreeSeconds) {
    const std::string deep = "c/a-directory-with-a-name-longer-than-the-window";
    Dir(deep);
    File(deep + "/s.3dd");
    PickerCall call{P(deep) + "/*.3DD,*.SEQ,*.MTF,*.TXT,*.ASC,*.DAT,*.OBJ"};
    RunPicker("c",
              "shot:" + Shot("t0.png") + " wait:2000 shot:" + Shot("t1.png") +
                  " wait:1500 shot:" + Shot("t2.png") + " Esc",
              {call});
    // Three blanks separate the end of a scrolling text from its next beginning, so they belong to
    // the rotated string.
    const std::string dirText = P(deep) + "/   ",
                      maskText = "*.3DD,*.SEQ,*.MTF,*.TXT,*.ASC,*.DAT,*.OBJ   ";
    const TextScreen t0 = ReadShot("t0.png"), t1 = ReadShot("t1.png"), t2 = ReadShot("t2.png");
    EXPECT_EQ(t0.Text(1, 2, 39), " " + dirText.substr(0, 36) + " ");
    const std::string line(1, '\xCD');
    EXPECT_EQ(t0.Text(24, 2, 39), line + " " + maskText.substr(0, 34) + " " + line);
    EXPECT_EQ(t1.Text(1, 2, 39), t0.Text(1, 2, 39));  // not before three seconds
    const std::string top = t2.Text(1, 3, 38);
    // The text is searched in two copies joined together, because a rotated title can run past the
    // end and begin again. The position found is the number of characters scrolled.
    const std::size_t shift = (dirText + dirText).find(top);
    ASSERT_NE(shift, std::string::npos) << top;
    EXPECT_GE(shift, 1u);  // rotated left, one character every 0.4 s
    EXPECT_LE(shift, 2u);
}

TEST_F(PickerTest, LongHostNamesAreShownCutAndChosenWhole) {
    Dir("c/long");
    File("c/long/Szene mit langem Namen.3dd");
    File("c/long/kurz.3dd");
    StampTimes();
    const PickerRun run = RunPicker("c/long", "shot:" + Shot("long.png") + " Enter", {{}});
    const TextScreen s = ReadShot("long.png");
    EXPECT_EQ(s.Text(6, 2, 13), "kurz     3dd");
    // A name longer than eight characters shows its first seven and the sign AFh. The second run
    // checks that the result still has the whole name.
    EXPECT_EQ(s.Text(7, 2, 13), "Szene m\xAF 3dd");  // sorted as "SZENE..." after "KURZ"
    EXPECT_EQ(run.results, (std::vector<std::string>{P("c/long/kurz.3dd")}));
    EXPECT_EQ(RunPicker("c/long", "Down Enter", {{}}).results,
              (std::vector<std::string>{P("c/long/Szene mit langem Namen.3dd")}));
}

TEST_F(PickerTest, CtrlBreakInTheHelpBoxClosesBothAndDropsTheMarks) {
    PickerCall multi;
    multi.multiSelect = true;
    const PickerRun run =
        RunPicker("c/scenes", "Space F1 shot:" + Shot("help.png") + " Ctrl+Break", {multi});
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(ReadShot("help.png").Char(22, 7), 0xC9);
    // The message and its scrolled line end leave "Vorher" on row 24, so rows 1 to 23 must be
    // blank where the picker and the help box stood.
    for (int row = 1; row <= 23; ++row)
        EXPECT_EQ(run.atExit.Text(row, 1, 80), std::string(80, ' ')) << row;
    EXPECT_TRUE(fs::is_empty(out / "temp"));  // no list file left behind
}
