// host_io.h -- wiring between the platform's host-side units (not for the system above).
//
// The display backend table, break requests, the key script's state as the
// keyboard BIOS and the mouse driver see it (through their link to the host,
// platform/machine/host_link.h), and the sound device meet here, together with
// the machine's controls the host side drives: the BIOS keyboard ring, the
// mouse driver's state, the clock and the trace. Tests use the reset functions
// to start every case from a clean PC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine/decimal.h"
#include "platform/machine/keyboard_ring.h"
#include "platform/machine/mouse.h"
#include "platform/machine/speaker.h"
#include "platform/machine/timing.h"
#include "platform/machine/trace.h"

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
extern const DisplayBackend TerminalDisplay;  // display_terminal.cpp: the screen in the terminal
#ifdef __EMSCRIPTEN__
extern const DisplayBackend WebDisplay;  // display_web.cpp: the browser page (the only one there)
#endif

// The backend in use (system.cpp); headless until PlatformStart picks one.
const DisplayBackend& CurrentDisplay();
// Presents the screen when it is due (at most about 60 times a second in a
// window, and only when it changed; never headless) and pumps host events.
void PresentIfDue();
// Starts an on-demand backend (the window) now, when it is not running yet:
// the program waits for a key or enters a graphics mode. Without a display
// the program ends with the backend's message and exit code 1.
void EnsureDisplayShown();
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

// ---- sound (speaker_audio.cpp) -------------------------------------------

// Real sound in a window: opens an audio device when there is one (silently
// nothing otherwise); Stop closes it.
void SpeakerAudioStart();
void SpeakerAudioStop();
// The speaker's tone from now on (0: silent) and the bell, heard through the device.
void PlayToneFromNow(uint32_t hz);
void PlayBell();
// No tone and no bell from now on (the speaker's reset).
void SilenceSpeaker();
