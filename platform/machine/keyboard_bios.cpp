// keyboard_bios.cpp -- the BIOS keyboard ring (40h:1Eh..3Dh), int 16h and the idle call int 28h.
#include <cstdint>

#include "platform/machine/host_link.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/keyboard_ring.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/memory.h"
#include "platform/machine/timing.h"

namespace {

constexpr uint16_t BiosKbdStartPointer = 0x80;  // word: ring start offset
constexpr uint16_t BiosKbdEndPointer = 0x82;    // word: one past the ring's end
constexpr uint32_t PollStepMs = 10;             // virtual time of one empty poll or idle call

uint32_t Bda(uint16_t offset) {
    return RealAddress(BiosDataSegment, offset);
}
uint16_t Head() {
    return ReadWord(Bda(BiosKbdHead));
}
uint16_t Tail() {
    return ReadWord(Bda(BiosKbdTail));
}

// The slot after `offset`, wrapping from 3Ch back to 1Eh.
uint16_t NextSlot(uint16_t offset) {
    offset = static_cast<uint16_t>(offset + 2);
    return offset >= BiosKbdBufferEnd ? BiosKbdBufferStart : offset;
}

uint16_t PopKey() {
    uint16_t head = Head();
    uint16_t word = ReadWord(Bda(head));
    WriteWord(Bda(BiosKbdHead), NextSlot(head));
    return word;
}

// One pause of a program that waits: the virtual clock moves by a poll step;
// on the host the process sleeps so waiting costs no processor -- in a window
// until host input arrives, at most a poll step.
void WaitStep(uint32_t hostSleepMs) {
    AdvanceVirtualClock(PollStepMs);
    if (Host.interactive()) {
        if (KeyboardRingEmpty()) Host.waitForInput(PollStepMs);
    } else if (!VirtualClockOn()) {
        SleepHost(hostSleepMs);
    }
}

// A window for keys: the BIOS enables interrupts while it waits.
void KeyWindow() {
    if (InterruptsEnabled())
        Host.interruptWindow();
    else
        EnableInterrupts();
}

// 00h / 10h: waits for a keystroke and removes it.
void ReadKey(Registers& regs) {
    Host.displayNeeded();
    bool wasEnabled = InterruptsEnabled();
    Host.checkBreak();
    Host.takeDueShot();
    for (;;) {
        KeyWindow();
        Host.checkBreak();
        if (!KeyboardRingEmpty()) break;
        Host.takeDueShot();
        Host.scriptBlockedForKey();
        uint64_t until = 0;
        if (Host.scriptWaitActive(until)) {
            // the program blocks: the scripted pause passes
            if (VirtualClockOn()) {
                AdvanceVirtualClockTo(until);
            } else {
                uint64_t left = until - ElapsedMilliseconds();
                SleepHost(static_cast<uint32_t>(left < PollStepMs ? left : PollStepMs));
            }
            continue;
        }
        if (Host.scriptExhausted()) {
            if (!Host.interactive()) HaltThroughHost(255);  // nobody will ever type: as Ctrl-Break
            WaitStep(PollStepMs);
        }
    }
    regs.ax = PopKey();
    if (!wasEnabled) DisableInterrupts();
}

// 01h / 11h: the waiting keystroke, without removing it; ZF set when none.
void PeekKey(Registers& regs) {
    Host.displayNeeded();
    Host.checkBreak();
    Host.takeDueShot();
    Host.interruptWindow();
    Host.checkBreak();
    if (KeyboardRingEmpty()) {
        regs.flags |= FlagZero;
        AdvanceVirtualClock(PollStepMs);
        return;
    }
    regs.ax = ReadWord(Bda(Head()));
    regs.flags &= static_cast<uint16_t>(~FlagZero);
}

void KeyboardService(Registers& regs) {
    TakeShownPicture();
    switch (regs.ah()) {
        case 0x00:
        case 0x10:
            ReadKey(regs);
            break;
        case 0x01:
        case 0x11:
            PeekKey(regs);
            break;
        case 0x02:
        case 0x12:
            regs.setAl(0);
            break;  // shift state: nothing held
        default:
            break;
    }
}

// int 28h: the program waits for a key and gives the processor away.
void IdleService(Registers&) {
    Host.displayNeeded();
    Host.checkBreak();
    Host.scriptIdleCall();
    Host.interruptWindow();
    Host.checkBreak();
    if (KeyboardRingEmpty() && Host.scriptExhausted() && !Host.interactive()) HaltThroughHost(255);
    WaitStep(2);
}

}  // namespace

bool KeyboardRingEmpty() {
    return Head() == Tail();
}

int KeyboardRingCount() {
    int bytes = Tail() - Head();
    if (bytes < 0) bytes += BiosKbdBufferEnd - BiosKbdBufferStart;
    return bytes / 2;
}

bool KeyboardRingPush(uint16_t word) {
    uint16_t tail = Tail();
    uint16_t next = NextSlot(tail);
    if (next == Head()) return false;  // full: 15 keys
    WriteWord(Bda(tail), word);
    WriteWord(Bda(BiosKbdTail), next);
    return true;
}

void ResetKeyboardRing() {
    WriteWord(Bda(BiosKbdHead), BiosKbdBufferStart);
    WriteWord(Bda(BiosKbdTail), BiosKbdBufferStart);
    WriteWord(Bda(BiosKbdStartPointer), BiosKbdBufferStart);
    WriteWord(Bda(BiosKbdEndPointer), BiosKbdBufferEnd);
}

void InstallKeyboardBios() {
    ResetKeyboardRing();
    SetInterruptVector(0x16, KeyboardService);
}

void InstallIdleService() {
    SetInterruptVector(0x28, IdleService);
}
