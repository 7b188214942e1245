// grafconf in a real terminal (tmux): the screen drawn there, keys typed there, the terminal put
// back.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "grafconf_e2e_support.h"
#include "platform/host/host_io.h"
#include "platform/host/system.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/video.h"
#include "support/run_program.h"
#include "support/tmux_pane.h"

using namespace grafconf_e2e;

namespace {

const std::string OldConfig = "GC 1.0\r\n9\r\n25\r\n";

// A tmux server of our own (socket in the scratch directory) with one 80 × 25
// pane. The pane runs a script: it notes the terminal settings, runs the
// program, notes its exit code and the settings again, then idles so the
// pane stays as the program left it.
class GrafconfInTerminal : public GrafconfTest {
protected:
    void SetUp() override {
        if (RunProgram({"tmux", "-V"}).exitCode != 0) GTEST_SKIP() << "tmux is not installed";
        GrafconfTest::SetUp();
        socket = (root / "tmux.sock").string();
        WriteText(dir / "GRAFCARD.CFG", OldConfig);
    }
    void TearDown() override {
        pane.Kill();
        GrafconfTest::TearDown();
    }

    // Starts `command` (run in the program directory) in a pane of `columns` × `rows`.
    void Start(const std::string& command, int columns = 80, int rows = 25) {
        const fs::path script = root / "run.sh";
        WriteText(script, "cd " + Quote(dir.string()) + "\n" + "stty -g > ../stty.before\n" +
                              command + " 2> ../err.txt\n" + "echo $? > ../rc.new\n" +
                              "stty -g > ../stty.after\n" + "mv ../rc.new ../rc.txt\n" +
                              "exec sleep 100000\n");
        ASSERT_TRUE(pane.Start(socket, "sh " + Quote(script.string()), columns, rows));
    }
    // grafconf itself in the terminal, on the VESA card, with further settings.
    void StartGrafconf(const std::string& settings = "", int columns = 80, int rows = 25) {
        Start("env -u DISPLAY KUBOLUX_VIDEO=terminal KUBOLUX_CARD=vesa " + settings + " ./grafconf",
              columns, rows);
    }

    std::string Tmux(const std::vector<std::string>& arguments) { return pane.Tmux(arguments); }
    void KillServer() { pane.Kill(); }
    // The pane's lines (with -e: with the escape sequences of their colours).
    std::vector<std::string> Pane(bool colours = false) {
        std::vector<std::string> lines = pane.Lines(colours);
        lines.resize(25);
        return lines;
    }
    std::string PaneText() {
        std::string all;
        for (const std::string& line : Pane()) all += line + "\n";
        return all;
    }
    void Keys(const std::string& keys) { pane.Keys(keys); }

    bool WaitForText(const std::string& text) {
        return WaitUntil([&] { return PaneText().find(text) != std::string::npos; });
    }
    // The program's exit code once the script has noted it; -1 when it never ends.
    int WaitForExit() {
        if (!WaitUntil([&] { return fs::exists(root / "rc.txt"); })) return -1;
        return std::atoi(ReadText(root / "rc.txt").c_str());
    }
    // The terminal's settings as before, its normal screen and cursor back.
    void ExpectTerminalRestored() {
        EXPECT_EQ(ReadText(root / "stty.after"), ReadText(root / "stty.before"));
        EXPECT_EQ(Tmux({"display", "-p", "-t", "t", "#{alternate_on} #{cursor_flag}"}), "0 1\n");
    }

    std::string socket;  // where the next pane's server listens
    TmuxPane pane;
};

// A line of the pane holding `text` with the light grey background (the highlight) just before it.
bool Highlighted(const std::vector<std::string>& colourLines, const std::string& text) {
    for (const std::string& line : colourLines) {
        const size_t at = line.find(text);
        if (at == std::string::npos) continue;
        return line.rfind("47m", at) != std::string::npos &&
               line.rfind("44m", at) < line.rfind("47m", at);
    }
    return false;
}

}  // namespace

TEST_F(GrafconfInTerminal, TerminalSmallerThan80By25IsRefusedAtTheStart) {
    StartGrafconf("", 79, 25);
    ASSERT_EQ(WaitForExit(), 1);
    EXPECT_EQ(ReadText(root / "err.txt"),
              "Terminal zu klein: 80 × 25 Zeichen nötig, vorhanden 79 × 25\n");
    EXPECT_EQ(Config(), OldConfig);
    EXPECT_EQ(ReadText(root / "stty.after"), ReadText(root / "stty.before"));
}

TEST_F(GrafconfInTerminal, TerminalMadeSmallerShowsANoteUntilItFitsAgain) {
    StartGrafconf();
    ASSERT_TRUE(WaitForText("Dynamite W32/i")) << PaneText();
    Tmux({"resize-window", "-t", "t", "-x", "60", "-y", "20"});
    ASSERT_TRUE(WaitForText("Terminal zu klein: mindestens 80 × 25 Zeichen")) << PaneText();
    EXPECT_EQ(PaneText().find("VGA-Chip"), std::string::npos);
    Tmux({"resize-window", "-t", "t", "-x", "80", "-y", "25"});
    ASSERT_TRUE(WaitForText("Dynamite W32/i")) << PaneText();
    EXPECT_EQ(PaneText().find("zu klein"), std::string::npos);
    Keys("Enter Enter");
    ASSERT_EQ(WaitForExit(), 0) << ReadText(root / "err.txt");
    ExpectTerminalRestored();
}

TEST_F(GrafconfInTerminal, ChoosesWithTheKeysAndPutsTheTerminalBack) {
    StartGrafconf();
    ASSERT_TRUE(WaitForText("Dynamite W32/i")) << PaneText();
    std::vector<std::string> pane = Pane();
    EXPECT_EQ(pane[0], "Grafikkonfiguration V1.0");
    EXPECT_EQ(pane[2].substr(0, 26), "(Abbruch mit [Strg-Untbr])");
    EXPECT_EQ(pane[5].substr(0, 17), "Bitte wählen Sie");
    // columns 31 to 49, rows 3 to 23 (UTF-8 in the pane)
    EXPECT_EQ(pane[2].substr(26), "    ╔═══─ VGA-Chip ─══╗");
    EXPECT_EQ(pane[4], std::string(30, ' ') + "║ VGA Standard    ║");
    EXPECT_EQ(pane[22], std::string(30, ' ') + "╚═════════════════╝");
    std::vector<std::string> colours = Pane(true);
    EXPECT_TRUE(Highlighted(colours, "VESA kompatibel"));
    EXPECT_FALSE(Highlighted(colours, "OAK"));

    Keys("Up Up");
    ASSERT_TRUE(WaitUntil([&] { return Highlighted(Pane(true), "Paradise"); })) << PaneText();
    EXPECT_FALSE(Highlighted(Pane(true), "VESA kompatibel"));
    Keys("Enter");
    ASSERT_TRUE(WaitForText("Grafikmodus")) << PaneText();
    EXPECT_NE(PaneText().find("║ 1024x768 (256 Farben) ║"), std::string::npos) << PaneText();
    Keys("End Enter");

    ASSERT_EQ(WaitForExit(), 0) << ReadText(root / "err.txt");
    EXPECT_EQ(Config(), "GC 1.0\r\n7\r\n15\r\n");
    ExpectTerminalRestored();
    // the list is gone with the program's screen; its standard output stays
    const std::string after = PaneText();
    EXPECT_EQ(after.find("╔"), std::string::npos) << after;
    EXPECT_EQ(after.rfind("Grafikkonfiguration V1.0\n\n(Abbruch mit [Strg-Untbr])\n", 0), 0u)
        << after;
    EXPECT_NE(after.find("Gewählt:\nParadise\n\n(Karte unterstützt\nhardwaremäßig keine\nTrue "
                         "Color Betriebsart)\n"
                         "Konfigurationsdatei erfolgreich erstellt.\n"),
              std::string::npos)
        << after;
}

TEST_F(GrafconfInTerminal, CtrlCIsCtrlBreak) {
    StartGrafconf();
    ASSERT_TRUE(WaitForText("Dynamite W32/i")) << PaneText();
    Keys("Enter");
    ASSERT_TRUE(WaitForText("Grafikmodus")) << PaneText();
    Keys("C-c");
    EXPECT_EQ(WaitForExit(), 255);
    EXPECT_EQ(Config(), OldConfig);
    EXPECT_EQ(Files(), (std::vector<std::string>{"GRAFCARD.CFG", "grafconf"}));
    ExpectTerminalRestored();
    EXPECT_NE(PaneText().find("Gewählt:\nVESA kompatibel\n"), std::string::npos) << PaneText();
}

TEST_F(GrafconfInTerminal, SignalsPutTheTerminalBack) {
    struct Case {
        const char* signal;
        int number;
        int exitCode;  // as the shell reports it: 255 after the exit handlers, 128 + number when
                       // killed
    };
    // TERM and HUP end as Ctrl-Break does, through the exit handlers; a fatal
    // signal restores the terminal at once and kills the program as before
    const Case cases[] = {
        {"TERM", SIGTERM, 255}, {"HUP", SIGHUP, 255}, {"SEGV", SIGSEGV, 128 + 11}};
    for (const Case& c : cases) {
        // a fresh server per case: the last one may still be shutting down on its socket
        socket = (root / ("tmux-" + std::string(c.signal) + ".sock")).string();
        Start("ulimit -c 0; sh -c 'echo $$ > ../pid; exec env KUBOLUX_VIDEO=terminal ./grafconf'");
        ASSERT_TRUE(WaitForText("Dynamite W32/i")) << c.signal << "\n" << PaneText();
        const std::string pid = ReadText(root / "pid");
        ASSERT_FALSE(pid.empty());
        ASSERT_EQ(::kill(std::atoi(pid.c_str()), c.number), 0) << c.signal;
        const int exitCode = WaitForExit();
        // a sanitizer's own handler, which comes after ours, reports the fault and ends with 1
        EXPECT_TRUE(exitCode == c.exitCode || (c.exitCode > 128 && exitCode == 1))
            << c.signal << ": " << exitCode;
        EXPECT_EQ(Config(), OldConfig) << c.signal;
        if (c.exitCode == 255) {
            EXPECT_EQ(Files(), (std::vector<std::string>{"GRAFCARD.CFG", "grafconf"})) << c.signal;
        }
        ExpectTerminalRestored();
        KillServer();
        for (const char* name : {"pid", "rc.txt", "stty.before", "stty.after"})
            fs::remove(root / name);
    }
}

TEST_F(GrafconfInTerminal, FromATerminalTheTerminalIsTheDefault) {
    Start("env -u KUBOLUX_VIDEO -u DISPLAY -u WAYLAND_DISPLAY ./grafconf");
    ASSERT_TRUE(WaitForText("Dynamite W32/i")) << PaneText() << ReadText(root / "err.txt");
    Keys("Home Enter Enter");
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_EQ(Config(), "GC 1.0\r\n0\r\n0\r\n");
    ExpectTerminalRestored();
}

TEST_F(GrafconfInTerminal, GraphicsModeIsShownInBlockCharacters) {
    const std::string self = std::string(KUBOLUX_BUILD_DIR) + "/tests/grafconf_terminal_tests";
    Start(
        "env KUBOLUX_VIDEO=terminal KUBOLUX_TERMINAL_GRAPHICS=symbols COLORTERM=truecolor " +
        Quote(self) +
        " --gtest_also_run_disabled_tests --gtest_filter=TerminalChild.DISABLED_SetsAGraphicsMode");
    // the left half red (colour 4 of the default palette), the right half black
    auto red = [](const std::string& line) {
        return line.find("48;2;170;0;0m") != std::string::npos;
    };
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<std::string> lines = Pane(true);
        return std::all_of(lines.begin(), lines.end(), red);
    })) << PaneText();
    EXPECT_EQ(PaneText().find("Grafikmodus"), std::string::npos);
    Keys("Enter");
    EXPECT_EQ(WaitForExit(), 0) << ReadText(root / "err.txt");
    ExpectTerminalRestored();
}

// Run only by the test above, inside the terminal: a text program shows mode
// 13h with its left half in colour 4, and waits for a key.
TEST(TerminalChild, DISABLED_SetsAGraphicsMode) {
    char name[] = "child";
    char* argv[] = {name, nullptr};
    PlatformStart(1, argv, ProgramKind::Text);
    Registers regs;
    regs.ax = 0x0013;
    Interrupt(0x10, regs);
    for (int y = 0; y < 200; ++y) std::memset(VideoMemory() + y * 320, 4, 160);
    ScreenChanged = true;
    regs.ax = 0x0000;
    Interrupt(0x16, regs);  // the picture is due while the program waits
}
