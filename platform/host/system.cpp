// system.cpp -- program start from the automation variables, command line, exit chain, Halt.
#include "platform/host/system.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/dos/console.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/host/fatal_exception.h"
#include "platform/host/host_input.h"
#include "platform/host/host_io.h"
#include "platform/host/platform_setup.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"
#include "platform/machine/video.h"

namespace {

struct SystemState {
    bool started = false;  // PlatformStart has run
    const DisplayBackend* display = &HeadlessDisplay;
    ProgramKind kind = ProgramKind::Graphics;
    std::vector<std::string> params;  // arguments after the program name, code page 437
    std::string screenshotPath;       // KUBOLUX_SCREENSHOT
    bool breakRequested = false;      // Ctrl-Break waits for the next keyboard or idle call
    bool exitShotDone = false;        // the end-of-program pictures are written
    bool backendStopped = false;
    bool backendShown = false;  // the backend's start has run
    bool inAtExit = false;      // the process is already in exit()
    uint64_t lastPump = 0;      // host milliseconds of the last event pump
    uint64_t lastPresent = 0;   // ... and of the last picture
    uint64_t presents = 0;      // pictures presented
    std::string endMessage;     // a line written after the exit handlers (code page 437)
} System;

constexpr const char* CardNames =
    "vga, et3000, et4000, video7, ati, trident8800, trident8900, paradise, oak, vesa, "
    "speedstar24, speedstar24x, et4000hicolor, genoa, megaeva, atiwonxl, w32";

uint64_t HostMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// SIGINT, SIGTERM and SIGHUP are Ctrl-Break in every display: the first asks
// for it (the program ends through its exit handlers at the next keyboard or
// idle call); a second one, while the first is still pending, ends at once.
constexpr int BreakSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile sig_atomic_t BreakSignalled = 0;

void OnBreakSignal(int signal) {
    if (BreakSignalled) {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
        raise(signal);
        return;
    }
    BreakSignalled = 1;
    ArmBreakTimer();
}

volatile sig_atomic_t Halting = 0;  // the exit sequence has begun

#ifndef __EMSCRIPTEN__  // no signals reach a page
// A break signal not taken up by a keyboard or idle call within this time (a
// computation that never asks for a key) ends the program from the timer's
// signal, through the same Halt(255).
constexpr long BreakGraceMs = 250;
timer_t BreakTimer{};
volatile sig_atomic_t BreakTimerMade = 0;

void OnBreakTimer(int) {
    if (!Halting) Halt(255);
}

// The timer signals the main thread only, where the program's state lives.
void MakeBreakTimer() {
    if (BreakTimerMade) return;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnBreakTimer;
    sigaction(SIGRTMIN + 2, &action, nullptr);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGRTMIN + 2;
    event._sigev_un._tid = gettid();
    BreakTimerMade = timer_create(CLOCK_MONOTONIC, &event, &BreakTimer) == 0;
}
#else
void MakeBreakTimer() {}
#endif

// Installed before the display starts, so the window library keeps these
// handlers; the terminal display puts its own in front while it runs. A
// signal the program was started with ignored (nohup) stays ignored.
void InstallBreakSignals() {
    MakeBreakTimer();
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // the program's own reads and waits carry on
    action.sa_handler = OnBreakSignal;
    for (int s : BreakSignals) {
        struct sigaction before {};
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
}

// Memory kept back for the way out: when an allocation fails anywhere, it is
// given back so the exit handlers (graphics mode, screenshot, temporary files)
// can still run; then "Nicht genügend Speicher" and exit code 1.
constexpr std::size_t MemoryReserveBytes = 8u << 20;
void* MemoryReserve = nullptr;

void OnOutOfMemory() {
    if (MemoryReserve == nullptr) {
        // short again on the way out: only the message and the code
        constexpr char line[] = "Nicht genügend Speicher\n";
        [[maybe_unused]] ssize_t n = write(STDERR_FILENO, line, sizeof line - 1);
        std::_Exit(1);
    }
    std::free(MemoryReserve);
    MemoryReserve = nullptr;
    System.endMessage = "Nicht genügend Speicher"_cp437;
    Halt(1);
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

[[noreturn]] void StartFailure(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::exit(1);
}

// A variable as the host has it (paths for the host's own files).
std::string HostEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

#ifdef __EMSCRIPTEN__
std::string WebProgramPath;  // argv[0]: the page names the program's place in its drive
#endif

std::string ExecutablePath() {
#ifdef __EMSCRIPTEN__
    return WebProgramPath;
#endif
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

const DisplayBackend& ChooseDisplay(ProgramKind kind) {
#ifdef __EMSCRIPTEN__
    return kind == ProgramKind::Renderer ? HeadlessDisplay : WebDisplay;
#endif
    std::string video = Lower(HostEnv("KUBOLUX_VIDEO"));
    if (video.empty()) {
        // a text program started from a terminal shows itself there, and so
        // does the viewer where no display can take a window
        if (kind == ProgramKind::Renderer) return HeadlessDisplay;
        bool fromTerminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
        if (kind == ProgramKind::Text) return fromTerminal ? TerminalDisplay : WindowDisplay;
        if (HostEnv("DISPLAY").empty() && HostEnv("WAYLAND_DISPLAY").empty() &&
            isatty(STDOUT_FILENO)) {
            std::fprintf(stderr,
                         "Keine Anzeige gefunden: das Programm erscheint im Terminal "
                         "(KUBOLUX_VIDEO=window, terminal oder headless wählt selbst)\n");
            return TerminalDisplay;
        }
        return WindowDisplay;
    }
    if (video == "window") return WindowDisplay;
    if (video == "headless") return HeadlessDisplay;
    if (video == "terminal") return TerminalDisplay;
    StartFailure("KUBOLUX_VIDEO: \"" + video + "\" ist unbekannt (window, terminal oder headless)");
}

// Screenshot, exit handlers newest first, standard output, backend: every way out.
void RunExitSequence() {
    Halting = 1;
    if (!System.exitShotDone) {
        System.exitShotDone = true;
        TakePendingShotAtExit();
        if (!System.screenshotPath.empty() && !WriteScreenshot(System.screenshotPath))
            std::fprintf(stderr, "KUBOLUX_SCREENSHOT: \"%s\" kann nicht geschrieben werden\n",
                         System.screenshotPath.c_str());
    }
    while (ExitProc != nullptr) {
        ExitHandler handler = ExitProc;
        ExitProc = nullptr;
        handler();
    }
    if (!System.endMessage.empty()) {
        WriteStdoutLn(System.endMessage);
        System.endMessage.clear();
    }
    FlushStdoutMirror();
    if (!System.backendStopped) {
        System.backendStopped = true;
        SpeakerAudioStop();
        if (System.backendShown) System.display->stop();
        System.backendShown = false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
}

// A return from main ends the program the same way.
void AtExit() {
    System.inAtExit = true;
    RunExitSequence();
}

}  // namespace

ProgramKind RunningProgramKind() {
    return System.kind;
}

void PlatformStart(int argc, char** argv, ProgramKind kind) {
    // a host convenience before anything of the emulated PC, wherever it stands
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--version") {
            std::printf("%s %s\n", kind == ProgramKind::Graphics ? "KUBOLUX4" : "grafconf",
                        KUBOLUX_VERSION);
            std::exit(0);
        }
    InstallFatalExceptionHandler(argc > 0 && argv[0] != nullptr ? argv[0] : "");
    SetUpPlatform();
    System.kind = kind;
#ifdef __EMSCRIPTEN__
    WebProgramPath = argc >= 1 ? argv[0] : "";
#endif
    System.params.clear();
    for (int i = 1; i < argc; ++i) System.params.push_back(Utf8ToCp437(argv[i]));

    const DisplayBackend& display = ChooseDisplay(kind);
    std::string error;

    std::string card = Lower(HostEnv("KUBOLUX_CARD"));
    if (card.empty()) card = "vesa";
    if (!SelectEmulatedCard(card))
        StartFailure("KUBOLUX_CARD: unbekannte Karte \"" + card + "\"; möglich sind: " + CardNames);

    if (std::string speed = HostEnv("KUBOLUX_SPEED");
        !speed.empty() && !SetPictureSpeed(speed, error))
        StartFailure(error);
    if (std::string clock = HostEnv("KUBOLUX_CLOCK");
        !clock.empty() && !StartVirtualClock(clock, error))
        StartFailure(error);
    if (!ConfigureDrives(HostEnv("KUBOLUX_DRIVES"), error)) StartFailure(error);
    if (!LoadKeyScripts(error)) StartFailure(error);
    if (!OpenTrace(error)) StartFailure(error);
    System.screenshotPath = HostEnv("KUBOLUX_SCREENSHOT");

    BreakSignalled = 0;
    InstallBreakSignals();
    signal(SIGXFSZ, SIG_IGN);  // a write beyond the file-size limit fails as a write error
    System.display = &display;
    System.backendStopped = false;
    System.backendShown = false;
    KeepStdoutWithScreen(&display != &TerminalDisplay);
    if (!display.onDemand) EnsureDisplayShown();

    Registers regs;
    regs.ax = 0x0003;
    MuteTrace(true);
    Interrupt(0x10, regs);
    MuteTrace(false);

    if (MemoryReserve == nullptr) MemoryReserve = std::malloc(MemoryReserveBytes);
    std::set_new_handler(OnOutOfMemory);
    if (!System.started) std::atexit(AtExit);  // once, however often a benchmark starts
    System.started = true;
    PresentNow();
}

void Halt(int code) {
    ExitCode = code;
    RunExitSequence();
    if (System.inAtExit) std::_Exit(ExitCode);  // exit() is already running
    std::exit(ExitCode);
}

void RequestBreak() {
    System.breakRequested = true;
}
bool BreakRequested() {
    return System.breakRequested || BreakSignalled;
}

void CheckBreak() {
    if (!BreakRequested()) return;
    System.breakRequested = false;
    Halt(255);
}

void ArmBreakTimer() {
#ifndef __EMSCRIPTEN__
    if (!BreakTimerMade) return;
    itimerspec when{};
    when.it_value.tv_nsec = BreakGraceMs * 1000000;
    timer_settime(BreakTimer, 0, &when, nullptr);
#endif
}

const DisplayBackend& CurrentDisplay() {
    return *System.display;
}

void EnsureDisplayShown() {
    if (System.backendShown || System.backendStopped) return;
    const DisplayBackend& display = *System.display;
    std::string error;
    if (!display.start(error)) {
        System.backendStopped = true;  // nothing of it to stop on the way out
        StartFailure(error);
    }
    System.backendShown = true;
    ScreenChanged = true;
    if (display.interactive) SpeakerAudioStart();
}

namespace {

bool ShowingInteractive() {
    return System.display->interactive && System.backendShown && !System.backendStopped;
}

void Present() {
    ScreenChanged = false;
    ++VideoWindowEpoch;  // later window writes must flag the screen again
    ++System.presents;
    System.display->present();
}

}  // namespace

void PresentIfDue() {
    if (!ShowingInteractive()) return;
    uint64_t now = HostMs();
    if (now - System.lastPump >= 4) {
        System.lastPump = now;
        System.display->pump();
    }
    if (ScreenChanged && now - System.lastPresent >= 16) {
        System.lastPresent = now;
        Present();
    }
}

void PresentNow() {
    if (!ShowingInteractive()) return;
    System.lastPump = HostMs();
    System.display->pump();
    if (!ScreenChanged) return;
    System.lastPresent = System.lastPump;
    Present();
}

void WaitForHostInput(uint32_t ms) {
    if (ShowingInteractive() && System.display->wait != nullptr) {
        System.display->wait(ms);
        System.lastPump = HostMs();
        return;
    }
    SleepHost(ms);
}

uint64_t PresentCount() {
    return System.presents;
}

void UseDisplayForTests(const DisplayBackend& display) {
    std::string error;
    display.start(error);
    System.display = &display;
    System.backendStopped = false;
    System.backendShown = true;
    ScreenChanged = true;
}

int ParamCount() {
    return static_cast<int>(System.params.size());
}

std::string ParamStr(int index) {
    if (index == 0) return Utf8ToCp437(ExecutablePath());
    if (index < 0 || index > ParamCount()) return {};
    return System.params[static_cast<size_t>(index - 1)];
}

void RemoveParam(int index) {
    if (index >= 1 && index <= ParamCount())
        System.params.erase(System.params.begin() + (index - 1));
}

std::string ProgramDirectory() {
    std::string path = ExecutablePath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "./";
    return Utf8ToCp437(path.substr(0, slash + 1));
}

std::string GetEnv(const std::string& name) {
    return Utf8ToCp437(HostEnv(name.c_str()));
}

void WriteHostNote(const std::string& line) {
    ReleaseStdoutLines();
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", Cp437ToUtf8(line).c_str());
    std::fflush(stderr);
}

bool PlatformStarted() {
    return System.started;
}
