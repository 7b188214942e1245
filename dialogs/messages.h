// messages.h -- the teletype of the graphics screen: messages, prompts, cursor.
//
// Text goes to the current position (MoveTo) inside the current clip window
// (the message area, SetWindow), in the current colour and font, drawn opaque
// on a bar of the colour found under it. A full area asks for a key
// ("<Weiter mit beliebiger Taste...>") and is cleared. Keys are read through
// ReadKeyHook/KeyPressedHook of the keyboard unit.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr std::string_view ContinuePromptText = "<Weiter mit beliebiger Taste...>";

// Text with its top-left corner at (x, y) on a background bar; the position
// stays, the line width becomes 1.
void DrawTextOpaque(int16_t x, int16_t y, std::string_view text);
void MsgWrite(std::string_view text);
void MsgWriteLn(std::string_view text = {});
void MsgWriteNumber(std::string_view prefix, int32_t value, std::string_view suffix);
void MsgWriteNumberLn(std::string_view prefix, int32_t value, std::string_view suffix);
// The continue prompt on the area's bottom line; waits for one keystroke.
void PromptContinue();
// A blinking one-pixel cursor at (x, y) until a key waits (the key stays queued).
void BlinkCursorUntilKey(int16_t x, int16_t y);
// Reads and discards one whole keystroke (both bytes of an extended key).
void WaitForKey();
