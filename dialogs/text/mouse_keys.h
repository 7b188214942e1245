// mouse_keys.h -- the mouse as a source of keystrokes (viewer only).
//
// Installed, the unit hooks the BIOS keyboard service: every call of it polls
// the mouse first and pushes the keystrokes the motion and buttons stand for
// (48 mickeys right/left = Right/Left, 32 down/up = Down/Up, left click =
// Enter, right click = Esc, moving with both buttons = End/Home, PgDn/PgUp,
// the wheel = Home per notch away from the user, End per notch towards).
// A blocking read (function 00h) waits inside the hook until a key is queued.
// The mouse pointer is never shown.
#pragma once

#include <cstdint>

// Starts the translation when a mouse driver answers; true when it runs.
// Links MouseKeysRemove into the exit chain.
bool MouseKeysInstall();
void MouseKeysSuspend();  // pauses the translation (when installed)
void MouseKeysResume();   // resumes it (when installed)
void MouseKeysRemove();   // puts the old keyboard vector back; also run at exit

// Reads the mouse and pushes its keystrokes (guarded against re-entry).
void PollMouse();

inline constexpr int MouseStepX = 48;  // mickeys per horizontal keystroke
inline constexpr int MouseStepY = 32;  // mickeys per vertical keystroke

// Unit state, visible for tests.
struct MouseKeysState {
    bool installed = false;
    bool enabled = false;
    int16_t accX = 0, accY = 0;  // accumulated motion in mickeys
    int16_t wheel = 0;           // wheel notches read and not yet pushed, positive towards the user
    bool busy = false;           // PollMouse running
};
extern MouseKeysState MouseKeys;
