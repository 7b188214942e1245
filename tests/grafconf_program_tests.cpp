// grafconf end to end: the screens, the keys of both lists, the file written and its failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cardcfg/card_table.h"
#include "grafconf_e2e_support.h"
#include "platform/dos/cp437.h"
#include "signal_run_support.h"

using namespace grafconf_e2e;

namespace {

// Planted as the earlier configuration before runs that must not replace it. Its mode 25 differs
// from the 0 that "Enter Enter" would write on the VESA card, so an unwanted rewrite shows up in
// the comparison.
const std::string OldConfig = "GC 1.0\r\n9\r\n25\r\n";

// Both numbers are zero-based list positions and each line ends in CR LF: ConfigOf(9, 12) gives
// "GC 1.0", "9" and "12" on three lines.
std::string ConfigOf(int card, int mode) {
    return "GC 1.0\r\n" + std::to_string(card) + "\r\n" + std::to_string(mode) + "\r\n";
}

// Standard output of a run that chose `card` and wrote the file.
std::string Transcript(const std::string& card, bool note) {
    // UTF-8 with plain line feeds, unlike the screen cells, which are compared in code page 437.
    // The tests compare the whole string, so an extra or missing line fails them too.
    std::string out =
        "Grafikkonfiguration V1.0\n\n(Abbruch mit [Strg-Untbr])\n\n\nBitte wählen Sie\nIhre "
        "Grafikkarte:\n\n"
        "Gewählt:\n" +
        card + "\n\n";
    // The note comes after the card's name and before the success message.
    if (note) out += "(Karte unterstützt\nhardwaremäßig keine\nTrue Color Betriebsart)\n";
    return out + "Konfigurationsdatei erfolgreich erstellt.\n";
}

// Adds nothing to the base; it gives these tests their own suite name. Each test gets a new
// fixture object and with it a fresh scratch directory, while several runs inside one test share
// that directory.
class Grafconf : public GrafconfTest {};

}  // namespace

TEST_F(Grafconf, CardListScreen) {
    // The screenshot token has to precede Ctrl+Break, which ends the program while the list is
    // still open.
    RunResult run = Run(Shot("cards.png") + "Ctrl+Break");
    EXPECT_EQ(run.exitCode, 255);
    TextScreen s = Screen("cards.png");
    EXPECT_EQ(s.Text(1, 1, 24), "Grafikkonfiguration V1.0");
    EXPECT_EQ(s.Text(3, 1, 26), "(Abbruch mit [Strg-Untbr])");
    // Text returns one byte per cell, so the literal has to be converted: "ä" is one cell but two
    // bytes in UTF-8.
    EXPECT_EQ(s.Text(6, 1, 16), "Bitte wählen Sie"_cp437);
    EXPECT_EQ(s.Text(7, 1, 17), "Ihre Grafikkarte:");
    // 17 names of at most 15 characters, title 12: columns 31 to 49, rows 3 to 23
    EXPECT_EQ(s.Text(3, 31, 49), "╔═══─ VGA-Chip ─══╗"_cp437);
    EXPECT_EQ(s.Text(4, 31, 49), "║                 ║"_cp437);
    EXPECT_EQ(s.Text(23, 31, 49), "╚═════════════════╝"_cp437);
    // The cells just left of and just below the lower left corner are blank, so the frame ends
    // exactly there.
    EXPECT_EQ(s.Text(23, 30, 30), " ");
    EXPECT_EQ(s.Text(24, 31, 31), " ");
    for (int i = 0; i < CardCount; ++i) {
        const std::string name(CardTable[i].name);
        // Names start two columns right of the frame, and `to` is inclusive: the 12 characters of
        // "VGA Standard" fill columns 33 to 44.
        EXPECT_EQ(s.Text(5 + i, 33, 32 + static_cast<int>(name.size())), name) << i;
        // the detected VESA card highlighted: blue on light grey; the others light grey on blue
        EXPECT_EQ(s.Attr(33, 5 + i), i == VesaCardIndex ? 0x71 : 0x17) << i;
    }
}

TEST_F(Grafconf, Et4000In640x480With256ColoursWritesItsTablePositions) {
    // Home makes the count independent of the card highlighted at the start: two Downs reach card
    // 2. The mode list opens on item 0, so 14 Downs reach mode 14.
    RunResult run = Run("Home Down Down Enter " + Repeat("Down", 14) + Shot("modes.png") + "Enter",
                        {{"KUBOLUX_CARD", "et4000"}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Config(), "GC 1.0\r\n2\r\n14\r\n");
    EXPECT_EQ(run.out, Transcript("Tseng ET4000", true));
    // The complete listing also shows that no temporary file stayed behind.
    EXPECT_EQ(Files(), (std::vector<std::string>{"GRAFCARD.CFG", "grafconf"}));
    // 17 modes, longest 21 characters: the window spans columns 28 to 52 and
    // rows 3 to 23, the items stand on rows 5 to 21 from column 30
    TextScreen s = Screen("modes.png");
    EXPECT_EQ(s.Text(3, 28, 52), "╔════─ Grafikmodus ─════╗"_cp437);
    EXPECT_EQ(s.Text(23, 28, 52), "╚═══════════════════════╝"_cp437);
    EXPECT_EQ(s.Text(5, 30, 47), "320x200 (2 Farben)");
    EXPECT_EQ(s.Text(21, 30, 50), "1024x768 (256 Farben)");
    EXPECT_EQ(s.Text(19, 30, 49), "640x480 (256 Farben)");
    // Item 14 stands on row 5 + 14 = 19 and carries the highlight; row 18 holds its unselected
    // neighbour.
    EXPECT_EQ(s.Attr(30, 19), 0x71);
    EXPECT_EQ(s.Attr(30, 18), 0x17);
    // The choice of card is still on the screen, left of the mode window.
    EXPECT_EQ(s.Text(9, 1, 8), "Gewählt:"_cp437);
    EXPECT_EQ(s.Text(10, 1, 12), "Tseng ET4000");
}

TEST_F(Grafconf, ListKeysWrapAndIgnoreOthers) {
    struct Case {
        std::string keys;
        // Zero-based, as in the file, so item 10 of the card list is 9 here.
        int card, mode;
    };
    // the card list starts on VESA (item 10), the mode list on its first item
    const Case cases[] = {
        {"Enter Enter", 9, 0},
        {"Home Up Enter Enter", 16, 0},
        {"End Down Enter Enter", 0, 0},
        {"Left Left Right Enter Enter", 8, 0},
        {"Up Down Down Enter End Home Right Enter", 10, 1},
        {"Home Enter Up Enter", 0, 8},
        {"Home Enter Left Down Enter", 0, 0},
        {"\"x\" Esc Tab Backspace Space F1 PgUp PgDn Ins Del Ctrl+A \"ä\" Enter PgDn Esc Enter", 9,
         0},
    };
    // Left acts as Up and Right as Down: "Left Left Right" goes 9, 8, 7, 8. Both lists wrap: Home
    // then Up goes from card 0 to 16, and Up on the first mode of card 0 gives 8, its last. The
    // final case mixes in keys that must not move either highlight.
    for (const Case& c : cases) {
        RunResult run = Run(c.keys);
        EXPECT_EQ(run.exitCode, 0) << c.keys;
        // All cases share one directory, but neighbouring cases expect different contents, so a
        // file left from the case before cannot pass.
        EXPECT_EQ(Config(), ConfigOf(c.card, c.mode)) << c.keys;
    }
}

TEST_F(Grafconf, WithoutVesaTheListStartsOnVgaStandardAndVesaOffersOneMode) {
    struct Case {
        const char* card;
        std::vector<std::string> args;
    };
    // VESA is absent either because the card is another one or because a switch turns it off; the
    // switch works with "/" or "-" and in either case of letters.
    const Case cases[] = {
        {"vga", {}}, {"vesa", {"/NoVESA"}}, {"vesa", {"-novesa"}}, {"et4000", {}}};
    for (const Case& c : cases) {
        // The Downs also prove the starting point: from card 0, nine of them reach card 9, while
        // from card 9 they would wrap round 17 entries to card 1.
        RunResult run = Run(Shot("cards.png") + Repeat("Down", VesaCardIndex) + "Enter" +
                                Shot("modes.png") + "Enter",
                            {{"KUBOLUX_CARD", c.card}}, c.args);
        EXPECT_EQ(run.exitCode, 0) << c.card;
        EXPECT_EQ(Config(), ConfigOf(VesaCardIndex, 0)) << c.card;
        TextScreen cards = Screen("cards.png");
        EXPECT_EQ(cards.Text(5, 33, 44), "VGA Standard") << c.card;
        EXPECT_EQ(cards.Attr(33, 5), 0x71) << c.card;
        // Row 14 is 5 + 9, the VESA entry, which must not be highlighted here.
        EXPECT_EQ(cards.Attr(33, 14), 0x17) << c.card;
        // one item of 20 characters: columns 28 to 52, rows 11 to 15
        TextScreen modes = Screen("modes.png");
        EXPECT_EQ(modes.Text(11, 28, 52), "╔════─ Grafikmodus ─════╗"_cp437) << c.card;
        // Rows 12 and 14 are the blank lines between frame and item. The small window is centred
        // on row 13, like the tall one over rows 3 to 23.
        EXPECT_EQ(modes.Text(12, 29, 51), std::string(23, ' ')) << c.card;
        EXPECT_EQ(modes.Text(13, 28, 52), "║ 320x200 (256 Farben)  ║"_cp437) << c.card;
        EXPECT_EQ(modes.Text(14, 29, 51), std::string(23, ' ')) << c.card;
        EXPECT_EQ(modes.Text(15, 28, 52), "╚═══════════════════════╝"_cp437) << c.card;
        // no true colour mode among them
        EXPECT_EQ(run.out, Transcript("VESA kompatibel", true)) << c.card;
    }
}

TEST_F(Grafconf, DetectedCardIsHighlightedFirstAndOtherArgumentsAreIgnored) {
    struct Case {
        const char* card;
        std::vector<std::string> args;
        int detected;
    };
    // The switch changes the result for video7: card 3 with it, card 0 without. The last case
    // passes arguments the program does not know, and the VESA card stays highlighted.
    const Case cases[] = {
        {"ati", {"/NoVESA"}, 4}, {"atiwonxl", {"/novesa"}, 4},      {"video7", {"/NOVESA"}, 3},
        {"video7", {}, 0},       {"vesa", {"egal", "/x", "-?"}, 9},
    };
    for (const Case& c : cases) {
        // The first Enter takes the highlighted card unmoved, so the card number in the file tells
        // where the list started.
        RunResult run = Run("Enter Enter", {{"KUBOLUX_CARD", c.card}}, c.args);
        EXPECT_EQ(run.exitCode, 0) << c.card;
        EXPECT_EQ(Config(), ConfigOf(c.detected, 0)) << c.card;
    }
}

TEST_F(Grafconf, WithVesaTheVesaCardListsTheDetectedModes) {
    RunResult run = Run("Enter" + Shot("modes.png") + Repeat("Down", 12) + "Enter");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Config(), ConfigOf(VesaCardIndex, 12));
    EXPECT_EQ(run.out, Transcript("VESA kompatibel", false));
    // 36 modes in two columns of 18, the longest 27 characters: columns 10 to
    // 70, rows 2 to 24; the fixed rows first, then what the VESA BIOS reported,
    // up to the modes of today's screens
    TextScreen s = Screen("modes.png");
    // 0xC9 and 0xBC are the upper left and lower right corners of the double frame. Char and Attr
    // take the column first, Text takes the row first.
    EXPECT_EQ(s.Char(10, 2), 0xC9);
    EXPECT_EQ(s.Char(70, 24), 0xBC);
    EXPECT_EQ(s.Text(4, 12, 31), "320x200 (256 Farben)");
    EXPECT_EQ(s.Text(13, 12, 31), "640x400 (256 Farben)");
    // Item 12, the one the 12 Downs select: row 4 + 12 = 16 in the left column. The right column
    // starts with item 18, again on row 4.
    EXPECT_EQ(s.Text(16, 12, 31), "800x600 (256 Farben)");
    EXPECT_EQ(s.Text(6, 12, 32), "640x200 (2 Farben)   ");
    EXPECT_EQ(s.Text(4, 41, 62), "320x200 (65536 Farben)");
    EXPECT_EQ(s.Text(21, 41, 67), "2560x1440 (16777216 Farben)");
}

TEST_F(Grafconf, TrueColourNoteOnlyForCardsWithoutSuchModes) {
    struct Case {
        int card;
        bool note;
    };
    const Case cases[] = {{0, true}, {2, true}, {10, false}, {11, false}, {16, false}};
    for (const Case& c : cases) {
        // The detected card is the default `vesa` in every case, so the note has to depend on the
        // chosen card, not on the detected one.
        RunResult run =
            Run("Home " + Repeat("Down", c.card) + "Enter" + Shot("modes.png") + "Enter");
        EXPECT_EQ(run.exitCode, 0) << c.card;
        const std::string name(CardTable[c.card].name);
        EXPECT_EQ(run.out, Transcript(name, c.note)) << c.card;
        // on the screen left of the mode list, which covers the rest of wide lines
        TextScreen s = Screen("modes.png");
        EXPECT_EQ(s.Text(10, 1, 8), name.substr(0, 8)) << c.card;
        // Comparing the match with the flag checks both directions: the note must be there when
        // expected and missing otherwise.
        EXPECT_EQ(s.Text(12, 1, 10) == "(Karte unt", c.note) << c.card;
    }
}

TEST_F(Grafconf, CtrlBreakLeavesThePreviousFileAlone) {
    // during the card list, during the mode list, and a script that runs out
    for (const std::string keys : {"Ctrl+Break", "Enter Ctrl+Break", "Down Enter"}) {
        // Written anew for each script, so a case does not depend on what the one before left
        // behind.
        WriteText(dir / "GRAFCARD.CFG", OldConfig);
        RunResult run = Run(keys);
        EXPECT_EQ(run.exitCode, 255) << keys;
        EXPECT_EQ(Config(), OldConfig) << keys;
        EXPECT_EQ(Files(), (std::vector<std::string>{"GRAFCARD.CFG", "grafconf"})) << keys;
    }
}

TEST_F(Grafconf, SignalsEndAsCtrlBreakInEveryDisplay) {
    // the window display runs on SDL's offscreen driver: a window without a screen
    for (const char* display : {"headless", "window"}) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            WriteText(dir / "GRAFCARD.CFG", OldConfig);
            // True once a file whose name starts with GCFG is in the program directory; rfind with
            // position 0 tests for a prefix. The listing after the run shows that this file is
            // gone again.
            const auto tempFileThere = [&] {
                for (const auto& entry : fs::directory_iterator(dir))
                    if (entry.path().filename().string().rfind("GCFG", 0) == 0) return true;
                return false;
            };
            // Run returns only after the program has ended, too late to send a signal, hence the
            // separate helper. The output goes to `root`, so it does not appear in the listing of
            // `dir`.
            const int exitCode = signal_run::RunAndSignal(dir / "grafconf", {}, dir,
                                                          {{"KUBOLUX_VIDEO", display},
                                                           {"SDL_VIDEODRIVER", "offscreen"},
                                                           {"KUBOLUX_KEYS", "wait:60000"}},
                                                          root / "out.txt", tempFileThere, signal);
            EXPECT_EQ(exitCode, 255) << display << " " << strsignal(signal) << "\n"
                                     << ReadText(root / "out.txt");
            EXPECT_EQ(Config(), OldConfig) << display << " " << strsignal(signal);
            EXPECT_EQ(Files(), (std::vector<std::string>{"GRAFCARD.CFG", "grafconf"}))
                << display << " " << strsignal(signal);
        }
    }
}

TEST_F(Grafconf, WriteProtectedDirectoryFailsBeforeTheLists) {
    WriteText(dir / "GRAFCARD.CFG", OldConfig);
    // root ignores permission bits; the immutable attribute holds even for root
    if (RunProgram({"chattr", "+i", dir.string()}).exitCode != 0)
        GTEST_SKIP() << "chattr +i is not available here";
    // Checks that the attribute really blocks new files; if it does not, the program is not run at
    // all.
    const bool writable = std::ofstream(dir / "probe").is_open();
    RunResult run;
    if (!writable) run = Run(Shot("screen.png") + "Enter Enter");
    // Must come before the assertions: ASSERT_FALSE leaves the test at once, and TearDown could
    // not delete a directory that is still immutable.
    RunProgram({"chattr", "-i", dir.string()});
    ASSERT_FALSE(writable) << "the immutable directory took a new file";
    EXPECT_EQ(run.exitCode, 1);
    // The output stops before the line about cancelling, so the failure came before the card list,
    // and the two Enters were not needed.
    EXPECT_EQ(run.out,
              "Grafikkonfiguration V1.0\n\nKonfigurationsdatei kann nicht erstellt werden.\n");
    EXPECT_EQ(Config(), OldConfig);
    EXPECT_EQ(Files(), (std::vector<std::string>{"GRAFCARD.CFG", "grafconf"}));
}

TEST_F(Grafconf, FailedReplacementKeepsTheTargetAndLeavesNoNewFile) {
    // a directory in the file's place: refused where DOS refused, at the creation step
    fs::create_directory(dir / "GRAFCARD.CFG");
    // Gives the directory content that can be read back afterwards to show it was left untouched.
    WriteText(dir / "GRAFCARD.CFG" / "inside", "x");
    RunResult run = Run("Enter Enter");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out,
              "Grafikkonfiguration V1.0\n\nKonfigurationsdatei kann nicht erstellt werden.\n");
    EXPECT_EQ(Files(), (std::vector<std::string>{"GRAFCARD.CFG", "grafconf"}));
    EXPECT_EQ(ReadText(dir / "GRAFCARD.CFG" / "inside"), "x");
}

TEST_F(Grafconf, ViewerStartsInTheChosenCardAndMode) {
    struct Case {
        const char* card;
        std::string keys;
        // Compared as a whole line of the trace, so "mode 10" would not pass for "mode 103".
        const char* mode;  // the mode the viewer sets, as the trace has it
        int width, height;
    };
    const Case cases[] = {
        {"et4000", "Home Down Down Enter " + Repeat("Down", 14) + "Enter", "mode 2E", 640, 480},
        {"vesa", "Enter " + Repeat("Down", 12) + "Enter", "mode 103", 800, 600},
        {"speedstar24", "Home " + Repeat("Down", 10) + "Enter End Enter", "mode 2E", 640, 480},
    };
    // Run starts programs as "./name" in `dir`, so the viewer and its scene have to lie beside the
    // configuration that grafconf writes there.
    fs::copy_file(fs::path(KUBOLUX_BUILD_DIR) / "KUBOLUX4", dir / "KUBOLUX4");
    fs::copy_file(fs::path(KUBOLUX_SOURCE_DIR) / "scenes" / "wuerfel.3dd", dir / "wuerfel.3dd");
    for (const Case& c : cases) {
        RunResult configured = Run(c.keys, {{"KUBOLUX_CARD", c.card}});
        // An ASSERT, because the viewer's run means nothing without the file from this one.
        ASSERT_EQ(configured.exitCode, 0) << c.card;
        // Otherwise the picture of the previous case could stand in for one the viewer failed to
        // take.
        fs::remove(root / "first.png");
        RunResult run = Run(Shot("first.png") + "Esc",
                            {{"KUBOLUX_CARD", c.card}, {"KUBOLUX_CLOCK", "10:00:00"}},
                            {"wuerfel.3dd", "/d9600", "/f2000"}, "KUBOLUX4");
        EXPECT_EQ(run.exitCode, 0) << c.card << "\n" << run.out << run.err;
        // the card's and the mode's lines went with the text screen
        EXPECT_NE(("\n" + run.trace).find(std::string("\n") + c.mode + "\n"), std::string::npos)
            << c.card << "\n"
            << run.trace;
        EXPECT_EQ(run.out.find("Modus:"), std::string::npos) << run.out;
        Image first;
        EXPECT_TRUE(ReadPng(root / "first.png", first)) << c.card;
        // The size of the picture confirms the resolution independently of the mode number in the
        // trace.
        EXPECT_EQ(first.width, c.width) << c.card;
        EXPECT_EQ(first.height, c.height) << c.card;
    }
}

TEST_F(Grafconf, OutsideATerminalTheWindowIsTheDefault) {
    // no display for the window: at the first key wait its message and exit code 1, nothing written
    RunResult run = Run("Enter Enter", {{"KUBOLUX_VIDEO", ""}, {"SDL_VIDEODRIVER", "x11"}});
    // The empty KUBOLUX_VIDEO counts as given, so Run does not fill in "headless". The clean
    // environment passes no DISPLAY on either, which leaves the x11 driver nothing to connect to.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Keine Anzeige verfügbar"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("erfolgreich"), std::string::npos) << run.out;
    EXPECT_EQ(Files(), (std::vector<std::string>{"grafconf"}));
}
