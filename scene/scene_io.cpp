// scene_io.cpp -- the scene reader's output and input table, text-console defaults.
#include "scene/scene_io.h"

#include <string>

#include "platform/dos/console.h"
#include "platform/host/system.h"
#include "platform/machine/interrupts.h"

namespace {

// Text-console versions of the scene reader's input and output, gathered in SceneIoConsole.
// Messages go to standard output, while positioned text and the typed field use the console's
// cursor and keyboard routines. Callers reach them through SceneIo, which starts as a copy of that
// table.
void ConsoleSetColour(Rgb) {}

void ConsoleWriteText(std::string_view text) {
    WriteStdout(text);
}

void ConsoleWriteLine(std::string_view text) {
    WriteStdoutLn(text);
}

std::string NumberText(std::string_view prefix, int32_t value, std::string_view suffix) {
    std::string line(prefix);
    line += std::to_string(value);
    line += suffix;
    return line;
}

void ConsoleWriteNumber(std::string_view prefix, int32_t value, std::string_view suffix) {
    WriteStdout(NumberText(prefix, value, suffix));
}

void ConsoleWriteNumberLn(std::string_view prefix, int32_t value, std::string_view suffix) {
    WriteStdoutLn(NumberText(prefix, value, suffix));
}

void ConsolePosition(int16_t& x, int16_t& y) {
    // The console counts columns and rows from 1, the table from 0; ConsoleDrawAt adds the 1 back.
    x = static_cast<int16_t>(WhereX() - 1);
    y = static_cast<int16_t>(WhereY() - 1);
}

void ConsoleDrawAt(int16_t x, int16_t y, std::string_view text) {
    const uint8_t oldX = WhereX(), oldY = WhereY();
    GotoXY(static_cast<uint8_t>(x + 1), static_cast<uint8_t>(y + 1));
    ConsoleWrite(text);
    GotoXY(oldX, oldY);
}

// A line typed on the console: Enter ends it, Esc aborts, Backspace deletes;
// a field of one character ends with that character.
void ConsoleInputText(std::string_view prompt, uint8_t maxLen, std::string& text, bool& aborted) {
    aborted = false;
    WriteStdout(prompt);
    ConsoleWrite(text);
    for (;;) {
        const char ch = ConsoleReadKey();
        if (ch == 0) {
            ConsoleReadKey();  // scan code of an extended key: ignored
            continue;
        }
        if (ch == 13) break;
        if (ch == 27) {
            // Text keeps the edits made so far, so the caller has to look at aborted.
            aborted = true;
            break;
        }
        if (ch == 8) {
            if (!text.empty()) {
                text.pop_back();
                // Steps back, overwrites the character with a blank and steps back again.
                ConsoleWrite("\b \b");
            }
            continue;
        }
        // Without the cast, code page 437 characters from 128 up would be negative where char is
        // signed and be dropped as control codes.
        if (static_cast<unsigned char>(ch) < 32 || text.size() >= maxLen) continue;
        text += ch;
        ConsoleWrite(std::string_view(&ch, 1));
        if (maxLen == 1) break;
    }
    WriteStdoutLn();
}

uint16_t ConsolePeekKey() {
    Registers regs;
    // Function 1 of the BIOS keyboard interrupt 16h: the zero flag is set when no key waits,
    // otherwise ax holds the scan code (high byte) and character (low byte), and the key stays
    // queued.
    regs.ax = 0x0100;
    Interrupt(0x16, regs);
    return (regs.flags & FlagZero) != 0 ? 0 : regs.ax;
}

void ConsoleDropKeys() {
    while (ConsoleKeyPressed()) ConsoleReadKey();
}

void ConsoleHalt(int code) {
    Halt(code);
}

}  // namespace

const SceneIoTable SceneIoConsole = {
    .SetColour = ConsoleSetColour,
    .Write = ConsoleWriteText,
    .WriteLn = ConsoleWriteLine,
    .WriteNumber = ConsoleWriteNumber,
    .WriteNumberLn = ConsoleWriteNumberLn,
    .GetPosition = ConsolePosition,
    .DrawAt = ConsoleDrawAt,
    .InputText = ConsoleInputText,
    .PeekKey = ConsolePeekKey,
    .DropKeys = ConsoleDropKeys,
    .Halt = ConsoleHalt,
};

// A copy, so entries can be replaced here while SceneIoConsole keeps the defaults.
SceneIoTable SceneIo = SceneIoConsole;
