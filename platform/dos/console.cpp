// console.cpp -- the run-time library's text console and the standard-output mirror.
#include "platform/dos/console.h"

#include <cstdio>
#include <string>

#include "platform/dos/cp437.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"
#include "platform/machine/speaker.h"
#include "platform/machine/video.h"

// Draws text into the emulated screen memory inside a window and separately gathers lines for the
// host's standard output. ConsoleWrite serves the screen alone; WriteStdout serves both, passing
// its bytes on to StdoutMirrorByte. A finished line waits in heldText while the mirror is held,
// otherwise in screenText while lines are kept with the screen, and otherwise goes straight out.
// The cursor is not stored here but read and set through BIOS interrupt 10h; keys come through
// 16h.
uint8_t TextAttr = 0x07;
bool DirectVideo = true;
bool CheckSnow = false;

namespace {

constexpr uint8_t ScreenColumns = 80;
constexpr uint8_t ScreenRows = 25;

struct ConsoleState {
    uint8_t left = 0, top = 0;  // window, 0-based screen cells
    uint8_t right = ScreenColumns - 1, bottom = ScreenRows - 1;
    // An int, so that -1 for "none" stays apart from the scan codes 0 to 255.
    int pendingScan = -1;  // scan code of an extended key still to be returned
};
ConsoleState console;

std::string mirrorLine;       // the stdout line being collected (code page 437)
bool mirrorHeld = false;      // lines wait in heldText (the terminal shows the screen)
std::string heldText;         // UTF-8 lines held back
bool keptWithScreen = false;  // lines wait in screenText while a mode change may clear them
std::string screenText;       // UTF-8 lines still on the emulated text screen

struct Cursor {
    uint8_t column = 0, row = 0;  // screen cell, 0-based
};

// The BIOS cursor of page 0 is the console's cursor (the teletype moves it too).
Cursor BiosCursor() {
    Registers regs;
    regs.ax = 0x0300;
    Interrupt(0x10, regs);
    // The BIOS reports the column in DL and the row in DH.
    return {regs.dl(), regs.dh()};
}

void SetBiosCursor(Cursor cursor) {
    Registers regs;
    regs.ax = 0x0200;
    regs.dx = static_cast<uint16_t>(cursor.row << 8 | cursor.column);
    Interrupt(0x10, regs);
}

// The cursor, put inside the window where it stands outside it.
Cursor WindowCursor() {
    Cursor cursor = BiosCursor();
    if (cursor.column < console.left) cursor.column = console.left;
    if (cursor.column > console.right) cursor.column = console.right;
    if (cursor.row < console.top) cursor.row = console.top;
    if (cursor.row > console.bottom) cursor.row = console.bottom;
    return cursor;
}

// Text screen memory: B000h in the monochrome mode 7, B800h otherwise.
uint32_t ScreenBase() {
    return ReadByte(RealAddress(BiosDataSegment, BiosVideoMode)) == 7 ? 0xB0000u : 0xB8000u;
}

uint32_t CellAddress(uint32_t base, uint8_t column, uint8_t row) {
    // Two bytes per cell, character then attribute: column 5 of row 2 lies at (2 * 80 + 5) * 2 =
    // 330 bytes, B814Ah in colour modes.
    return base + (static_cast<uint32_t>(row) * ScreenColumns + column) * 2;
}

// A graphics mode shows no text cells; console output then goes nowhere on screen.
bool TextScreen() {
    return !GraphicsModeShown();
}

// Cells column..right of one row become blanks in TextAttr.
void BlankRow(uint8_t row, uint8_t column) {
    uint8_t cells[ScreenColumns * 2];
    // Needs column no greater than right, or the unsigned count could wrap and overrun cells.
    // Callers pass the left edge or a column from WindowCursor. A full row is 80 cells and fills
    // the array exactly.
    const uint32_t count = console.right - column + 1u;
    for (uint32_t i = 0; i < count; ++i) {
        cells[2 * i] = ' ';
        cells[2 * i + 1] = TextAttr;
    }
    CopyToMemory(CellAddress(ScreenBase(), column, row), cells, count * 2);
}

void ScrollUp() {
    if (!TextScreen()) return;
    const uint32_t base = ScreenBase(), bytes = (console.right - console.left + 1u) * 2;
    // Works downwards so that a row has moved up before it is overwritten; the other way round,
    // the bottom row would spread over the window. A window of one row is only blanked.
    for (uint8_t row = console.top; row < console.bottom; ++row)
        MoveMemory(CellAddress(base, console.left, row + 1), CellAddress(base, console.left, row),
                   bytes);
    BlankRow(console.bottom, console.left);
}

void LineFeed(Cursor& cursor) {
    // The column stays as it is: a line feed alone moves straight down, so line ends need "\r\n".
    if (cursor.row < console.bottom)
        ++cursor.row;
    else
        ScrollUp();
}

void WriteHost(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Hands the text over at once, also where stdout is a file or pipe and would be buffered.
    std::fflush(stdout);
}

void WriteToStdout(const std::string& line) {
    const std::string text = Cp437ToUtf8(line) + "\n";
    if (mirrorHeld) {
        heldText += text;
    } else if (keptWithScreen) {
        screenText += text;
    } else {
        WriteHost(text);
    }
}

}  // namespace

void ConsoleWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
    // Corners count from 1 and are inclusive. A rectangle that is empty or leaves the screen
    // changes neither window nor cursor.
    if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > ScreenColumns || y2 > ScreenRows) return;
    console.left = x1 - 1;
    console.top = y1 - 1;
    console.right = x2 - 1;
    console.bottom = y2 - 1;
    SetBiosCursor({console.left, console.top});
}

uint16_t WindMin() {
    return static_cast<uint16_t>(console.top << 8 | console.left);
}
uint16_t WindMax() {
    // Row in the high byte, column in the low, both from 0: the full screen gives 184Fh.
    return static_cast<uint16_t>(console.bottom << 8 | console.right);
}

void GotoXY(uint8_t x, uint8_t y) {
    if (x < 1 || y < 1) return;
    // Kept as int: left 79 and x 255 give 333, which would wrap to 77 in a uint8_t and pass the
    // check below.
    const int column = console.left + x - 1, row = console.top + y - 1;
    if (column > console.right || row > console.bottom) return;
    SetBiosCursor({static_cast<uint8_t>(column), static_cast<uint8_t>(row)});
}

uint8_t WhereX() {
    return static_cast<uint8_t>(WindowCursor().column - console.left + 1);
}
uint8_t WhereY() {
    return static_cast<uint8_t>(WindowCursor().row - console.top + 1);
}

void TextColor(uint8_t color) {
    if (color > 15) color = (color & 0x0F) | 0x80;  // 16 and up: blinking
    // Keeps only the background, so a colour below 16 also ends blinking. Colour 20 on attribute
    // 1Fh gives 94h.
    TextAttr = static_cast<uint8_t>((TextAttr & 0x70) | color);
}

void TextBackground(uint8_t color) {
    // Keeps the blink bit and the text colour; three bits remain for the background, so 9 acts as
    // 1.
    TextAttr = static_cast<uint8_t>((TextAttr & 0x8F) | (color & 0x07) << 4);
}

void ClrScr() {
    if (TextScreen())
        for (uint8_t row = console.top; row <= console.bottom; ++row) BlankRow(row, console.left);
    SetBiosCursor({console.left, console.top});
}

void ClrEol() {
    const Cursor cursor = WindowCursor();
    if (TextScreen()) BlankRow(cursor.row, cursor.column);
}

void ConsoleWrite(std::string_view text) {
    if (text.empty()) return;
    // This copy moves through the text and goes back to the BIOS once, after the loop.
    Cursor cursor = WindowCursor();
    const bool screen = TextScreen();
    const uint32_t base = ScreenBase();
    for (const char c : text) {
        const uint8_t byte = static_cast<uint8_t>(c);
        switch (byte) {
            case '\r':
                cursor.column = console.left;
                break;
            case '\n':
                LineFeed(cursor);
                break;
            case '\b':
                // Only moves: the character under the cursor stays, and at the left edge nothing
                // happens.
                if (cursor.column > console.left) --cursor.column;
                break;
            case 0x07:
                Bell();
                break;
            default:
                // In a graphics mode no cell is written, but the cursor still advances.
                if (screen) {
                    const uint32_t address = CellAddress(base, cursor.column, cursor.row);
                    WriteByte(address, byte);
                    WriteByte(address + 1, TextAttr);
                }
                // warning: the last cell of the window wraps and scrolls at once
                if (++cursor.column > console.right) {
                    // So 80 characters from the left edge of a full-width window, followed by
                    // "\r\n", take two line feeds.
                    cursor.column = console.left;
                    LineFeed(cursor);
                }
                break;
        }
    }
    SetBiosCursor(cursor);
}

void ConsoleWriteLn(std::string_view text) {
    ConsoleWrite(text);
    ConsoleWrite("\r\n");
}

void WriteStdout(std::string_view text) {
    ConsoleWrite(text);
    // The mirror gets the bytes without the window's wrapping, so a long line stays one line on
    // stdout.
    for (const char c : text) StdoutMirrorByte(static_cast<uint8_t>(c));
}

void WriteStdoutLn(std::string_view text) {
    WriteStdout(text);
    WriteStdout("\r\n");
}

void WriteHostHelp(std::string_view text) {
    // Passes by both the screen and the mirror, so holding stdout does not delay it.
    std::fprintf(stderr, "%s\n", Cp437ToUtf8(text).c_str());
    std::fflush(stderr);
}

char ConsoleReadKey() {
    if (console.pendingScan >= 0) {
        const char scan = static_cast<char>(console.pendingScan);
        console.pendingScan = -1;
        return scan;
    }
    Registers regs;
    regs.ax = 0x0000;
    Interrupt(0x16, regs);
    // A zero in AL marks a key without a character: F1 arrives as 3B00h, so this call returns 0
    // and the next one 3Bh. A caller that gets 0 has to read again.
    if (regs.al() == 0) console.pendingScan = regs.ah();
    return static_cast<char>(regs.al());
}

bool ConsoleKeyPressed() {
    // The second half of an extended key counts as a key, or a polling caller would miss it.
    if (console.pendingScan >= 0) return true;
    Registers regs;
    regs.ax = 0x0100;
    Interrupt(0x16, regs);
    // Function 01h sets the zero flag when no key waits, and leaves a waiting key in the buffer.
    return (regs.flags & FlagZero) == 0;
}

uint16_t ReadScreenCell(uint8_t column, uint8_t row) {
    // Counts from 0 on the whole screen, not in the window; a cell outside it reads as 0.
    if (column >= ScreenColumns || row >= ScreenRows) return 0;
    const uint32_t address = CellAddress(ScreenBase(), column, row);
    return static_cast<uint16_t>(ReadByte(address) | ReadByte(address + 1) << 8);
}

void StdoutMirrorByte(uint8_t byte) {
    switch (byte) {
        case '\r':
            // Dropped, since WriteToStdout adds the line end itself.
            break;
        case '\b':
            // One byte is one character here because the line is turned into UTF-8 only when
            // finished.
            if (!mirrorLine.empty()) mirrorLine.pop_back();
            break;
        case '\n':
            WriteToStdout(mirrorLine);
            mirrorLine.clear();
            break;
        default:
            mirrorLine.push_back(static_cast<char>(byte));
            break;
    }
}

void FlushStdoutMirror() {
    if (!mirrorLine.empty()) WriteToStdout(mirrorLine);
    mirrorLine.clear();
    // Comes last, so that an unfinished line just added to screenText goes out too. While the
    // mirror is held, the text only moves on to heldText.
    ReleaseStdoutLines();
}

void KeepStdoutWithScreen(bool keep) {
    // Released before the flag changes, so the older lines precede those written directly
    // afterwards.
    if (!keep) ReleaseStdoutLines();
    keptWithScreen = keep;
}

void StdoutScreenCleared() {
    if (!keptWithScreen) return;
    screenText.clear();
    // The unfinished line goes as well, since its start was on the cleared screen. Lines in
    // heldText stay.
    mirrorLine.clear();
}

void ReleaseStdoutLines() {
    if (screenText.empty()) return;
    const std::string text = std::move(screenText);
    // A moved-from string has no specified content, so it is emptied explicitly.
    screenText.clear();
    if (mirrorHeld)
        heldText += text;
    else
        WriteHost(text);
}

void HoldStdoutMirror(bool hold) {
    mirrorHeld = hold;
    // Starting a hold prints nothing; ending it prints what was gathered, in order.
    if (hold || heldText.empty()) return;
    std::fwrite(heldText.data(), 1, heldText.size(), stdout);
    std::fflush(stdout);
    heldText.clear();
}
