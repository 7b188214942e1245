// speaker.cpp -- timer channel 2 (42h, 43h), the speaker gate (61h), the bell, and their sound.
#include "platform/speaker.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/host_io.h"
#include "platform/ports.h"
#include "platform/services.h"
#include "platform/timing.h"
#include "platform/tone_mixer.h"
#include "platform/trace.h"

namespace {

constexpr double TimerClockHz = 1193182.0;
using HostClock = std::chrono::steady_clock;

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

constexpr uint32_t BellHz = 800;
constexpr int BellMs = 150;

#ifdef __EMSCRIPTEN__
// The page plays the speaker through Web Audio (web/kubolux.js).
void PlayFromNow(uint32_t hz) {
    EM_ASM({ Module.kuboluxTone($0); }, hz);
}
#else
// What the audio callback plays; the mixer's ring is shared with SDL's thread.
struct AudioShared {
    ToneMixer mixer;                      // the speaker's tones by time
    std::atomic<int32_t> bellSamples{0};  // samples of bell still to play
    int sampleRate = 0;
    int bufferSamples = 0;         // samples of one callback
    HostClock::time_point opened;  // sample 0 of the host's timeline
    double bellPhase = 0;          // audio thread only
    SDL_AudioDeviceID device = 0;
} Audio;

// The host's time as a sample number of the audio timeline.
int64_t HostSampleNow() {
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(HostClock::now() - Audio.opened)
                  .count();
    return us * Audio.sampleRate / 1000000;
}

// Events are played this many samples after they happened: one buffer, so every
// event of a buffer is known before the buffer is rendered, and as much again
// for the callback's jitter.
int64_t LatencySamples() {
    return 2 * static_cast<int64_t>(Audio.bufferSamples);
}

// Renders `count` samples: the speaker's tones, and the bell over them.
void RenderSamples(int16_t* samples, int count) {
    ToneMixerRender(Audio.mixer, samples, count);
    int32_t bell = Audio.bellSamples.load(std::memory_order_relaxed);
    for (int i = 0; i < count && bell > 0; ++i, --bell) {
        samples[i] = Audio.bellPhase < 0.5 ? ToneAmplitude : static_cast<int16_t>(-ToneAmplitude);
        Audio.bellPhase += static_cast<double>(BellHz) / Audio.sampleRate;
        if (Audio.bellPhase >= 1.0) Audio.bellPhase -= 1.0;
    }
    Audio.bellSamples.store(bell, std::memory_order_relaxed);
}

void FillAudio(void*, Uint8* stream, int length) {
    // the device's clock and the host's drift apart slowly; far off, follow the host
    int64_t now = HostSampleNow();
    int64_t drift = Audio.mixer.position - now;
    if (drift < -LatencySamples())
        ToneMixerSkipTo(Audio.mixer, now);
    else if (drift > LatencySamples())
        Audio.mixer.position = now;
    int16_t chunk[256];
    for (int done = 0; done < length / 2;) {
        int count = std::min<int>(length / 2 - done, static_cast<int>(std::size(chunk)));
        RenderSamples(chunk, count);
        std::memcpy(stream + 2 * done, chunk, 2 * static_cast<size_t>(count));
        done += count;
    }
}

// The speaker now plays `hz` (0: silent), heard one latency later.
void PlayFromNow(uint32_t hz) {
    if (Audio.device == 0) return;
    ToneMixerPush(Audio.mixer, ToneEvent{HostSampleNow() + LatencySamples(), hz});
}

#endif

// Frequencies a speaker and an ear manage; others stay silent.
uint32_t AudibleHz(uint16_t divisor) {
    double hz = TimerClockHz / (divisor == 0 ? 65536.0 : divisor);
    return hz >= 20.0 && hz <= 20000.0 ? static_cast<uint32_t>(hz + 0.5) : 0;
}

void StartTone() {
    Speaker.sounding = true;
    Speaker.toneDivisor = Speaker.divisor;
    Speaker.toneStart = ElapsedMilliseconds();
    PlayFromNow(AudibleHz(Speaker.divisor));
}

void EndTone() {
    Speaker.sounding = false;
    PlayFromNow(0);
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
    PlayFromNow(0);
#ifndef __EMSCRIPTEN__
    Audio.bellSamples.store(0);
#endif
}

void Bell() {
    TraceEvent("bell");
#ifdef __EMSCRIPTEN__
    EM_ASM({ Module.kuboluxBell($0, $1); }, BellHz, BellMs);
#else
    if (Audio.device != 0) Audio.bellSamples.store(Audio.sampleRate * BellMs / 1000);
#endif
}

#ifdef __EMSCRIPTEN__
void SpeakerAudioStart() {}
void SpeakerAudioStop() {}
#else

namespace {

// Opening a device without sound hardware makes the audio libraries complain on
// stderr; no sound is no error here, so their messages go to /dev/null meanwhile.
struct QuietStderr {
    int saved = -1;
    QuietStderr() {
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        std::fflush(stderr);
        saved = dup(2);
        dup2(null, 2);
        close(null);
    }
    ~QuietStderr() {
        if (saved < 0) return;
        dup2(saved, 2);
        close(saved);
    }
};

}  // namespace

void SpeakerAudioStart() {
    if (Audio.device != 0) return;
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = FillAudio;
    Audio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (Audio.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Audio.sampleRate = have.freq;
    Audio.bufferSamples = have.samples;
    Audio.opened = HostClock::now();
    ToneMixerReset(Audio.mixer, have.freq, 0);
    SDL_PauseAudioDevice(Audio.device, 0);
}

void SpeakerAudioStop() {
    if (Audio.device == 0) return;
    SDL_CloseAudioDevice(Audio.device);
    Audio.device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
#endif  // __EMSCRIPTEN__
