// input_fields.h -- one-line value input fields in graphics mode.
//
// A field shows a prompt and the offered text highlighted at (x, y); the
// first key decides: a character (or Del, Backspace, Ctrl-Y, Esc) replaces the
// offered text, cursor keys and Enter keep it. Editing keys: Backspace, Left,
// Right, Home, End, Del, Ctrl-Y (clear). Enter or Esc ends the field; a field
// of one character ends as soon as it holds one. Only FieldCharacters are
// accepted (letters of either case, digits and ( ) - . : \ _ ~, and / for paths).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What a field accepts, tested on the character with a-z upper-cased: Enter,
// Esc, ( ) - . / 0-9 : A-Z \ _ ~ ('/' because file names are typed as host paths).
inline constexpr std::string_view FieldCharacters =
    "\r\x1b()-./0123456789:ABCDEFGHIJKLMNOPQRSTUVWXYZ\\_~";

// True when the character (upper-cased for a-z) is in FieldCharacters.
bool IsFieldCharacter(char ch);

void EditField(int16_t x, int16_t y, std::string_view prompt, uint8_t maxLen, std::string& text,
               bool& aborted);
// EditField at the message area's write position, then a new line.
void InputText(std::string_view prompt, uint8_t maxLen, std::string& text, bool& aborted);
// Number fields of six characters; value changes only when a valid number was entered.
void InputLongint(std::string_view prompt, int32_t& value, bool& aborted);
void InputInteger(std::string_view prompt, int16_t& value, bool& aborted);
void InputWord(std::string_view prompt, uint16_t& value, bool& aborted);
