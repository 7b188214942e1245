// speaker.cpp -- timer channel 2 (42h, 43h), the speaker gate (61h) and the bell; heard through the
// host.
#include "platform/machine/speaker.h"

#include <cstdint>
#include <string>

#include "platform/machine/host_link.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/ports.h"
#include "platform/machine/timing.h"
#include "platform/machine/trace.h"

namespace {

constexpr double TimerClockHz = 1193182.0;

// The timer's channel 2 and the gate, as the ports see them.
struct SpeakerPorts {
    uint8_t port61 = 0;     // bit 0 timer 2 gate, bit 1 speaker data
    uint8_t access = 3;     // 43h bits 5-4 for channel 2: 1 low, 2 high, 3 low then high
    bool highNext = false;  // the next 42h byte is the divisor's high byte
    uint8_t lowByte = 0;
    uint16_t divisor = 0;      // as programmed (0 counts as 65536)
    bool sounding = false;     // gate and data both on
    uint16_t toneDivisor = 0;  // divisor of the tone that sounds
    uint64_t toneStart = 0;    // ElapsedMilliseconds when it began
} Speaker;

// Frequencies a speaker and an ear manage; others stay silent.
uint32_t AudibleHz(uint16_t divisor) {
    double hz = TimerClockHz / (divisor == 0 ? 65536.0 : divisor);
    return hz >= 20.0 && hz <= 20000.0 ? static_cast<uint32_t>(hz + 0.5) : 0;
}

void StartTone() {
    Speaker.sounding = true;
    Speaker.toneDivisor = Speaker.divisor;
    Speaker.toneStart = ElapsedMilliseconds();
    Host.speakerTone(AudibleHz(Speaker.divisor));
}

void EndTone() {
    Speaker.sounding = false;
    Host.speakerTone(0);
    uint64_t ms = ElapsedMilliseconds() - Speaker.toneStart;
    TraceEvent("tone " + std::to_string(Speaker.toneDivisor) + " " + std::to_string(ms));
}

void SetDivisor(uint16_t divisor) {
    Speaker.divisor = divisor;
    if (Speaker.sounding && divisor != Speaker.toneDivisor) {
        EndTone();  // a new pitch is a new tone
        StartTone();
    }
}

// 43h: the mode/command register; only channel 2's access mode matters here.
void WriteTimerCommand(uint16_t, uint8_t value) {
    if ((value >> 6) != 2) return;
    uint8_t access = (value >> 4) & 3;
    if (access == 0) return;  // counter latch
    Speaker.access = access;
    Speaker.highNext = false;
}

// 42h: channel 2's divisor, low byte then high byte.
void WriteTimer2(uint16_t, uint8_t value) {
    switch (Speaker.access) {
        case 1:
            SetDivisor(value);
            break;
        case 2:
            SetDivisor(static_cast<uint16_t>(value << 8));
            break;
        default:
            if (!Speaker.highNext) {
                Speaker.lowByte = value;
                Speaker.highNext = true;
            } else {
                Speaker.highNext = false;
                SetDivisor(static_cast<uint16_t>(Speaker.lowByte | value << 8));
            }
    }
}

// 61h: bits 0 and 1 together let the timer's square wave reach the speaker.
void WriteGate(uint16_t, uint8_t value) {
    Speaker.port61 = value;
    bool on = (value & 3) == 3;
    if (on && !Speaker.sounding)
        StartTone();
    else if (!on && Speaker.sounding)
        EndTone();
}

uint8_t ReadGate(uint16_t) {
    return Speaker.port61;
}

}  // namespace

void InstallSpeakerPorts() {
    RegisterPort(0x42, nullptr, WriteTimer2);
    RegisterPort(0x43, nullptr, WriteTimerCommand);
    RegisterPort(0x61, ReadGate, WriteGate);
}

void ResetSpeaker() {
    Speaker = SpeakerPorts{};
    Host.speakerReset();
}

void Bell() {
    TraceEvent("bell");
    Host.bellSound();
}
