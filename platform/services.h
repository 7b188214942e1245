// services.h -- wiring between the platform's own units (not for the system above).
//
// The interrupt vector table and the port table set themselves up on first
// use by calling the install functions below once, in this order; each unit
// registers its interrupt handlers (SetInterruptVector) and ports
// (RegisterPort). Tests can use any service without PlatformStart.
#pragma once

#include <cstdint>

// interrupts.cpp: runs every install function below once. The check is
// inline because every access to the video window makes it.
extern bool PlatformSetupDone;
void RunPlatformSetup();
inline void EnsurePlatformSetup() {
    if (!PlatformSetupDone) RunPlatformSetup();
}

void InstallVideoBios();     // int 10h, VGA and chip ports, VESA BIOS (video units)
void InstallKeyboardBios();  // int 16h, the BIOS ring pointers (keyboard unit)
void InstallIdleService();   // int 28h (keyboard unit)
void InstallMouseDriver();   // int 33h unless KUBOLUX_MOUSE=none (mouse unit)
void InstallSpeakerPorts();  // 42h, 43h, 61h (speaker unit)
void InstallDosServices();   // int 21h functions 0Eh, 19h, EF01h (dos unit)

// Standard-output mirror (console unit): one byte of text written to the
// screen as standard output or by the BIOS teletype; CR is dropped, BS removes
// the last byte of the pending line, LF sends the line to the host's stdout in
// UTF-8. Flushed by Halt.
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

// The display backend (system unit): presents the screen when it is due (at
// most about 60 times a second in a window, and only when it changed; never
// headless) and pumps host events.
void PresentIfDue();
// Starts an on-demand backend (the window) now, when it is not running yet:
// the program waits for a key or enters a graphics mode. Without a display
// the program ends with the backend's message and exit code 1.
void EnsureDisplayShown();
// Set by everything that can change what the screen shows: writes to video
// memory, port writes, video BIOS calls; the display backend's own events
// (resize, exposure) set it too. Cleared when a picture is presented.
extern bool ScreenChanged;
