// host_link.cpp -- the quiet defaults of the machine's link to its host.
#include "platform/machine/host_link.h"

#include <cstdlib>

namespace {

// Supplies do-nothing or fixed-answer functions, one per signature, so that callers can use Host
// without testing for null.
void Nothing() {}
void NothingWithByte(uint8_t) {}
void NothingWithHz(uint32_t) {}
void NothingWithMs(uint32_t) {}
bool No() {
    return false;
}
// With `interactive` false, an empty keyboard ring then ends ReadKey with code 255 instead of an
// endless wait.
bool Yes() {
    return true;
}
// Leaves the time unset; callers may read it only after true.
bool NoWait(uint64_t&) {
    return false;
}
[[noreturn]] void Exit(int code) {
    std::exit(code);
}

}  // namespace

// Initializers must follow the declaration order of HostLink; an omitted entry would be null.
HostLink Host = {
    .halt = Exit,
    .displayNeeded = Nothing,
    .checkBreak = Nothing,
    .interruptWindow = Nothing,
    .presentIfDue = Nothing,
    .presentNow = Nothing,
    .interactive = No,
    .waitForInput = NothingWithMs,
    .takeDueShot = Nothing,
    .scriptBlockedForKey = Nothing,
    .scriptWaitActive = NoWait,
    .scriptExhausted = Yes,
    .scriptIdleCall = Nothing,
    .mouseServiceWindow = Nothing,
    .mouseButtonsRead = Nothing,
    .mouseMotionRead = Nothing,
    .teletypeByte = NothingWithByte,
    .screenCleared = Nothing,
    .speakerTone = NothingWithHz,
    .bellSound = Nothing,
    .speakerReset = Nothing,
};

void HaltThroughHost(int code) {
    Host.halt(code);
    std::exit(code);  // a halt that returned
}
