// viewer_terminal_tests.cpp -- the viewer's graphics modes in a real terminal (tmux), in block
// characters.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/terminal_picture.h"
#include "support/tmux_pane.h"
#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

const std::vector<std::string> Cube = {"wuerfel.3dd", "/d9600", "/f2000"};
const std::string Demo1Paused = "\"41\" Enter Space";  // demo 1 held at its first picture

// The viewer in an 80 × 25 pane. The pane runs a script: it notes the
// terminal settings, runs the viewer (its pid in "pid"), notes its exit code
// and the settings again, then idles so the pane stays as the viewer left it.
class ViewerInTerminal : public ViewerTest {
protected:
    void SetUp() override {
        if (RunProgram({"tmux", "-V"}).exitCode != 0) GTEST_SKIP() << "tmux is not installed";
        ViewerTest::SetUp();
    }

    // `settings`: variables in env's form; the display's unless they name KUBOLUX_VIDEO.
    void Start(const std::vector<std::string>& args, const std::string& settings = "",
               const std::string& keys = "") {
        std::string command =
            "sh -c 'echo $$ > pid; exec \"$@\"' sh env -u DISPLAY -u "
            "WAYLAND_DISPLAY " +
            settings + " COLORTERM=truecolor KUBOLUX_CLOCK=10:00:00 KUBOLUX_KEYS=" + Quote(keys) +
            " " + Quote(program.string());
        for (const std::string& a : args) command += " " + Quote(a);
        WriteText(dir / "run.sh", "stty -g > stty.before\n" + command +
                                      " 2> err.txt\n"
                                      "echo $? > rc.new\n"
                                      "stty -g > stty.after\n"
                                      "mv rc.new rc.txt\n"
                                      "exec sleep 100000\n");
        // a fresh server each time: the last one may still be shutting down on its socket
        ASSERT_TRUE(pane.Start(dir / ("tmux-" + std::to_string(++servers) + ".sock"),
                               "cd " + Quote(dir.string()) + " && exec sh run.sh", 80, 25));
    }
    void StartInTerminal(const std::vector<std::string>& args, const std::string& keys = "") {
        Start(args, "KUBOLUX_VIDEO=terminal", keys);
    }

    // Waits until the pane shows a picture (cells in 24-bit colours) that
    // stays the same for a moment; its lines with their colours.
    std::vector<std::string> SteadyPicture() {
        std::vector<std::string> last;
        int same = 0;
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<std::string> now = pane.Lines(true);
            std::string all;
            for (const std::string& line : now) all += line;
            const bool picture = all.find("48;2;") != std::string::npos;
            same = picture && now == last ? same + 1 : 0;
            last = now;
            return same >= 4;
        })) << pane.Text();
        return last;
    }

    // The viewer's exit code once the script has noted it; -1 when it never ends.
    int WaitForExit() {
        if (!WaitUntil([&] { return fs::exists(dir / "rc.txt"); })) return -1;
        return std::atoi(ReadText(dir / "rc.txt").c_str());
    }
    void ExpectTerminalRestored(const std::string& what) {
        EXPECT_EQ(ReadText(dir / "stty.after"), ReadText(dir / "stty.before")) << what;
        EXPECT_EQ(pane.Tmux({"display", "-p", "-t", "t",
                             "#{alternate_on} #{cursor_flag} #{mouse_any_flag}"}),
                  "0 1 0\n")
            << what;
    }

    static std::string Quote(const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
    static void WriteText(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    // The pane's cells drawn by pane-png (10 × 20 pixels a cell).
    Image PanePicture(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        WriteText(dir / "pane.txt", text);
        const ProgramResult run = RunTool("pane-png", "pane.txt pane.png 80 25");
        EXPECT_EQ(run.exitCode, 0) << run.out;
        return Shot("pane.png");
    }

    TmuxPane pane;
    int servers = 0;  // started so far
};

struct Mean {
    double r = 0, g = 0, b = 0;
};

// Mean colour of [x0, x1) × [y0, y1).
Mean MeanOf(const Image& image, int x0, int y0, int x1, int y1) {
    Mean m;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Pixel p = image.At(x, y);
            m.r += p.r;
            m.g += p.g;
            m.b += p.b;
        }
    const double n = static_cast<double>(x1 - x0) * (y1 - y0);
    return {m.r / n, m.g / n, m.b / n};
}

// Of the picture's cells lit in the screenshot or the pane (drawn 10 × 20 a
// cell), the share whose colour in the pane lies within `tolerance` (each
// component) of the mean of the screenshot's pixels under that cell.
double CellsAlike(const Image& shot, const Image& panePicture, double tolerance) {
    const CellBox box = FitPicture(static_cast<double>(shot.width) / shot.height, 80, 25, 10, 20);
    int alike = 0, lit = 0;
    for (int row = 0; row < box.rows; ++row)
        for (int column = 0; column < box.columns; ++column) {
            const Mean want =
                MeanOf(shot, column * shot.width / box.columns, row * shot.height / box.rows,
                       (column + 1) * shot.width / box.columns, (row + 1) * shot.height / box.rows);
            const int x = (box.column + column) * 10, y = (box.row + row) * 20;
            const Mean got = MeanOf(panePicture, x, y, x + 10, y + 20);
            auto dark = [](const Mean& m) { return m.r < 32 && m.g < 32 && m.b < 32; };
            if (dark(want) && dark(got)) continue;
            ++lit;
            alike += std::abs(want.r - got.r) <= tolerance &&
                     std::abs(want.g - got.g) <= tolerance && std::abs(want.b - got.b) <= tolerance;
        }
    return lit > 0 ? static_cast<double>(alike) / lit : 0;
}

}  // namespace

TEST_F(ViewerInTerminal, Demo1FirstPictureInBlockCharactersAsHeadless) {
    RunResult headless = Run(Cube, Demo1Paused + ShotKey("demo1.png"));
    ASSERT_EQ(headless.exitCode, 255) << headless.out;
    const Image shot = Shot("demo1.png");
    const Image menu = Shot("start.png");
    ASSERT_EQ(shot.width, 800);

    StartInTerminal(Cube, Demo1Paused);
    const Image picture = PanePicture(SteadyPicture());
    EXPECT_GE(CellsAlike(shot, picture, 24), 0.9);
    // the title menu is another picture: most of its cells differ
    EXPECT_LT(CellsAlike(menu, picture, 24), 0.3);
    pane.Keys("C-c");
    EXPECT_EQ(WaitForExit(), 255);
}

TEST_F(ViewerInTerminal, KeyOrMouseDragInManualControlRedraws) {
    struct Case {
        const char* what;
        std::vector<std::string> input;  // send-keys arguments, one call each
    };
    const Case cases[] = {
        {"Left", {"Left"}},
        // the left button held from column 30 to 40: the picture turns as by the arrow keys
        {"drag", {"\x1b[<0;30;12M", "\x1b[<32;35;12M", "\x1b[<32;40;12M", "\x1b[<0;40;12m"}},
    };
    for (const Case& c : cases) {
        StartInTerminal({"wuerfel.3dd", "/d9600", "/f2000", "/q"});
        const std::vector<std::string> before = SteadyPicture();
        EXPECT_EQ(pane.Tmux({"display", "-p", "-t", "t", "#{mouse_any_flag} #{mouse_sgr_flag}"}),
                  "1 1\n")
            << "mouse reports while manual control uses the mouse";
        for (const std::string& input : c.input) {
            if (input[0] == '\x1b')
                pane.Tmux({"send-keys", "-t", "t", "-l", input});
            else
                pane.Keys(input);
        }
        EXPECT_TRUE(WaitUntil([&] { return pane.Lines(true) != before; })) << c.what;
        pane.Keys("C-c");
        EXPECT_EQ(WaitForExit(), 255) << c.what;
        fs::remove(dir / "rc.txt");
    }
}

TEST_F(ViewerInTerminal, ResizeDrawsThePictureForTheNewSize) {
    StartInTerminal({"wuerfel.3dd", "/d9600", "/f2000", "/q"});
    ASSERT_LT(SteadyPicture().size(), 40u);
    pane.Tmux({"resize-window", "-t", "t", "-x", "120", "-y", "40"});
    // 107 × 40 cells from column 7: the status field's last line now in row 40
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<std::string> lines = pane.Lines(true);
        return lines.size() == 40 && lines[39].find("48;2;") != std::string::npos;
    })) << pane.Text();
    pane.Keys("C-c");
    EXPECT_EQ(WaitForExit(), 255);
}

TEST_F(ViewerInTerminal, StillPictureSendsNothing) {
    StartInTerminal({"wuerfel.3dd", "/d9600", "/f2000", "/q"});
    SteadyPicture();
    const fs::path sent = dir / "sent.bin";
    pane.Tmux({"pipe-pane", "-O", "-t", "t", "cat > " + sent.string()});
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(sent); }));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(fs::file_size(sent), 0u);
    // what the pipe sees: a key's new picture
    pane.Keys("Left");
    EXPECT_TRUE(WaitUntil([&] { return fs::file_size(sent) > 1000; }));
    pane.Tmux({"pipe-pane", "-t", "t"});
    pane.Keys("C-c");
    EXPECT_EQ(WaitForExit(), 255);
}

TEST_F(ViewerInTerminal, TerminalRestoredAfterEscCtrlBreakAndSigterm) {
    struct Case {
        const char* what;
        const char* keys;  // tmux keys, or none: SIGTERM
        int exitCode;
    };
    const Case cases[] = {{"Esc", "Escape", 0}, {"Ctrl-Break", "C-c", 255}, {"SIGTERM", "", 255}};
    for (const Case& c : cases) {
        StartInTerminal({"wuerfel.3dd", "/d9600", "/f2000", "/q"});
        const std::vector<std::string> manual = SteadyPicture();
        if (*c.keys != '\0') {
            pane.Keys(c.keys);
            if (c.exitCode == 0) {  // from manual control to the title menu, and out
                ASSERT_TRUE(WaitUntil([&] { return pane.Lines(true) != manual; }));
                SteadyPicture();
                pane.Keys("Escape");
            }
        } else {
            ASSERT_EQ(::kill(std::atoi(ReadText(dir / "pid").c_str()), SIGTERM), 0);
        }
        EXPECT_EQ(WaitForExit(), c.exitCode) << c.what << "\n" << pane.Text();
        ExpectTerminalRestored(c.what);
        EXPECT_EQ(pane.Text().find("▀"), std::string::npos) << c.what << "\n" << pane.Text();
        for (const char* name : {"rc.txt", "pid", "stty.before", "stty.after"})
            fs::remove(dir / name);
    }
}

TEST_F(ViewerInTerminal, UnknownPictureProtocolIsRefusedAtTheStart) {
    Start(Cube, "KUBOLUX_VIDEO=terminal KUBOLUX_TERMINAL_GRAPHICS=ascii");
    EXPECT_EQ(WaitForExit(), 1);
    EXPECT_EQ(ReadText(dir / "err.txt"),
              "KUBOLUX_TERMINAL_GRAPHICS: \"ascii\" ist unbekannt (kitty, iterm, sixel, symbols "
              "oder off)\n");
    ExpectTerminalRestored("ascii");
}

TEST_F(ViewerInTerminal, WithoutADisplayTheTerminalIsTheDefault) {
    // standard output a terminal: the terminal, with one line saying so
    Start({"wuerfel.3dd", "/d9600", "/f2000", "/q"}, "-u KUBOLUX_VIDEO");
    SteadyPicture();
    pane.Keys("C-c");
    EXPECT_EQ(WaitForExit(), 255);
    EXPECT_EQ(ReadText(dir / "err.txt"),
              "Keine Anzeige gefunden: das Programm erscheint im Terminal (KUBOLUX_VIDEO=window, "
              "terminal oder headless wählt selbst)\n");
    // standard output a file (a script): no terminal, the window's message as before
    const ProgramResult run =
        RunProgram({program.string(), "wuerfel.3dd", "/d9600", "/f2000", "/q"},
                   {.cwd = dir, .cleanEnvironment = true, .mergeErrors = true});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("Keine Anzeige verfügbar"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Terminal"), std::string::npos) << run.out;
}
