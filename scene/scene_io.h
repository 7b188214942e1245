// scene_io.h -- where the scene reader's messages, questions and key checks go.
//
// The reader talks to the user only through the procedure variables of
// `SceneIo`. The defaults use the run-time library's text console
// (platform/console.h): lines go to standard output, questions are typed on
// the console. The viewer puts its graphics-mode table in once graphics mode
// is up (shell/scene_io_graphics.h).
//
// Texts are code page 437. Every entry must be set (no null entries);
// `SceneIoConsole` holds the console defaults to restore them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/rgb.h"

struct SceneIoTable {
    // Drawing colour of the messages (ReadScene selects white).
    void (*SetColour)(Rgb colour);
    // Message output: text at the write position / text and a new line.
    void (*Write)(std::string_view text);
    void (*WriteLn)(std::string_view text);
    // prefix + value in decimal + suffix, without / with the new line.
    void (*WriteNumber)(std::string_view prefix, int32_t value, std::string_view suffix);
    void (*WriteNumberLn)(std::string_view prefix, int32_t value, std::string_view suffix);
    // The current write position, x counted from the left edge of the
    // message area (0: nothing written on this line yet).
    void (*GetPosition)(int16_t& x, int16_t& y);
    // Text drawn opaque at (x, y) as GetPosition gives them; the write
    // position does not move.
    void (*DrawAt)(int16_t x, int16_t y, std::string_view text);
    // One-line field at the write position, then a new line: edits `text`
    // (at most maxLen characters); aborted is true when Esc ended it. A field
    // of maxLen 1 returns as soon as one character is typed.
    void (*InputText)(std::string_view prompt, uint8_t maxLen, std::string& text, bool& aborted);
    // The keystroke word waiting at the head of the keyboard queue, 0 when
    // none; removes nothing.
    uint16_t (*PeekKey)();
    // Removes every waiting keystroke.
    void (*DropKeys)();
    // Ends the program with the exit code (exit handlers run); never returns
    // (one that does is followed by the platform's Halt).
    void (*Halt)(int code);
};

extern SceneIoTable SceneIo;               // in use
extern const SceneIoTable SceneIoConsole;  // the text-console defaults
