// display_terminal.cpp -- the screen in the terminal: raw keys and the mouse in, changed cells out.
//
// The controlling terminal (/dev/tty) is put in raw mode and switched to its
// alternate screen with line wrap off; the emulated text page is drawn there
// by DrawTextScreen, a graphics mode by ConvertPicture, whenever the screen
// changed and at most PictureIntervalMs apart (present); keys and mouse
// reports are read without waiting (pump), and a waiting program sleeps in
// poll until input comes (wait). Everything is put back on every way out:
// stop() from the exit sequence, and the signal handlers below. Standard-output
// lines are held while the terminal shows the screen and printed after it is
// restored.
#include <fcntl.h>
#include <poll.h>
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

#include "platform/dos/console.h"
#include "platform/host/host_input.h"
#include "platform/host/host_io.h"
#include "platform/host/system.h"
#include "platform/host/terminal_picture.h"
#include "platform/host/terminal_text.h"
#include "platform/machine/video.h"
#include "platform/machine/video_card.h"

namespace {

constexpr char EnterSequence[] =
    "\x1b[?1049h\x1b[?7l\x1b[?25l";  // alternate screen, no wrap, no cursor
// mouse reports off, attributes, wrap and cursor back, the normal screen
constexpr char RestoreSequence[] =
    "\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
constexpr char MouseOnSequence[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";  // buttons, drags, SGR
constexpr char MouseOffSequence[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
constexpr char KittyDeleteSequence[] = "\x1b_Ga=d\x1b\\";  // every picture kitty shows
constexpr int EscapeWaitMs = 40;                           // an ESC alone this long is the Esc key
constexpr int PictureIntervalMs = 40;                      // at most 25 pictures a second
constexpr int AnswerWaitMs = 300;    // the longest wait for the terminal's answers
constexpr int MickeysPerColumn = 8;  // mouse motion of one cell, as on the text screen
constexpr int MickeysPerRow = 16;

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
    bool smallNoteShown = false;          // the terminal is too small and says so
    TerminalPicture picture;              // a graphics mode as the terminal shows it
    ScreenImage image;                    // the screen captured for it (reused)
    bool graphicsChosen = false;          // picture.graphics is decided
    TerminalAnswers answers;              // what the terminal answered to TerminalQuery
    uint64_t lastPicture = 0;             // host ms of the last picture written
    bool mouseReporting = false;          // the terminal reports the mouse
    uint8_t mouseButtons = 0;             // held: bit 0 left, bit 1 right
    int mouseColumn = -1, mouseRow = -1;  // the last reported cell; -1: none yet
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
    Term.picture.rows = Term.shown.rows;
    Term.picture.columns = Term.shown.columns;
    // the cell's pixels where the terminal tells them, else a usual 1:2 cell
    const bool pixels = size.ws_xpixel >= size.ws_col && size.ws_ypixel >= size.ws_row &&
                        size.ws_col > 0 && size.ws_row > 0;
    Term.picture.cellWidth = pixels ? size.ws_xpixel / size.ws_col : 10;
    Term.picture.cellHeight = pixels ? size.ws_ypixel / size.ws_row : 20;
}

// Bytes from the terminal into `input`, without waiting.
void ReadInput() {
    char buffer[256];
    for (;;) {
        const ssize_t n = read(Term.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        Term.input.append(buffer, static_cast<size_t>(n));
    }
}

// Sleeps until the terminal sends something or `ms` have passed.
void WaitForInput(int ms) {
    pollfd p{Term.fd, POLLIN, 0};
    poll(&p, 1, ms);  // a signal (resize, break) ends it early
}

// How graphics modes are shown: KUBOLUX_TERMINAL_GRAPHICS, else the
// terminal's answers (asked once, here) and its environment.
void ChooseGraphics() {
    Term.graphicsChosen = true;
    const char* asked = std::getenv("KUBOLUX_TERMINAL_GRAPHICS");
    if (asked != nullptr && *asked != '\0' && ParseTerminalGraphics(asked, Term.picture.graphics))
        return;
    WriteAll(TerminalQuery, sizeof TerminalQuery - 1);
    const uint64_t until = HostMs() + AnswerWaitMs;
    for (uint64_t now = HostMs(); !Term.answers.complete && now < until; now = HostMs()) {
        WaitForInput(static_cast<int>(until - now));
        ReadInput();
        TakeTerminalAnswers(Term.input, Term.answers);
    }
    Term.picture.graphics = DetectTerminalGraphics(Term.answers, environ);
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
    const char* graphics = std::getenv("KUBOLUX_TERMINAL_GRAPHICS");
    TerminalGraphics unused;
    if (graphics != nullptr && *graphics != '\0' && !ParseTerminalGraphics(graphics, unused)) {
        close(fd);
        error = std::string("KUBOLUX_TERMINAL_GRAPHICS: \"") + graphics +
                "\" ist unbekannt (kitty, iterm, sixel, symbols oder off)";
        return false;
    }
    FreePicture(Term.picture);
    Term = TerminalState{};
    Term.fd = fd;
    Term.saved = raw;
    if (raw.c_cc[VERASE] == 0x08) Term.eraseByte = 0x08;
    const char* colours = std::getenv("COLORTERM");
    const char* term = std::getenv("TERM");
    // 24-bit colours unless the terminal names only 256 of them
    Term.picture.trueColour =
        (colours != nullptr &&
         (std::string(colours) == "truecolor" || std::string(colours) == "24bit")) ||
        term == nullptr || std::string(term).find("256col") == std::string::npos;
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
    FreePicture(Term.picture);
    RestoreTerminal();
    RemoveSignals();
    close(Term.fd);
    Term.fd = -1;
    if (Term.holdingStdout) {
        Term.holdingStdout = false;
        HoldStdoutMirror(false);  // the lines held back appear below the restored screen
    }
}

// A graphics mode: the screen converted for the terminal, when it changed.
void PresentPicture() {
    if (!Term.graphicsChosen) ChooseGraphics();
    Term.shown.valid = false;  // the text screen is drawn anew after it
    CaptureScreen(Term.image);
    Term.output.clear();
    ConvertPicture(Term.picture, Term.image, Term.output);
    if (!Term.output.empty()) WriteAll(Term.output.data(), Term.output.size());
}

void PresentTerminal() {
    if (Term.fd < 0) return;
    const uint64_t now = HostMs();
    if (now - Term.lastPicture < PictureIntervalMs) {
        ScreenChanged = true;  // shown when it is due
        return;
    }
    Term.lastPicture = now;
    if (Resized) {
        Resized = 0;
        ReadSize();
        Term.shown.valid = false;
        Term.picture.valid = false;
        Term.smallNoteShown = false;
    }
    if (GraphicsModeShown()) {
        PresentPicture();
        return;
    }
    // kitty's pictures lie over the cells: the text screen takes their place
    if (Term.picture.valid && Term.picture.graphics == TerminalGraphics::Kitty)
        WriteAll(KittyDeleteSequence, sizeof KittyDeleteSequence - 1);
    Term.picture.valid = false;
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

// A mouse report as the mouse driver's motion, buttons and wheel.
void HandleMouse(const TerminalMouse& mouse) {
    if (mouse.code & 64) {  // the wheel: 64 away from the user, 65 towards
        if (!mouse.released) HostMouseWheel((mouse.code & 1) ? 1 : -1);
        return;
    }
    if (Term.mouseColumn >= 0)
        HostMouseMotion((mouse.column - Term.mouseColumn) * MickeysPerColumn,
                        (mouse.row - Term.mouseRow) * MickeysPerRow);
    Term.mouseColumn = mouse.column;
    Term.mouseRow = mouse.row;
    if (mouse.code & 32) return;  // motion only
    const int button = mouse.code & 3;
    const uint8_t bit = button == 0 ? 1 : button == 2 ? 2 : 0;
    if (bit == 0) return;
    Term.mouseButtons = mouse.released ? (Term.mouseButtons & ~bit) : (Term.mouseButtons | bit);
    HostMouseButtons(Term.mouseButtons);
}

// Mouse reports on while a program uses the mouse, so the terminal's own
// selection works otherwise.
void UpdateMouseReporting() {
    const bool wanted = MouseDriverActive();
    if (wanted == Term.mouseReporting) return;
    Term.mouseReporting = wanted;
    if (wanted)
        WriteAll(MouseOnSequence, sizeof MouseOnSequence - 1);
    else
        WriteAll(MouseOffSequence, sizeof MouseOffSequence - 1);
    Term.mouseColumn = Term.mouseRow = -1;
    Term.mouseButtons = 0;
}

void PumpTerminal() {
    if (Term.fd < 0) return;
    if (Resized) ScreenChanged = true;  // drawn anew at the next picture
    if (BreakSignalled == 1) {
        BreakSignalled = 2;  // asked once; a further signal ends at once
        RequestBreak();
    }
    UpdateMouseReporting();
    const size_t before = Term.input.size();
    ReadInput();
    if (Term.graphicsChosen) TakeTerminalAnswers(Term.input, Term.answers);  // late answers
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
        else if (key.isMouse)
            HandleMouse(key.mouse);
        else
            HostKey(key.word);
    }
}

void WaitTerminal(uint32_t ms) {
    if (Term.fd >= 0 && !Resized && !BreakSignalled) WaitForInput(static_cast<int>(ms));
    PumpTerminal();
}

}  // namespace

const DisplayBackend TerminalDisplay = {
    .name = "terminal",
    .interactive = true,
    .start = StartTerminal,
    .stop = StopTerminal,
    .present = PresentTerminal,
    .pump = PumpTerminal,
    .wait = WaitTerminal,
};
