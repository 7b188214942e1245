// display_web.cpp -- the browser page: the screen in a canvas, keys and mouse from the page,
// waits that give the page its turn (built by web.sh only).
//
// The page (web/kubolux.js) keeps the canvas at the mode's own size and scales
// it sharply to the space it has, with the mode's aspect; it queues the page's
// key, mouse and wheel events, and the backend takes them at each pump through
// the exported WebKey..., as the window takes SDL's events. Every wait sleeps
// with emscripten_sleep, so the page stays alive while the program waits.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/host_input.h"
#include "platform/host/host_io.h"
#include "platform/host/key_words.h"
#include "platform/host/system.h"
#include "platform/machine/video.h"

namespace {

struct WebState {
    ScreenImage image;          // reused picture of the screen
    std::vector<uint8_t> rgba;  // the picture as the canvas takes it
    double lastYield = 0;       // emscripten_get_now() of the last turn given to the page
} Web;

// Keys without a character, by the page's key names.
struct SpecialKey {
    const char* name;
    KeyWords words;
};

constexpr SpecialKey SpecialKeys[] = {
    {"ArrowUp", Keys::Up},     {"ArrowDown", Keys::Down},
    {"ArrowLeft", Keys::Left}, {"ArrowRight", Keys::Right},
    {"Home", Keys::Home},      {"End", Keys::End},
    {"PageUp", Keys::PageUp},  {"PageDown", Keys::PageDown},
    {"Insert", Keys::Insert},  {"Delete", Keys::Delete},
    {"Enter", Keys::Enter},    {"Escape", Keys::Escape},
    {"Tab", Keys::Tab},        {"Backspace", Keys::Backspace},
    {"F1", Keys::F1},          {"F2", Keys::F2},
    {"F3", Keys::F3},          {"F4", Keys::F4},
    {"F5", Keys::F5},          {"F6", Keys::F6},
    {"F7", Keys::F7},          {"F8", Keys::F8},
    {"F9", Keys::F9},          {"F10", Keys::F10},
    {"F11", Keys::F11},        {"F12", Keys::F12},
};

// Modifier bits the page passes with a key.
constexpr int ModShift = 1, ModCtrl = 2, ModAlt = 4;

uint16_t SpecialWord(const std::string& name, int mods) {
    for (const SpecialKey& k : SpecialKeys) {
        if (name != k.name) continue;
        return k.words.With(mods & ModShift, mods & ModCtrl, mods & ModAlt);
    }
    return 0;
}

bool StartWeb(std::string&) {
    EM_ASM({ Module.kuboluxShown&& Module.kuboluxShown(); });
    return true;
}

void StopWeb() {}

void PresentWeb() {
    CaptureScreen(Web.image);
    const ScreenImage& image = Web.image;
    if (image.width <= 0 || image.height <= 0) return;
    size_t pixels = static_cast<size_t>(image.width) * image.height;
    Web.rgba.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        Web.rgba[i * 4 + 0] = image.rgb[i * 3 + 0];
        Web.rgba[i * 4 + 1] = image.rgb[i * 3 + 1];
        Web.rgba[i * 4 + 2] = image.rgb[i * 3 + 2];
        Web.rgba[i * 4 + 3] = 255;
    }
    EM_ASM({ Module.kuboluxPresent($0, $1, $2, $3); }, Web.rgba.data(), image.width, image.height,
           image.pixelAspect);
}

// The page's events since the last pump (WebKey... below); a turn for the page
// when the program has not slept for a frame, so it never freezes the page.
void PumpWeb() {
    EM_ASM({ Module.kuboluxPump(); });
    double now = emscripten_get_now();
    if (now - Web.lastYield >= 16) {
        emscripten_sleep(0);
        Web.lastYield = emscripten_get_now();
    }
}

// Sleeps in short slices until an event arrives or `ms` have passed.
void WaitWeb(uint32_t ms) {
    double end = emscripten_get_now() + ms;
    for (;;) {
        if (EM_ASM_INT({ return Module.kuboluxEventsWaiting(); })) break;
        double left = end - emscripten_get_now();
        if (left <= 0) break;
        emscripten_sleep(left < 10 ? static_cast<unsigned>(left) + 1 : 10);
    }
    Web.lastYield = emscripten_get_now();
    EM_ASM({ Module.kuboluxPump(); });
}

}  // namespace

const DisplayBackend WebDisplay = {
    .name = "web",
    .interactive = true,
    .start = StartWeb,
    .stop = StopWeb,
    .present = PresentWeb,
    .pump = PumpWeb,
    .wait = WaitWeb,
};

// A picture of a key script's shot: the page keeps it under its path (there is
// no PNG library in the browser build; the page turns it into a PNG itself).
bool WritePng(const std::string& path, const ScreenImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3)
        return false;
    EM_ASM({ Module.kuboluxShot(UTF8ToString($0), $1, $2, $3); }, path.c_str(), image.rgb.data(),
           image.width, image.height);
    return true;
}

// ---- called by the page while the backend pumps ---------------------------

extern "C" {

// A key by its page name ("ArrowUp", "a", "F5", ...) and ModShift/ModCtrl/ModAlt.
EMSCRIPTEN_KEEPALIVE void WebKey(const char* name, int mods) {
    std::string key = name;
    if ((mods & ModCtrl) && (key == "Pause" || key == "Cancel")) {
        RequestBreak();
        return;
    }
    uint16_t word = SpecialWord(key, mods);
    if (word == 0 && key.size() == 1 &&
        ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z')) &&
        (mods & (ModCtrl | ModAlt))) {
        uint8_t letter = static_cast<uint8_t>((key[0] | 0x20) - 'a');
        uint16_t scan = CharacterKeyWord(static_cast<uint8_t>('a' + letter)) & 0xFF00;
        word = (mods & ModAlt) ? scan : static_cast<uint16_t>(scan | (letter + 1));
    }
    if (word != 0) {
        HostKey(word);
        return;
    }
    if (!(mods & (ModCtrl | ModAlt))) HostText(key);  // a character in the page's layout
}

EMSCRIPTEN_KEEPALIVE void WebMouseMotion(int dx, int dy) {
    HostMouseMotion(dx, dy);
}
EMSCRIPTEN_KEEPALIVE void WebMouseButtons(int buttons) {
    HostMouseButtons(static_cast<uint8_t>(buttons & 3));
}
EMSCRIPTEN_KEEPALIVE void WebMouseWheel(int notches) {
    HostMouseWheel(notches);
}
EMSCRIPTEN_KEEPALIVE int WebMouseActive() {
    return MouseDriverActive() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void WebBreak() {
    RequestBreak();
}

}  // extern "C"

#endif  // __EMSCRIPTEN__
