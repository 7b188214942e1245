// display_terminal.cpp -- the text screen in the terminal: raw keys in, changed cells out.
//
// The controlling terminal (/dev/tty) is put in raw mode and switched to its
// alternate screen with line wrap off; the emulated text page is drawn there
// by DrawTextScreen whenever the program waits (present), keys are read
// without waiting (pump). Everything is put back on every way out: stop() from
// the exit sequence, and the signal handlers below. Standard-output lines are
// held while the terminal shows the screen and printed after it is restored.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host_input.h"
#include "platform/host_io.h"
#include "platform/services.h"
#include "platform/system.h"
#include "platform/terminal_text.h"
#include "platform/video.h"
#include "platform/video_card.h"

namespace {

constexpr char EnterSequence[] =
    "\x1b[?1049h\x1b[?7l\x1b[?25l";  // alternate screen, no wrap, no cursor
constexpr char RestoreSequence[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
constexpr int EscapeWaitMs = 40;  // an ESC alone this long is the Esc key

// Signals after which the terminal is put back. The first break signal asks
// for Ctrl-Break (the program ends through its exit handlers); a second one,
// and every fatal one, restores at once and goes on to the previous action.
constexpr int BreakSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

struct TerminalState {
    int fd = -1;                    // the terminal, while the backend runs
    termios saved{};                // its settings before
    uint8_t eraseByte = 0x7F;       // what the terminal sends for Backspace
    TerminalScreen shown;           // what it shows
    std::string output;             // escape sequences of one picture (reused)
    std::string input;              // bytes typed and not yet decoded
    std::vector<TerminalKey> keys;  // decoded keys (reused)
    uint64_t inputSince = 0;        // host ms when `input` got its undecoded tail
    bool holdingStdout = false;
    bool smallNoteShown = false;  // the terminal is too small and says so
    struct sigaction previous[std::size(BreakSignals) + std::size(FatalSignals) + 1] = {};
} Term;

volatile sig_atomic_t BreakSignalled = 0;
volatile sig_atomic_t Resized = 0;

uint64_t HostMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void WriteAll(const char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = write(Term.fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the terminal is gone: nothing more to show
        data += n;
        length -= static_cast<size_t>(n);
    }
}

// Async-signal-safe: settings and screen back as they were.
void RestoreTerminal() {
    if (Term.fd < 0) return;
    WriteAll(RestoreSequence, sizeof RestoreSequence - 1);
    tcsetattr(Term.fd, TCSAFLUSH, &Term.saved);
}

int SignalSlot(int signal) {
    int slot = 0;
    for (int s : BreakSignals) {
        if (s == signal) return slot;
        ++slot;
    }
    for (int s : FatalSignals) {
        if (s == signal) return slot;
        ++slot;
    }
    return slot;  // SIGWINCH
}

// Restores the terminal and hands the signal to the action there was before.
void ResignalAfterRestore(int signal) {
    RestoreTerminal();
    sigaction(signal, &Term.previous[SignalSlot(signal)], nullptr);
    raise(signal);
}

void OnBreakSignal(int signal) {
    if (BreakSignalled) {
        ResignalAfterRestore(signal);
        return;
    }
    BreakSignalled = 1;
    ArmBreakTimer();
}

void OnFatalSignal(int signal) {
    ResignalAfterRestore(signal);
}
void OnResize(int) {
    Resized = 1;
}

void InstallSignals() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // the program's own reads and waits carry on
    action.sa_handler = OnBreakSignal;
    for (int s : BreakSignals) sigaction(s, &action, &Term.previous[SignalSlot(s)]);
    action.sa_handler = OnFatalSignal;
    for (int s : FatalSignals) sigaction(s, &action, &Term.previous[SignalSlot(s)]);
    action.sa_handler = OnResize;
    sigaction(SIGWINCH, &action, &Term.previous[SignalSlot(SIGWINCH)]);
}

void RemoveSignals() {
    for (int s : BreakSignals) sigaction(s, &Term.previous[SignalSlot(s)], nullptr);
    for (int s : FatalSignals) sigaction(s, &Term.previous[SignalSlot(s)], nullptr);
    sigaction(SIGWINCH, &Term.previous[SignalSlot(SIGWINCH)], nullptr);
}

void ReadSize() {
    winsize size{};
    if (ioctl(Term.fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        Term.shown.rows = size.ws_row;
        Term.shown.columns = size.ws_col;
    } else {
        Term.shown.rows = TextRows;
        Term.shown.columns = TextColumns;
    }
}

bool StartTerminal(std::string& error) {
    const char* hint =
        "KUBOLUX_VIDEO=terminal: kein Terminal verfügbar (KUBOLUX_VIDEO=window oder headless "
        "verwenden)";
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = hint;
        return false;
    }
    termios raw{};
    if (tcgetattr(fd, &raw) != 0) {
        close(fd);
        error = hint;
        return false;
    }
    // the program's screen is 80 × 25: a smaller terminal would cut it
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
        (size.ws_row < TextRows || size.ws_col < TextColumns)) {
        close(fd);
        error = "Terminal zu klein: " + std::to_string(TextColumns) + " × " +
                std::to_string(TextRows) + " Zeichen nötig, vorhanden " +
                std::to_string(size.ws_col) + " × " + std::to_string(size.ws_row);
        return false;
    }
    Term = TerminalState{};
    Term.fd = fd;
    Term.saved = raw;
    if (raw.c_cc[VERASE] == 0x08) Term.eraseByte = 0x08;
    // raw: bytes as typed, no echo, no signals from the keyboard, reads never wait
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    BreakSignalled = 0;
    Resized = 0;
    InstallSignals();
    tcsetattr(fd, TCSAFLUSH, &raw);
    WriteAll(EnterSequence, sizeof EnterSequence - 1);
    ReadSize();
    Term.output.reserve(64 * 1024);
    if (isatty(STDOUT_FILENO)) {
        HoldStdoutMirror(true);
        Term.holdingStdout = true;
    }
    return true;
}

void StopTerminal() {
    if (Term.fd < 0) return;
    RestoreTerminal();
    RemoveSignals();
    close(Term.fd);
    Term.fd = -1;
    if (Term.holdingStdout) {
        Term.holdingStdout = false;
        HoldStdoutMirror(false);  // the lines held back appear below the restored screen
    }
}

// A graphics mode cannot be drawn here: the program ends with a clear message.
void RefuseGraphicsMode() {
    StopTerminal();
    std::fprintf(stderr,
                 "Grafikmodus im Terminal nicht darstellbar: KUBOLUX_VIDEO=window oder headless "
                 "verwenden\n");
    Halt(1);
}

void PresentTerminal() {
    if (Term.fd < 0) return;
    if (GraphicsModeShown()) RefuseGraphicsMode();
    if (Resized) {
        Resized = 0;
        ReadSize();
        Term.shown.valid = false;
        Term.smallNoteShown = false;
    }
    if (Term.shown.rows < TextRows || Term.shown.columns < TextColumns) {
        // made smaller while running: a note until the terminal is large enough again
        if (!Term.smallNoteShown) {
            const std::string note =
                "\x1b[0m\x1b[2J\x1b[HTerminal zu klein: mindestens 80 × 25 Zeichen";
            WriteAll(note.data(), note.size());
            Term.smallNoteShown = true;
        }
        Term.shown.valid = false;  // everything drawn anew once it fits
        return;
    }
    // the shown page and the cursor as the CRT controller has them
    const uint8_t* cells = VideoMemory() + (Card.displayStart & (VideoMemorySize - 1) & ~1u);
    const int at = (Vga.crtc[0x0E] << 8 | Vga.crtc[0x0F]) - static_cast<int>(Card.displayStart / 2);
    const uint8_t start = Vga.crtc[0x0A], end = Vga.crtc[0x0B];
    TextCursor cursor;
    cursor.on =
        !(start & 0x20) && (start & 0x1F) <= (end & 0x1F) && at >= 0 && at < TextRows * TextColumns;
    cursor.row = at / TextColumns;
    cursor.column = at % TextColumns;
    Term.output.clear();
    DrawTextScreen(cells, (Vga.attr[0x10] & 0x08) != 0, cursor, Term.shown, Term.output);
    if (!Term.output.empty()) WriteAll(Term.output.data(), Term.output.size());
}

void PumpTerminal() {
    if (Term.fd < 0) return;
    if (Resized) ScreenChanged = true;  // drawn anew at the next picture
    if (GraphicsModeShown()) RefuseGraphicsMode();
    if (BreakSignalled == 1) {
        BreakSignalled = 2;  // asked once; a further signal ends at once
        RequestBreak();
    }
    char buffer[256];
    const size_t before = Term.input.size();
    for (;;) {
        const ssize_t n = read(Term.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        Term.input.append(buffer, static_cast<size_t>(n));
    }
    if (Term.input.empty()) return;
    const uint64_t now = HostMs();
    if (Term.input.size() != before) Term.inputSince = now;
    const bool complete = now - Term.inputSince >= EscapeWaitMs;
    Term.keys.clear();
    const size_t used = DecodeTerminalInput(Term.input, complete, Term.eraseByte, Term.keys);
    Term.input.erase(0, used);
    for (const TerminalKey& key : Term.keys) {
        if (key.isBreak)
            RequestBreak();
        else
            HostKey(key.word);
    }
}

}  // namespace

const DisplayBackend TerminalDisplay = {
    .name = "terminal",
    .interactive = true,
    .start = StartTerminal,
    .stop = StopTerminal,
    .present = PresentTerminal,
    .pump = PumpTerminal,
};
