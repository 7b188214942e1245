// keyboard.cpp -- the keyboard unit over the BIOS ring.
#include "dialogs/text/keyboard.h"

#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"

char (*ReadKeyHook)() = KbdReadKey;
bool (*KeyPressedHook)() = KbdKeyPressed;
uint8_t PendingScanCode = 0;

namespace {

uint16_t BiosWord(uint16_t offset) {
    return ReadWord(RealAddress(BiosDataSegment, offset));
}
void SetBiosWord(uint16_t offset, uint16_t v) {
    WriteWord(RealAddress(BiosDataSegment, offset), v);
}

}  // namespace

bool KbdKeyPressed() {
    Registers r;
    r.ax = 0x0100;
    Interrupt(0x16, r);
    return (r.flags & FlagZero) == 0;
}

char KbdReadKey() {
    if (PendingScanCode != 0) {
        char scan = static_cast<char>(PendingScanCode);
        PendingScanCode = 0;
        return scan;
    }
    while (!KbdKeyPressed()) {
        Registers idle;
        Interrupt(0x28, idle);
    }
    Registers r;
    r.ax = 0x0000;
    Interrupt(0x16, r);
    if (r.al() == 0) PendingScanCode = r.ah();
    return static_cast<char>(r.al());
}

void KbdDropTypeAhead() {
    DisableInterrupts();
    for (;;) {
        uint16_t head = BiosWord(BiosKbdHead);
        uint16_t tail = BiosWord(BiosKbdTail);
        // more than one keystroke queued, counted across the wrap
        bool several = (head + 2 < tail) || (tail < head && tail + 30 > head);
        if (!several) break;
        tail -= 2;
        if (tail < BiosKbdBufferStart) tail = BiosKbdBufferEnd - 2;
        SetBiosWord(BiosKbdTail, tail);
    }
    EnableInterrupts();
}

uint16_t KbdPeekKey() {
    DisableInterrupts();
    uint16_t head = BiosWord(BiosKbdHead);
    uint16_t word = head != BiosWord(BiosKbdTail) ? BiosWord(head) : 0;
    EnableInterrupts();
    return word;
}

void PushKey(uint16_t word) {
    bool enabled = InterruptsEnabled();  // callers may already hold interrupts off
    DisableInterrupts();
    uint16_t old = BiosWord(BiosKbdTail);
    uint16_t tail = old + 2;
    if (tail == BiosKbdBufferEnd) tail = BiosKbdBufferStart;
    if (tail != BiosWord(BiosKbdHead)) {  // full: the keystroke is lost
        SetBiosWord(old, word);
        SetBiosWord(BiosKbdTail, tail);
    }
    if (enabled) EnableInterrupts();
}

void KbdFlush() {
    DisableInterrupts();
    SetBiosWord(BiosKbdTail, BiosWord(BiosKbdHead));
    EnableInterrupts();
}
