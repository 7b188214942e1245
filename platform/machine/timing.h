// timing.h -- time of day, delays, and picture pacing.
//
// Time comes from the host clock, or from the virtual clock when KUBOLUX_CLOCK
// = HH:MM:SS: it starts there and advances only while the program waits or
// polls -- by the milliseconds of `Delay`, by 10 ms at each idle call (int 28h)
// and each keyboard-service poll that finds no key, by 1 ms at each `GetTime`
// (a program that reads the time until the next second comes gets there), and
// to the moment a script's `wait:MS` ends when the program blocks for a key.
// Runs with the same script are then identical.
#pragma once

#include <cstdint>
#include <string>

struct TimeOfDay {
    uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
};
struct DateOfDay {
    uint16_t year = 1994, month = 1, day = 1, dayOfWeek = 0;
};

TimeOfDay GetTime();
DateOfDay GetDate();

// Milliseconds since the program started (virtual with KUBOLUX_CLOCK).
uint64_t ElapsedMilliseconds();

// Waits ms milliseconds (the run-time library's Delay), keeping the display
// and the host's events alive.
void Delay(uint32_t ms);

// Called once per picture by demonstrations, manual control and playback:
// waits so that at most KUBOLUX_SPEED pictures per second are shown (no wait
// when it is 0: headless default), and presents the screen in a window.
void PacePicture();
// Called once for each picture (PacePicture) at the program's next call of the
// keyboard service, with the screen as it stands then -- the moment a key
// script's shot would be taken; null: nothing (scene-render takes its frames
// here). A picture followed by another without a keyboard call is not handed on.
extern void (*PictureShownHook)();
// The keyboard service calls this first: runs the hook when a picture waits for it.
void TakeShownPicture();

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
