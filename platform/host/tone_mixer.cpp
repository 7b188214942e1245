// tone_mixer.cpp -- renders the speaker's tone events into square-wave samples.
#include "platform/host/tone_mixer.h"

#include <algorithm>

namespace {

// Applies every event due at or before `at`.
void TakeDueEvents(ToneMixer& mixer, int64_t at) {
    uint32_t head = mixer.head.load(std::memory_order_relaxed);
    const uint32_t tail = mixer.tail.load(std::memory_order_acquire);
    while (head != tail) {
        const ToneEvent& event = mixer.ring[head % ToneRingSize];
        if (event.at > at) break;
        if (event.hz != mixer.hz) {
            if (mixer.hz == 0) mixer.phase = 0;  // a new tone starts with its period
            mixer.hz = event.hz;
            mixer.toneStart = at;
        }
        ++head;
    }
    mixer.head.store(head, std::memory_order_release);
}

// Samples from `at` to the next waiting event that ends the tone or changes its
// pitch, 0 when none is waiting.
int64_t SamplesToNextEvent(const ToneMixer& mixer, int64_t at) {
    const uint32_t head = mixer.head.load(std::memory_order_relaxed);
    if (head == mixer.tail.load(std::memory_order_acquire)) return 0;
    const ToneEvent& next = mixer.ring[head % ToneRingSize];
    return next.hz == mixer.hz ? 0 : next.at - at;
}

}  // namespace

int16_t FadedLevel(int sampleRate, int64_t done, int64_t left) {
    const int64_t fade = FadeSamples(sampleRate);
    int64_t steps = std::min(done + 1, fade);  // fade in: 1/fade .. 1
    if (left > 0) steps = std::min(steps, left);
    return static_cast<int16_t>(ToneAmplitude * steps / fade);
}

void ToneMixerReset(ToneMixer& mixer, int sampleRate, int64_t position) {
    mixer.sampleRate = sampleRate;
    mixer.head.store(0);
    mixer.tail.store(0);
    mixer.position = position;
    mixer.hz = 0;
    mixer.phase = 0;
    mixer.toneStart = position;
}

bool ToneMixerPush(ToneMixer& mixer, ToneEvent event) {
    const uint32_t tail = mixer.tail.load(std::memory_order_relaxed);
    if (tail - mixer.head.load(std::memory_order_acquire) >= ToneRingSize) return false;
    mixer.ring[tail % ToneRingSize] = event;
    mixer.tail.store(tail + 1, std::memory_order_release);
    return true;
}

void ToneMixerRender(ToneMixer& mixer, int16_t* out, int count) {
    const double rate = mixer.sampleRate;
    for (int i = 0; i < count; ++i) {
        TakeDueEvents(mixer, mixer.position + i);
        if (mixer.hz == 0) {
            out[i] = 0;
            continue;
        }
        // square wave: high for the first half of each period, faded at both ends
        const int64_t at = mixer.position + i;
        const int16_t level =
            FadedLevel(mixer.sampleRate, at - mixer.toneStart, SamplesToNextEvent(mixer, at));
        out[i] = mixer.phase < 0.5 ? level : static_cast<int16_t>(-level);
        mixer.phase += mixer.hz / rate;
        if (mixer.phase >= 1.0) mixer.phase -= static_cast<int>(mixer.phase);
    }
    mixer.position += count;
}

void ToneMixerSkipTo(ToneMixer& mixer, int64_t at) {
    if (at <= mixer.position) return;
    TakeDueEvents(mixer, at - 1);
    mixer.position = at;
}
