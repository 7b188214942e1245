// terminal_text.h -- the text screen as terminal output, and terminal input as keystrokes.
//
// The `terminal` display backend (display_terminal.cpp) shows the emulated
// 80 × 25 text screen in a terminal and reads the keys typed there. These are
// its two halves that need no terminal:
//
//   - DrawTextScreen turns the screen cells into ANSI escape sequences: the 16
//     text colours as SGR colours (30-37/90-97 foreground, 40-47 background,
//     100-107 for bright backgrounds when blinking is off, 5 for blink), the
//     characters as their code page 437 glyphs in UTF-8. It compares with what
//     the terminal shows already (TerminalScreen) and writes only changed
//     cells, moving the terminal's cursor only where the next changed cell is
//     not the next one along. Cells outside the terminal's size are left out.
//   - DecodeTerminalInput turns the bytes a terminal sends in raw mode into PC
//     keystroke words (character | scan code << 8): cursor and page keys,
//     Home, End, Ins, Del and F1-F12 as VT/xterm sequences (CSI and SS3, with
//     the Shift/Alt/Ctrl modifier parameter), Enter, Esc, Tab, Backspace,
//     Ctrl+letters, Alt+letters (ESC and the letter), printable characters
//     in UTF-8 that code page 437 has. Ctrl+C is Ctrl-Break. Mouse reports
//     in the SGR form (CSI < code ; column ; row M or m) become mouse events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int TextColumns = 80;  // the emulated text screen, in cells
inline constexpr int TextRows = 25;

// What the terminal shows: the cells as last drawn and its cursor.
struct TerminalScreen {
    uint16_t cells[TextRows * TextColumns] = {};  // character | attribute << 8
    bool valid = false;                           // false: everything is drawn anew (start, resize)
    bool blinkMode = true;                        // attribute bit 7 meant blink when last drawn
    int rows = TextRows;                          // terminal size in cells
    int columns = TextColumns;
    int attribute = -1;  // text attribute the terminal writes in now; -1: unknown
    bool cursorShown = false;
    int cursorRow = -1, cursorColumn = -1;  // where the terminal's cursor stands; -1: unknown
};

// The cursor of the emulated screen: shown at (row, column), 0-based.
struct TextCursor {
    bool on = false;
    int row = 0, column = 0;
};

// Appends to `out` what brings the terminal from `shown` to the screen
// `cells` (TextRows × TextColumns pairs of character and attribute bytes);
// `blinkMode`: attribute bit 7 blinks (else it brightens the background).
// Updates `shown`. Appends nothing when nothing changed.
void DrawTextScreen(const uint8_t* cells, bool blinkMode, TextCursor cursor, TerminalScreen& shown,
                    std::string& out);

// One mouse report: the xterm button code (bits 0-1: left, middle, right,
// none; 32: motion; 64: the wheel, 64 up, 65 down), released for 'm', the
// cell as 1-based column and row.
struct TerminalMouse {
    int code = 0;
    bool released = false;
    int column = 0, row = 0;
};

// One decoded key.
struct TerminalKey {
    bool isBreak = false;  // Ctrl+C: Ctrl-Break
    uint16_t word = 0;     // keystroke word otherwise
    bool isMouse = false;  // a mouse report instead: `mouse`
    TerminalMouse mouse;
};

// Decodes `bytes` into `keys` and returns how many bytes it used. An escape
// sequence or UTF-8 character cut off at the end is left unused unless
// `complete` (no more bytes are coming soon): then a lone ESC is the Esc key
// and a broken character is dropped. 7Fh is Backspace; 08h is Backspace too
// when it is `eraseByte` (the terminal's erase character), else Ctrl+H.
size_t DecodeTerminalInput(std::string_view bytes, bool complete, uint8_t eraseByte,
                           std::vector<TerminalKey>& keys);
