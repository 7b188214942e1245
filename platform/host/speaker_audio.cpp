// speaker_audio.cpp -- the speaker's tones and the bell through the host's audio device.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/host/host_io.h"
#include "platform/host/tone_mixer.h"

namespace {

using HostClock = std::chrono::steady_clock;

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

constexpr uint32_t BellHz = 800;
constexpr int BellMs = 150;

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
    const int32_t bellLength = Audio.sampleRate * BellMs / 1000;
    for (int i = 0; i < count && bell > 0; ++i, --bell) {
        const int16_t level = FadedLevel(Audio.sampleRate, bellLength - bell, bell);
        samples[i] = Audio.bellPhase < 0.5 ? level : static_cast<int16_t>(-level);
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

}  // namespace

// The speaker now plays `hz` (0: silent), heard one latency later.
void PlayToneFromNow(uint32_t hz) {
    if (Audio.device == 0) return;
    ToneMixerPush(Audio.mixer, ToneEvent{HostSampleNow() + LatencySamples(), hz});
}

void PlayBell() {
    if (Audio.device != 0) Audio.bellSamples.store(Audio.sampleRate * BellMs / 1000);
}

void SilenceSpeaker() {
    PlayToneFromNow(0);
    Audio.bellSamples.store(0);
}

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
