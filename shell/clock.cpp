// clock.cpp -- the clock animation.
#include "shell/clock.h"

#include <cstdlib>

#include "dialogs/text/keyboard.h"
#include "dialogs/utilities.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/ports.h"
#include "platform/machine/timing.h"
#include "render/view_state.h"
#include "scene/scene_model.h"
#include "scene/transform.h"
#include "viewer/scene_file.h"
#include "viewer/sequence_file.h"

// Turns the first scene bodies into clock hands. Each step blocks until the second changes,
// rebuilds the hands' matrices from the time just read and counts down to the next replay, which
// it starts only by queueing keystrokes. The time read is kept between steps, so a new minute's
// tick sounds at the start of the following step.
int16_t ClockCountdown = 30;
uint16_t ClockLastSecond = 0;
uint16_t ClockLastMinute = 0;
const uint16_t ClockKeys[4] = {0x186F, 0x1C0D, 0x1970, 0x1C0D};  // o Enter p Enter

namespace {

TimeOfDay clockTime;  // the time of day as last read by the clock

void IdleCall() {
    Registers r;
    Interrupt(0x28, r);
}

}  // namespace

void SpeakerTone(uint16_t divisor, uint32_t ms) {
    OutPort(0x43, 0xB6);  // channel 2, square wave
    // The control word 0xB6 makes the channel expect the low byte first, then the high one.
    OutPort(0x42, static_cast<uint8_t>(divisor & 0xFF));
    OutPort(0x42, static_cast<uint8_t>(divisor >> 8));
    uint8_t gate = InPort(0x61);
    OutPort(0x61, gate | 0x03);
    Delay(ms);
    OutPort(0x61, gate);
}

void ClockHandAngles(const TimeOfDay& time, int hands, float angles[3]) {
    // each product formed exactly, then stored as float32
    const long double t = (time.hour % 12) * 3600 + time.minute * 60 + time.second;
    // At 15:30:00, t is 12600 and the hour hand gets about -1.8326 rad, or -105°.
    angles[0] = static_cast<float>(t * -0.000145444L);
    angles[1] = static_cast<float>((time.minute * 60 + time.second) * -0.001745329L);
    angles[2] = 0.0f;
    if (hands > 0)
        angles[hands - 1] =
            static_cast<float>(time.second * -0.104719755L);  // the last hand: seconds
}

void ClockStep() {
    int hands = BodyCount < 3 ? BodyCount : 3;
    if (clockTime.minute != ClockLastMinute) {
        SpeakerTone(96, 2);  // a tick of about 12.4 kHz
        ClockLastMinute = clockTime.minute;
    }
    do {
        clockTime = GetTime();
        if (clockTime.second == ClockLastSecond) IdleCall();
    } while (clockTime.second == ClockLastSecond);

    const uint16_t second = clockTime.second;
    float angles[3];
    ClockHandAngles(clockTime, hands, angles);
    for (int b = 1; b <= hands; ++b) {
        // TransformBody turns the matrix it finds, so without this reset the angles would add up
        // from step to step.
        Bodies[b].Matrix = IdentityMatrix;
        TransformBody(static_cast<uint16_t>(b), 0, 0, angles[b - 1], UnitScale, ZeroPoint);
    }

    uint16_t elapsed = static_cast<uint16_t>(second - ClockLastSecond);
    // From second 59 to 0 the difference wraps to 65477; such jumps leave the countdown unchanged.
    if (elapsed > 5) elapsed = 0;
    ClockCountdown = static_cast<int16_t>(ClockCountdown - elapsed);
    ClockLastSecond = second;
    if (ClockCountdown > 0) return;

    // 20 to 49 seconds; set before the key check, so a pending key postpones the replay by a whole
    // countdown.
    ClockCountdown = static_cast<int16_t>(20 + std::rand() % 30);
    if (!FileExists(DefaultSequenceName(SceneFileName))) {
        ClockCountdown = 32767;
        return;
    }
    if (KbdPeekKey() != 0) return;
    DisableInterrupts();
    for (int j = 1; j <= 4; ++j) {
        SpeakerTone(8000, j * 8 + 25);
        SpeakerTone(12000, j * 16 + 50);
        PushKey(ClockKeys[j - 1]);
    }
    EnableInterrupts();
}
