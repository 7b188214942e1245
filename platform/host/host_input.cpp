// host_input.cpp -- keys and mouse from the host: the queue of typed keys and the interrupt window.
#include "platform/host/host_input.h"

#include <deque>

#include "platform/dos/cp437.h"
#include "platform/host/host_io.h"
#include "platform/machine/interrupts.h"

namespace {

std::deque<uint16_t> HostKeys;  // typed on the host, waiting for an interrupt window

}  // namespace

void ResetHostInput() {
    ResetScript();
    HostKeys.clear();
}

void HostKey(uint16_t word) {
    // as many as a keyboard controller would keep; the rest is lost, as when typing ahead too far
    if (HostKeys.size() < 16) HostKeys.push_back(word);
}

void HostText(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = NextCodePoint(utf8, i);
        int byte = c < 0x20 ? -1 : cp437_detail::FromCodePoint(c);
        if (byte >= 0x20 && byte != 0x7F) HostKey(CharacterKeyWord(static_cast<uint8_t>(byte)));
    }
}

void HostMouseMotion(int dx, int dy) {
    MouseAddMotion(dx, dy);
}
void HostMouseButtons(uint8_t buttons) {
    MouseSetButtons(buttons);
}
void HostMouseWheel(int notches) {
    MouseAddWheel(notches);
}

void InterruptWindow() {
    PresentIfDue();
    if (!InterruptsEnabled()) return;
    // keys typed on the host come in as the keyboard interrupt would take them
    while (!HostKeys.empty()) {
        KeyboardRingPush(HostKeys.front());
        HostKeys.pop_front();
    }
    AdvanceScript(true);
}
