// host_io.h -- wiring between the platform's host-side units (not for the system above).
//
// The keyboard, mouse, speaker, timing and system units meet here: the display
// backend table, the BIOS keyboard ring, break requests, the key script's
// state as the keyboard and mouse services see it, and the clock controls.
// Tests use the reset functions to start every case from a clean PC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// ---- numbers of the automation variables and key scripts (decimal.cpp)

// Decimal digits, with a leading '-' or '+' when `allowSign`, of any length
// (leading zeros included), in [lo, hi] (lo > INT64_MIN); false otherwise,
// `value` then untouched. Never overflows.
bool ParseDecimal(std::string_view text, int64_t lo, int64_t hi, bool allowSign, int64_t& value);

// ---- display backends (display_headless.cpp, display_window.cpp, display_terminal.cpp)

// One way of showing the screen. `start` returns false with a message when the
// backend cannot run; `present` shows the screen now; `pump` takes the host's
// events (keys, mouse, close button) and hands them to HostKey and friends;
// `wait`, when given, sleeps up to ms milliseconds and returns early when host
// input arrives (nullptr: a plain sleep). An `onDemand` backend is started
// only when something must be shown (EnsureDisplayShown), so a program that
// only writes its usage text never opens it.
struct DisplayBackend {
    const char* name;
    bool interactive;  // real input can arrive (a window): no end when the script runs out
    bool (*start)(std::string& error);
    void (*stop)();
    void (*present)();
    void (*pump)();
    void (*wait)(uint32_t ms) = nullptr;
    bool onDemand = false;
};

extern const DisplayBackend HeadlessDisplay;
extern const DisplayBackend WindowDisplay;
extern const DisplayBackend TerminalDisplay;  // display_terminal.cpp: text modes in the terminal

// The backend in use (system.cpp); headless until PlatformStart picks one.
const DisplayBackend& CurrentDisplay();
// Pumps the host's events and shows the screen now when it changed since the
// last picture (interactive backends only), regardless of the 60 Hz rhythm.
void PresentNow();
// The program waits for a key: sleeps up to ms milliseconds on the host, or
// less when host input arrives first (the backend's wait).
void WaitForHostInput(uint32_t ms);
// Pictures the backend has been asked to show since the start (tests).
uint64_t PresentCount();
// Tests: shows through `display` from now on, started (interactive or not).
void UseDisplayForTests(const DisplayBackend& display);

// ---- the BIOS keyboard ring (keyboard_bios.cpp) --------------------------

// Ring of 16 words at 40h:1Eh..3Dh, head at 40h:1Ah, tail at 40h:1Ch. The ring
// is empty when head = tail and holds at most 15 keystroke words.
bool KeyboardRingEmpty();
int KeyboardRingCount();
bool KeyboardRingPush(uint16_t word);  // false when full (the word is lost)
void ResetKeyboardRing();              // head = tail = 1Eh

// ---- Ctrl-Break (system.cpp) ---------------------------------------------

// Marks a Ctrl-Break; the next keyboard-service or idle call ends the program
// with Halt(255) through CheckBreak.
void RequestBreak();
bool BreakRequested();
void CheckBreak();
// From a break signal's handler (async-signal-safe): unless the program takes
// the break up within a quarter second, the timer's signal ends it with Halt(255).
void ArmBreakTimer();

// ---- the key script as the services see it (script_runner.cpp) ----------

// Loads KUBOLUX_KEYS and then KUBOLUX_KEYS_FILE; false with a message.
bool LoadKeyScripts(std::string& error);
// Drops the whole script and the host's queued input (tests; host_input.cpp).
void ResetHostInput();
// Drops the whole script (ResetHostInput).
void ResetScript();
// Takes script tokens as far as they can go now. Keys and Ctrl+Break only when
// `keysAllowed` (an interrupt window with interrupts enabled) and the ring is empty.
void AdvanceScript(bool keysAllowed);
// True when a `wait:` is running; `untilMs` is its end in ElapsedMilliseconds.
// (ScriptExhausted of host_input.h: no token left, no wait running, no
// screenshot pending -- nothing more will come from the script.)
bool ScriptWaitActive(uint64_t& untilMs);
// Keyboard service called while the ring is empty: writes a pending `shot:`.
void TakeDueShot();
// Called at program end: a `shot:` still pending is written now.
void TakePendingShotAtExit();
// The program blocks for a key: script tokens that wait for the mouse to be
// read stop waiting (nobody reads it now).
void ScriptBlockedForKey();
// An idle call: a mouse token that has waited through two idle calls without
// the driver being read stops waiting (a program without a mouse unit).
void ScriptIdleCall();
// One mouse-service call: host events are pumped and mouse tokens of the
// script may advance (keys enter only at interrupt windows).
void MouseServiceWindow();
// The mouse driver has handed out the buttons (03h) or the motion (0Bh).
void NoteMouseButtonsRead();
void NoteMouseMotionRead();

// ---- the mouse driver's state (mouse.cpp) --------------------------------

void MouseAddMotion(int dx, int dy);  // mickeys, positive right and down
void MouseSetButtons(uint8_t buttons);
void MouseAddWheel(int notches);  // positive towards the user; handed out in BH of 03h
uint8_t MouseButtons();
// A mouse is present (not KUBOLUX_MOUSE=none).
bool MouseDriverPresent();
// A program has reset the driver (int 33h 00h) and a mouse is present.
bool MouseDriverActive();
void ResetMouse();  // counters, buttons, driver state to power-on

// ---- clock (timing.cpp) ---------------------------------------------------

// Parses HH:MM:SS and starts the virtual clock there; false with a message.
bool StartVirtualClock(const std::string& text, std::string& error);
void StopVirtualClock();  // back to the host clock (tests)
bool VirtualClockOn();
// Moves the virtual clock forward by ms / to a moment (no-op on the host clock).
void AdvanceVirtualClock(uint64_t ms);
void AdvanceVirtualClockTo(uint64_t elapsedMs);
// Sleeps on the host for ms milliseconds (the virtual clock does not move).
void SleepHost(uint32_t ms);
// KUBOLUX_SPEED: pictures per second at most, 0 unpaced; -1 = the backend's default.
bool SetPictureSpeed(const std::string& text, std::string& error);
void SetPictureSpeedValue(int picturesPerSecond);

// ---- speaker (speaker.cpp) ------------------------------------------------

// Real sound in a window: opens an audio device when there is one (silently
// nothing otherwise); Stop closes it.
void SpeakerAudioStart();
void SpeakerAudioStop();
// Speaker to power-on state (tests).
void ResetSpeaker();

// ---- trace (trace.cpp) ----------------------------------------------------

// Opens the KUBOLUX_TRACE file now, anew (PlatformStart; tests after changing
// the variable); false with a message. Without a call it opens at the first event.
bool OpenTrace(std::string& error);
// While muted, events are dropped (the start-up's own text mode is no event of the program's).
void MuteTrace(bool muted);
