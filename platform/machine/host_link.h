// host_link.h -- what the emulated PC asks of the world outside it.
//
// The machine's units never call the host side or DOS directly. Where a real
// PC meets its user -- a key is waited for, the monitor must show a picture,
// the speaker sounds, Ctrl-Break or the end of the program -- they call
// through `Host`, which the platform's start (platform/host/platform_setup.h)
// fills in. Until then every entry is a quiet default: no display, no script,
// no sound, and `halt` ends the process.
#pragma once

#include <cstdint>

struct HostLink {
    // the program ends with `code` through its exit handlers; never returns
    void (*halt)(int code);
    // an on-demand display starts now: the program waits for a key or shows a picture
    void (*displayNeeded)();
    // a Ctrl-Break asked for ends the program (halt 255)
    void (*checkBreak)();
    // an interrupt window: host events are pumped, waiting keys enter the ring
    void (*interruptWindow)();
    // the display shows the screen when it is due (window rhythm; never headless)
    void (*presentIfDue)();
    // the display shows changes now (a picture of the program is complete)
    void (*presentNow)();
    // real input can arrive (a window): a script that runs out does not end the program
    bool (*interactive)();
    // sleeps up to ms on the host, less when host input arrives first
    void (*waitForInput)(uint32_t ms);

    // the key script as the keyboard BIOS and the mouse driver see it
    void (*takeDueShot)();          // the keyboard service finds the ring empty
    void (*scriptBlockedForKey)();  // the program blocks for a key
    bool (*scriptWaitActive)(uint64_t& untilMs);
    bool (*scriptExhausted)();  // nothing more will come from the script
    void (*scriptIdleCall)();
    void (*mouseServiceWindow)();
    void (*mouseButtonsRead)();
    void (*mouseMotionRead)();

    // a byte the BIOS teletype wrote: mirrored to the host's standard output
    void (*teletypeByte)(uint8_t byte);
    // a mode change cleared the screen: mirrored lines that wait for the end go with it
    void (*screenCleared)();
    // the speaker plays `hz` from now on (0: silent); the bell's short beep
    void (*speakerTone)(uint32_t hz);
    void (*bellSound)();
    void (*speakerReset)();  // no tone, no bell
};

extern HostLink Host;

// Host.halt, for callers that need the compiler to know it does not return.
[[noreturn]] void HaltThroughHost(int code);
