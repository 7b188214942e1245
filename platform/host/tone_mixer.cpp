// tone_mixer.cpp -- renders the speaker's tone events into square-wave samples.
#include "platform/host/tone_mixer.h"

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
        }
        ++head;
    }
    mixer.head.store(head, std::memory_order_release);
}

}  // namespace

void ToneMixerReset(ToneMixer& mixer, int sampleRate, int64_t position) {
    mixer.sampleRate = sampleRate;
    mixer.head.store(0);
    mixer.tail.store(0);
    mixer.position = position;
    mixer.hz = 0;
    mixer.phase = 0;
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
        // square wave: high for the first half of each period
        out[i] = mixer.phase < 0.5 ? ToneAmplitude : static_cast<int16_t>(-ToneAmplitude);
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
