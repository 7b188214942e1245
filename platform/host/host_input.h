// host_input.h -- keys and mouse from outside the program: the host and key scripts
// (key_script.cpp parses, script_runner.cpp runs a script, host_input.cpp queues host keys).
//
// Key script (KUBOLUX_KEYS, then KUBOLUX_KEYS_FILE): tokens separated by white
// space -- "text" (each character, \" and \\ escaped), key names (Esc Enter Tab
// Backspace Space Up Down Left Right Home End PgUp PgDn Ins Del F1..F12
// Ctrl+A..Ctrl+Z Ctrl+Break, any case), wait:MS, shot:PATH, mouse:DX,DY,
// button:left|right|both|none. Keys are typed one at a time: the next key enters
// the BIOS ring only when the ring is empty, at an interrupt window. A wait:
// starts when it is reached; a shot: holds the script until the program next
// calls the keyboard service with the ring empty, then writes the PNG (or at
// the program's end). With a mouse present, the token after a mouse: or
// button: waits until the driver has handed out that motion (0Bh) or those
// buttons (03h), so a click is seen as press and release -- or until the
// program waits for a key without reading the mouse (a blocking read, or two
// idle calls). The mouse service is a window for mouse tokens only. When the
// script is used up, a headless program that waits for a key (int 16h 00h, or
// the idle call with the ring empty) ends as by Ctrl-Break; in a window, real
// input takes over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptToken {
    enum Kind { Key, Wait, Shot, Mouse, Button, Break } kind = Key;
    uint16_t key = 0;        // keystroke word (character | scan code << 8)
    uint32_t ms = 0;         // Wait
    std::string path;        // Shot
    int16_t dx = 0, dy = 0;  // Mouse
    uint8_t buttons = 0;     // Button: bit 0 left, bit 1 right
};

// Parses a script; false with a message naming the bad token.
bool ParseKeyScript(const std::string& script, std::vector<ScriptToken>& tokens,
                    std::string& error);

// Appends tokens to the running script (tests; PlatformStart loads the variables).
void AppendScript(const std::vector<ScriptToken>& tokens);
// True when nothing more will come from the script: every token taken, no
// wait running, no screenshot pending.
bool ScriptExhausted();

// Keystroke word of a character typed on the keyboard: the code page 437 byte
// with the scan code of its key (US positions; the German letters at their
// German keys; characters without a key have scan code 0, as Alt+keypad gives).
uint16_t CharacterKeyWord(uint8_t character);

// A key typed on the host: queued, enters the ring at the next interrupt window.
void HostKey(uint16_t word);
// Characters typed on the host (UTF-8): each printable one with a code page 437
// byte becomes HostKey(CharacterKeyWord(byte)); others are dropped.
void HostText(const std::string& utf8);
// Mouse motion in mickeys and the buttons held (bit 0 left, bit 1 right).
void HostMouseMotion(int dx, int dy);
void HostMouseButtons(uint8_t buttons);
// Wheel notches, positive towards the user (scrolling down).
void HostMouseWheel(int notches);

// One interrupt window: host events are pumped and waiting keys enter the ring
// (when interrupts are enabled). Called by EnableInterrupts, the keyboard
// service and the idle call.
void InterruptWindow();
