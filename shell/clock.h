// clock.h -- the clock animation and the PC speaker tone.
//
// With ClockOn, bodies 1..3 are the hour, minute and second hands: every
// picture of DrawPicture first waits for the next full second and turns them
// to the time of day; a tick sounds every minute, and now and then the
// keystrokes O Enter P Enter are placed in the keyboard queue so that manual
// control replays the scene's sequence (the file named like the scene with
// the extension SEQ, DefaultSequenceName) backwards and forwards.
#pragma once

#include <cstdint>

#include "platform/machine/timing.h"

extern int16_t ClockCountdown;    // seconds until the next replay (30 at start)
extern uint16_t ClockLastSecond;  // second of the previous step
extern uint16_t ClockLastMinute;  // minute of the last tick
extern const uint16_t ClockKeys[4];

void ClockStep();
// The hands' angles about Z in radians for `time`: hour, minute, and the
// seconds for hand `hands` (the last one; with fewer than three it replaces
// that hand's own angle, with none it is dropped).
void ClockHandAngles(const TimeOfDay& time, int hands, float angles[3]);
// A square tone of 1193182 / divisor Hz for ms milliseconds (timer channel 2).
void SpeakerTone(uint16_t divisor, uint32_t ms);
