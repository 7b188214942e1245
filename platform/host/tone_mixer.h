// tone_mixer.h -- the speaker's sound by time: tone events in, square-wave samples out.
//
// The emulation records when the speaker starts and stops a tone and at which
// frequency (ToneMixerPush, on the program's thread); the audio callback
// renders the samples of that timeline (ToneMixerRender, on the audio thread),
// so a tone lasts exactly as many samples as its events are apart, however
// short it is and wherever the audio buffers begin. Times are sample numbers
// at the mixer's rate. Events must be pushed in time order; the ring holds
// ToneRingSize events and drops newer ones when full. One pusher, one renderer.
//
// The square wave's level is ToneAmplitude, a quarter of full scale; each tone
// fades in over its first FadeSamples(rate) samples and out over its last ones
// (an event ahead within the fade is known, as events come a buffer early), so
// that it starts and stops without a click. A tone shorter than two fades
// peaks below the full level; no sample of a tone is zero.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// From sample `at` on the speaker plays `hz` (0: silent).
struct ToneEvent {
    int64_t at = 0;
    uint32_t hz = 0;
};

inline constexpr uint32_t ToneRingSize = 1024;
inline constexpr int16_t ToneAmplitude = 8192;
// Samples of a fade at `sampleRate`: half a millisecond.
inline constexpr int FadeSamples(int sampleRate) {
    return sampleRate / 2000 > 0 ? sampleRate / 2000 : 1;
}
// The level of a sound's sample with `done` samples before it and `left` samples
// of it from this one on (0: its end is not known yet): ToneAmplitude, faded in
// and out over FadeSamples(sampleRate); never 0. The speaker's bell uses it too.
int16_t FadedLevel(int sampleRate, int64_t done, int64_t left);

struct ToneMixer {
    int sampleRate = 44100;
    std::array<ToneEvent, ToneRingSize> ring{};
    std::atomic<uint32_t> head{0};  // next event to render (audio thread writes)
    std::atomic<uint32_t> tail{0};  // next free slot (program thread writes)
    int64_t position = 0;           // sample number of the next sample rendered
    uint32_t hz = 0;                // tone sounding at `position`
    double phase = 0;               // 0..1 within the square wave's period
    int64_t toneStart = 0;          // sample at which the sounding tone began
};

// Back to silence at sample `position`, with no events waiting (not while rendering).
void ToneMixerReset(ToneMixer& mixer, int sampleRate, int64_t position);
// Appends an event; false when the ring is full (the event is lost).
bool ToneMixerPush(ToneMixer& mixer, ToneEvent event);
// Renders samples position .. position + count - 1 into `out` and advances
// `position`. Events due before a sample take effect at it; a tone starts at
// the top of its period, faded in, and fades out before the event that ends it.
void ToneMixerRender(ToneMixer& mixer, int16_t* out, int count);
// Moves `position` to `at` without output: events due before it take effect.
void ToneMixerSkipTo(ToneMixer& mixer, int64_t at);
