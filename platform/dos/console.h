// console.h -- the run-time library's text console: 80 × 25 cells with a window.
//
// Coordinates of `ConsoleWindow` are 1-based screen columns/rows; the cursor is
// relative to the window (1, 1 = its top-left cell). Writing goes straight into
// the screen memory of the current text mode (B800h, B000h in mode 7) with
// `TextAttr`; CR returns to column 1, LF moves down, BS moves left (not past
// column 1), BEL beeps; writing past the right edge wraps, past the bottom
// scrolls the window up by one line. The console keeps the BIOS cursor in step.
//
// `WriteStdout`/`WriteStdoutLn` are the program's standard output: the console
// as above, and the same text mirrored to the host's stdout in UTF-8 so that
// messages stay readable after the window closes.
#pragma once

#include <cstdint>
#include <string_view>

extern uint8_t TextAttr;  // foreground 0..15 in bits 0-3, background 0..7 in 4-6, blink 7
extern bool DirectVideo;  // stored only (writes are always direct)
extern bool CheckSnow;    // stored only

// Window in 1-based screen coordinates; invalid corners are ignored. The
// cursor goes to (1, 1).
void ConsoleWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
// Current window corners, 0-based: column in the low byte, row in the high byte.
uint16_t WindMin();
uint16_t WindMax();

void GotoXY(uint8_t x, uint8_t y);  // ignored when outside the window
uint8_t WhereX();
uint8_t WhereY();
void TextColor(uint8_t color);  // foreground (bit 4: blink)
void TextBackground(uint8_t color);
void ClrScr();  // window filled with blanks in TextAttr, cursor (1, 1)
void ClrEol();

void ConsoleWrite(std::string_view text);  // code page 437 bytes
void ConsoleWriteLn(std::string_view text = {});

void WriteStdout(std::string_view text);
void WriteStdoutLn(std::string_view text = {});
// Host-side help: one line (code page 437) on the host's stderr in UTF-8,
// never on the program's screen or standard output.
void WriteHostHelp(std::string_view text);

// The console's own key reader: waits through the keyboard service (int 16h),
// returns the character; an extended key returns 0 and its scan code on the
// next call. ConsoleKeyPressed asks the keyboard service without waiting.
char ConsoleReadKey();
bool ConsoleKeyPressed();

// Screen cell access for the text mode shown (column, row 0-based).
uint16_t ReadScreenCell(uint8_t column, uint8_t row);  // character | attribute << 8

// ---- for the platform's own units

// Standard-output mirror: one byte of text written to the screen as standard
// output or by the BIOS teletype; CR is dropped, BS removes the last byte of
// the pending line, LF sends the line to the host's stdout in UTF-8. Flushed
// by Halt.
void StdoutMirrorByte(uint8_t byte);
void FlushStdoutMirror();
// While held (the terminal backend shows the screen on the terminal the host's
// stdout goes to), lines sent to the host are kept; releasing writes them.
void HoldStdoutMirror(bool hold);
// With the window or headless, the host's terminal gets what is still on the
// emulated text screen at the end: while kept, lines wait until the program
// ends (FlushStdoutMirror) or a host note follows them (ReleaseStdoutLines);
// a mode change that clears the screen (StdoutScreenCleared, video BIOS)
// drops the lines waiting, so "Wenn Sie jetzt Text sehen ..." goes with it.
void KeepStdoutWithScreen(bool keep);
void StdoutScreenCleared();
void ReleaseStdoutLines();
