// speaker_web.cpp -- the speaker's tones and the bell through the page's Web Audio
// (web/kubolux.js).
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdint>

#include "platform/host/host_io.h"

namespace {

constexpr uint32_t BellHz = 800;
constexpr int BellMs = 150;

}  // namespace

void PlayToneFromNow(uint32_t hz) {
    EM_ASM({ Module.kuboluxTone($0); }, hz);
}

void PlayBell() {
    EM_ASM({ Module.kuboluxBell($0, $1); }, BellHz, BellMs);
}

void SilenceSpeaker() {
    PlayToneFromNow(0);
}

void SpeakerAudioStart() {}
void SpeakerAudioStop() {}

#endif  // __EMSCRIPTEN__
