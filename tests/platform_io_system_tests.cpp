// Program start from the automation variables, the command line, the exit chain and Halt.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/host/fatal_exception.h"
#include "platform/host/host_input.h"
#include "platform/host/host_io.h"
#include "platform/host/system.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/timing.h"
#include "platform/machine/video.h"

namespace {

// Every automation variable off, as in a clean shell.
void ClearAutomation() {
    for (const char* name : {"KUBOLUX_VIDEO", "KUBOLUX_KEYS", "KUBOLUX_KEYS_FILE",
                             "KUBOLUX_SCREENSHOT", "KUBOLUX_CARD", "KUBOLUX_CLOCK", "KUBOLUX_SPEED",
                             "KUBOLUX_MOUSE", "KUBOLUX_TRACE", "KUBOLUX_DRIVES"})
        unsetenv(name);
    // Headless is set after the clearing, so a test that wants a window or a terminal must set
    // KUBOLUX_VIDEO after this call, not before it.
    setenv("KUBOLUX_VIDEO", "headless", 1);
}

// Builds an argument vector as main would get it. The count stops at the first null, so arg2
// without arg1 is ignored: Start("/a") gives argc 2, Start() gives 1.
void Start(const char* arg1 = nullptr, const char* arg2 = nullptr) {
    char program[] = "prog";
    char* argv[] = {program, const_cast<char*>(arg1), const_cast<char*>(arg2), nullptr};
    int argc = arg1 == nullptr ? 1 : arg2 == nullptr ? 2 : 3;
    PlatformStart(argc, argv, ProgramKind::Graphics);
}

// The text kind may use the terminal display, while the same setting in a graphics program is
// refused at the start (see the settings table below).
void StartText() {
    char program[] = "grafconf";
    char* argv[] = {program, nullptr};
    PlatformStart(1, argv, ProgramKind::Text);
}

// AH = 0 of interrupt 0x16 takes the next key from the keyboard. The result holds the scan code in
// the high byte and the character in the low byte: Enter is 0x1C0D, scan code 0x1C and character
// 0x0D.
uint16_t ReadKey() {
    Registers r;
    r.ax = 0x0000;
    Interrupt(0x16, r);
    return r.ax;
}

// ---- the exit chain ------------------------------------------------------------

ExitHandler SavedA = nullptr, SavedB = nullptr;
// A handler puts its saved predecessor back into ExitProc before it returns; that is how the chain
// finds the next one. HandlerC is installed first and saves nothing, so the chain ends with it.
void HandlerA() {
    std::fprintf(stderr, "A");
    ExitProc = SavedA;
}
void HandlerB() {
    std::fprintf(stderr, "B");
    ExitProc = SavedB;
}
void HandlerC() {
    std::fprintf(stderr, "C(%d)", ExitCode);
}

// C first, then B, then A: each saves the one before.
void InstallChain() {
    // Each save must come before the next assignment. Afterwards ExitProc is HandlerA, SavedA is
    // HandlerB and SavedB is HandlerC, which gives the order A, B, C.
    ExitProc = HandlerC;
    SavedB = ExitProc;
    ExitProc = HandlerB;
    SavedA = ExitProc;
    ExitProc = HandlerA;
}

TEST(Halt, RunsTheChainNewestFirstAndEndsWithTheCode) {
    // EXPECT_EXIT runs the block in a child process and compares its exit code and stderr. Globals
    // and environment variables changed inside the block therefore don't reach the other tests.
    EXPECT_EXIT(
        {
            InstallChain();
            Halt(7);
        },
        testing::ExitedWithCode(7), "^ABC\\(7\\)$");
}

// ExitProc is relinked before the nested Halt, so that Halt finds the saved handler and not this
// one again.
void HaltingHandler() {
    std::fprintf(stderr, "H");
    ExitProc = SavedA;
    Halt(3);  // a handler may end the program itself: the rest of the chain still runs
}

// HandlerC prints the code it sees: 3 and not 9, because the nested Halt replaces the code of the
// first one.
TEST(Halt, HandlerCallingHaltContinuesTheChain) {
    EXPECT_EXIT(
        {
            ExitProc = HandlerC;
            SavedA = ExitProc;
            ExitProc = HaltingHandler;
            Halt(9);
        },
        testing::ExitedWithCode(3), "^HC\\(3\\)$");
}

// A key is already in the ring, so ReadKey could return normally; the pending break has to win
// over it. Code 4 appears only if ReadKey returns, and _Exit then skips the exit handlers.
TEST(Halt, BreakRequestHaltsAt255OnTheNextKeyboardCall) {
    EXPECT_EXIT(
        {
            InstallChain();
            RequestBreak();
            KeyboardRingPush(0x1C0D);
            ReadKey();
            std::_Exit(4);
        },
        testing::ExitedWithCode(255), "^ABC\\(255\\)$");
}

// ---- PlatformStart ---------------------------------------------------------------

TEST(PlatformStart, RejectsUnusableSettingsWithExitCodeOne) {
    // One bad setting per row. The message is a regular expression searched for in stderr, so ".*"
    // bridges the words in between.
    const struct {
        const char* name;
        const char* value;
        const char* message;  // part of what stderr says
    } cases[] = {
        {"KUBOLUX_CARD", "s3virge", "s3virge.*et4000.*w32"},
        {"KUBOLUX_CLOCK", "25:00:00", "KUBOLUX_CLOCK"},
        {"KUBOLUX_SPEED", "fast", "KUBOLUX_SPEED"},
        {"KUBOLUX_KEYS", "Enter Bogus", "KUBOLUX_KEYS.*Bogus"},
        {"KUBOLUX_KEYS_FILE", "/nonexistent/keys.txt", "KUBOLUX_KEYS_FILE"},
        {"KUBOLUX_VIDEO", "terminal", "terminal"},  // a graphics program, and no terminal here
        {"KUBOLUX_VIDEO", "vga", "window, terminal oder headless"},
        {"KUBOLUX_TRACE", "/nonexistent/dir/trace.txt", "KUBOLUX_TRACE"},
        {"KUBOLUX_DRIVES", "C=relative", "KUBOLUX_DRIVES"},
    };
    for (const auto& c : cases) {
        // Each row gets its own child, so a setting never carries over to the next row. A start
        // that accepts the bad value reaches _Exit(0) and fails the test. For "terminal", setsid
        // detaches the child from the terminal the tests were started in.
        EXPECT_EXIT(
            {
                ClearAutomation();
                setenv(c.name, c.value, 1);
                if (std::string(c.value) == "terminal") setsid();  // wherever the tests run from
                Start();
                std::_Exit(0);
            },
            testing::ExitedWithCode(1), c.message)
            << c.name << "=" << c.value;
    }
}

// Without a display the window is missing only when something must be shown.
struct NoDisplayCase {
    const char* driver;  // SDL_VIDEODRIVER, nullptr: none chosen (SDL's fallback draws nowhere)
    int need;            // 0 nothing shown, 1 a key wait, 2 the idle call, 3 a graphics mode
};

// Runs in the child of a death test and does not return. Code 7 at the end means that no step
// before it ended the program.
void StartWithoutDisplay(const NoDisplayCase& c) {
    ClearAutomation();
    setenv("KUBOLUX_VIDEO", "window", 1);
    // With both variables gone, neither X11 nor Wayland can find the display of the desktop the
    // tests run on.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (c.driver)
        setenv("SDL_VIDEODRIVER", c.driver, 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    Start();
    // This goes to stdout, while EXPECT_EXIT compares stderr only. The case that expects an empty
    // stderr therefore still holds.
    WriteStdoutLn("Syntax: prog");
    Registers r;
    switch (c.need) {
        case 1:
            r.ax = 0x0100;
            Interrupt(0x16, r);
            break;  // is a key waiting?
        case 2:
            Interrupt(0x28, r);
            break;
        case 3:
            // Mode 0x13 is the 320 x 200 graphics mode with 256 colours, a picture that needs a
            // window.
            r.ax = 0x0013;
            Interrupt(0x10, r);
            break;
        default:
            break;
    }
    r.ax = 0x0003;  // back to text: no window needed for that
    Interrupt(0x10, r);
    Halt(7);
}

TEST(PlatformStart, WindowWithoutDisplayEndsWithAClearMessageWhenNeeded) {
    // The cast gives both list elements the type const char*; a bare nullptr would keep the loop
    // from deducing one element type.
    for (const char* driver : {"x11", static_cast<const char*>(nullptr)})
        for (int need : {1, 2, 3}) {
            SCOPED_TRACE(need);
            EXPECT_EXIT(StartWithoutDisplay({driver, need}), testing::ExitedWithCode(1),
                        "Keine Anzeige verfügbar \\(KUBOLUX_VIDEO=headless");
        }
}

TEST(PlatformStart, WindowWithoutDisplayIsNoErrorWhileNothingIsShown) {
    // Code 7 shows that the program ran through to its own Halt, and "^$" that it printed no
    // complaint on the way.
    EXPECT_EXIT(StartWithoutDisplay({"x11", 0}), testing::ExitedWithCode(7), "^$");
}

TEST(PlatformStart, TerminalWithoutATerminalEndsWithAClearMessage) {
    // A text program is started here, so the refusal of the terminal for graphics programs can't
    // be what ends it.
    EXPECT_EXIT(
        {
            ClearAutomation();
            setenv("KUBOLUX_VIDEO", "terminal", 1);
            setsid();  // no controlling terminal, wherever the tests run from
            StartText();
            std::_Exit(0);
        },
        testing::ExitedWithCode(1), "kein Terminal verfügbar");
}

TEST(PlatformStart, WindowKeepsWaitingWhenTheScriptRunsOut) {
    // Each Halt code names the step that failed: 2 no interactive display, 3 the wrong key. The
    // script holds only Enter, so the idle calls after ReadKey run with no scripted key left.
    EXPECT_EXIT(
        {
            ClearAutomation();
            setenv("KUBOLUX_VIDEO", "window", 1);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);  // a window without a screen
            setenv("KUBOLUX_KEYS", "Enter", 1);
            Start();
            if (!CurrentDisplay().interactive) Halt(2);
            Registers r;
            r.ax = 0x0013;
            Interrupt(0x10, r);
            PacePicture();
            Delay(20);
            if (ReadKey() != 0x1C0D) Halt(3);
            for (int i = 0; i < 3; ++i) {
                Registers idle;
                Interrupt(0x28, idle);  // real input may still come: no end
            }
            Halt(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(PlatformStart, ArgumentsBecomeCodePage437AndCanBeRemoved) {
    // The literal "ä" is two bytes in UTF-8 and must arrive as the single byte 0x84. After
    // RemoveParam(1) the second argument moves down to place 1 and place 2 reads as empty.
    // ParamStr(0) must name the test binary although argv[0] is "prog", so it can't be a copy of
    // argv[0].
    EXPECT_EXIT(
        {
            ClearAutomation();
            Start("/NoVESA", "Präzision.3dd");
            if (!PlatformStarted() || ParamCount() != 2) Halt(2);
            if (ParamStr(2) != std::string("Pr\x84zision.3dd")) Halt(3);
            RemoveParam(1);
            if (ParamCount() != 1 || ParamStr(1) != std::string("Pr\x84zision.3dd") ||
                !ParamStr(2).empty())
                Halt(4);
            if (ParamStr(0).find("platform_io_system_tests") == std::string::npos) Halt(5);
            std::string dir = ProgramDirectory();
            if (dir.empty() || dir.back() != '/' ||
                !std::filesystem::exists(dir + "platform_io_system_tests"))
                Halt(6);
            Halt(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(PlatformStart, KeysComeFromTheVariableThenTheFile) {
    std::string file = testing::TempDir() + "/system_keys_file.txt";
    // The file is written before the child starts, which then reads it. The expected order is a
    // from the variable, then b and Esc from the file; the fourth read finds nothing and ends the
    // program with 255, so Halt(5) is not reached.
    std::ofstream(file) << "\"b\"\nEsc\n";
    EXPECT_EXIT(
        {
            ClearAutomation();
            setenv("KUBOLUX_KEYS", "\"a\"", 1);
            setenv("KUBOLUX_KEYS_FILE", file.c_str(), 1);
            Start();
            if (ReadKey() != 0x1E61) Halt(2);
            if (ReadKey() != 0x3062) Halt(3);
            if (ReadKey() != 0x011B) Halt(4);
            ReadKey();  // used up: Ctrl-Break
            Halt(5);
        },
        testing::ExitedWithCode(255), "");
    std::filesystem::remove(file);
}

TEST(PlatformStart, RefusesAKeysFileThatIsNoSmallPlainFile) {
    const std::string dir = testing::TempDir() + "/keys_file_cases";
    std::filesystem::create_directories(dir);
    // Both sides of the limit: 2^20 + 1 = 1048577 bytes is one too many, while 2^20 - 3 blanks and
    // the three letters of Esc make exactly 1048576 and are accepted. The blanks yield no keys, so
    // Esc is the first key read.
    std::ofstream(dir + "/large.txt") << std::string((1u << 20) + 1, ' ');
    std::ofstream(dir + "/limit.txt") << std::string((1u << 20) - 3, ' ') << "Esc";
    // A pipe left by an interrupted run would make mkfifo fail, because it doesn't replace an
    // existing file.
    std::filesystem::remove(dir + "/pipe");
    // Nobody writes to this pipe, so an ordinary blocking open for reading would hang instead of
    // giving a message.
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
    // The messages stop before an umlaut or bridge it with ".*", so the expression doesn't depend
    // on how those bytes are matched.
    const struct {
        std::string path;
        const char* message;  // part of what stderr says; nullptr: read
    } cases[] = {
        {dir, "ist ein Verzeichnis"},
        {"/dev/zero", "ist keine gew"},
        {dir + "/pipe", "ist keine gew"},
        {dir + "/large.txt", "ist gr.*er als 1 MB"},
        {dir + "/missing.txt", "kann nicht gelesen werden"},
        {dir + "/limit.txt", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                ClearAutomation();
                setenv("KUBOLUX_KEYS_FILE", c.path.c_str(), 1);
                Start();
                std::_Exit(ReadKey() == 0x011B ? 0 : 2);
            },
            testing::ExitedWithCode(c.message ? 1 : 0),
            c.message ? "KUBOLUX_KEYS_FILE: \"" + c.path + "\" " + c.message : "")
            << c.path;
    }
    std::filesystem::remove_all(dir);
}

// ---- the top-level handler and break signals during a hang ---------------------

TEST(FatalException, AnEscapedExceptionEndsThroughTheExitHandlersWithCodeOne) {
    // Start sets the program name that the message begins with, and the exit handler must see code
    // 1.
    EXPECT_EXIT(
        {
            ClearAutomation();
            Start();
            ExitProc = HandlerC;
            try {
                throw std::runtime_error("Testfehler");
            } catch (...) {
                // Called inside the catch block, where the exception is still the current one and
                // its text can be fetched for the message.
                std::terminate();  // as for an exception that leaves main
            }
        },
        testing::ExitedWithCode(1), "^prog: Interner Fehler: Testfehler\nC\\(1\\)$");
    // The handler also works without PlatformStart; the name is the last part of the path. An
    // exception that leaves a thread's function makes the runtime call std::terminate on that
    // thread, not on the main one.
    EXPECT_EXIT(
        {
            InstallFatalExceptionHandler("/bin/tool");
            std::thread([] { throw std::logic_error("im Faden"); }).join();
        },
        testing::ExitedWithCode(1), "^tool: Interner Fehler: im Faden\n$");
}

TEST(BreakSignals, EndAProgramThatNeverAsksForAKeyThroughItsExitHandlers) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // The loop makes no platform call, so the break can't wait for the next keyboard call as
        // RequestBreak does above. After 20 seconds without an end the child gives up with code 4.
        EXPECT_EXIT(
            {
                ClearAutomation();
                Start();
                ExitProc = HandlerC;
                raise(signal);
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (std::chrono::steady_clock::now() < end) {
                }
                std::_Exit(4);  // still running: deaf
            },
            testing::ExitedWithCode(255), "^C\\(255\\)$")
            << signal;
    }
}

// A global because an exit handler takes no arguments. It must be set before the child starts.
std::string ScreenshotPath;
void ReportScreenshot() {
    std::fprintf(stderr, "shot:%d", std::filesystem::exists(ScreenshotPath) ? 1 : 0);
}

// Without settings: the vesa card, a mouse, drive C: at the root, pictures
// unpaced headless and at most 30 a second in a window.
TEST(PlatformStart, DefaultsWithoutSettings) {
    // A limit of 30 pictures a second leaves 1000 / 30 = 33.3 ms between two, rounded up to 34
    // whole milliseconds.
    const struct {
        const char* video;
        uint64_t secondPictureMs;  // virtual time the second of two pictures waits for
    } cases[] = {{"headless", 0}, {"window", 34}};
    for (const auto& c : cases) {
        // The virtual clock starts right before the two pictures, so the elapsed time is the pause
        // between them alone. Interrupt 0x33 with AX = 0 resets the mouse and answers 0xFFFF when
        // there is one. Drives count from 0 = A:, so 2 is C:.
        EXPECT_EXIT(
            {
                ClearAutomation();
                setenv("KUBOLUX_VIDEO", c.video, 1);
                setenv("SDL_VIDEODRIVER", "offscreen", 1);
                Start();
                if (EmulatedCardName() != "vesa") Halt(2);
                Registers mouse;
                Interrupt(0x33, mouse);
                if (mouse.ax != 0xFFFF) Halt(3);
                if (DriveRoot(2) != "/" || DriveExists(3) || DriveExists(0)) Halt(4);
                std::string error;
                if (!StartVirtualClock("10:00:00", error)) Halt(5);
                PacePicture();
                PacePicture();
                Halt(ElapsedMilliseconds() == c.secondPictureMs ? 0 : 6);
            },
            testing::ExitedWithCode(0), "")
            << c.video;
    }
}

TEST(PlatformStart, ScreenshotIsWrittenBeforeTheExitHandlers) {
    ScreenshotPath = testing::TempDir() + "/system_exit_shot.png";
    // An old file from an earlier run would make the handler report 1 even if nothing had been
    // written.
    std::filesystem::remove(ScreenshotPath);
    EXPECT_EXIT(
        {
            ClearAutomation();
            setenv("KUBOLUX_SCREENSHOT", ScreenshotPath.c_str(), 1);
            Start();
            ExitProc = ReportScreenshot;
            Halt(0);
        },
        testing::ExitedWithCode(0), "^shot:1$");
    // text mode 3 after the start: 640 x 400
    std::ifstream png(ScreenshotPath, std::ios::binary);
    // The first 24 bytes of a PNG: 8 of signature, 4 of chunk length, 4 of chunk name, then width
    // and height with 4 bytes each.
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), 24);
    ASSERT_TRUE(png.good());
    EXPECT_EQ(header[1], 'P');
    // PNG numbers have the highest byte first: 640 is 00 00 02 80, so 2 << 8 | 0x80.
    EXPECT_EQ((header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19]), 640);
    EXPECT_EQ((header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23]), 400);
    std::filesystem::remove(ScreenshotPath);
}

TEST(PlatformStart, TraceHoldsTheProgramsEventsOnly) {
    // The start itself leaves the screen in text mode 3, yet the trace must hold only the mode the
    // program sets afterwards.
    std::string trace = testing::TempDir() + "/system_trace.txt";
    EXPECT_EXIT(
        {
            ClearAutomation();
            setenv("KUBOLUX_TRACE", trace.c_str(), 1);
            Start();
            Registers r;
            r.ax = 0x0013;
            Interrupt(0x10, r);
            Halt(0);
        },
        testing::ExitedWithCode(0), "");
    std::ifstream in(trace);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "mode 13\n");
    std::filesystem::remove(trace);
}

void ExitFromMain() {
    std::fprintf(stderr, "chain ran");
}

TEST(PlatformStart, ReturnFromMainRunsTheChain) {
    // std::exit runs the functions registered with atexit, which _Exit would skip. The chain must
    // run although the program never calls Halt.
    EXPECT_EXIT(
        {
            ClearAutomation();
            Start();
            ExitProc = ExitFromMain;
            std::exit(0);  // what returning from main does
        },
        testing::ExitedWithCode(0), "^chain ran$");
}

TEST(GetEnv, EmptyWhenUnset) {
    // These calls change the environment of the test process itself, not of a child, so the
    // variable that gets set is removed again at the end.
    unsetenv("KUBOLUX_TEST_UNSET");
    EXPECT_EQ(GetEnv("KUBOLUX_TEST_UNSET"), "");
    setenv("KUBOLUX_TEST_SET", "x=1", 1);
    EXPECT_EQ(GetEnv("KUBOLUX_TEST_SET"), "x=1");
    unsetenv("KUBOLUX_TEST_SET");
}

}  // namespace
