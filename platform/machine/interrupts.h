// interrupts.h -- the PC's software interrupts, their vectors, and the interrupt flag.
//
// A service is called with a register block; the handler changes the block in
// place. Services present: 10h video BIOS (with the emulated card's vendor and
// VESA functions), 16h keyboard, 21h (functions 0Eh, 19h, EF01h only), 28h idle,
// 33h mouse. Buffers passed in segment registers (ES:DI of 4F00h/4F01h, ES:DX
// of 1002h/1017h) are read as real-mode segments in `RealModeInterrupt` and in
// real-mode programs, and as selectors by `Interrupt` once the program runs in
// protected mode (`SetProtectedMode`).
#pragma once

#include <cstdint>

struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0;
    uint16_t flags = 0;  // bit 0 carry, bit 6 zero (01h/16h: zero set = no key)

    uint8_t al() const { return ax & 0xFF; }
    uint8_t ah() const { return ax >> 8; }
    uint8_t bl() const { return bx & 0xFF; }
    uint8_t bh() const { return bx >> 8; }
    uint8_t cl() const { return cx & 0xFF; }
    uint8_t ch() const { return cx >> 8; }
    uint8_t dl() const { return dx & 0xFF; }
    uint8_t dh() const { return dx >> 8; }
    void setAl(uint8_t v) { ax = (ax & 0xFF00) | v; }
    void setAh(uint8_t v) { ax = (ax & 0x00FF) | (v << 8); }
    void setBl(uint8_t v) { bx = (bx & 0xFF00) | v; }
    void setBh(uint8_t v) { bx = (bx & 0x00FF) | (v << 8); }
    void setCl(uint8_t v) { cx = (cx & 0xFF00) | v; }
    void setCh(uint8_t v) { cx = (cx & 0x00FF) | (v << 8); }
    void setDl(uint8_t v) { dx = (dx & 0xFF00) | v; }
    void setDh(uint8_t v) { dx = (dx & 0x00FF) | (v << 8); }
};

inline constexpr uint16_t FlagCarry = 0x0001;
inline constexpr uint16_t FlagZero = 0x0040;
inline constexpr uint16_t FlagInterrupt = 0x0200;

using InterruptHandler = void (*)(Registers& regs);

// Calls the handler in the vector of interrupt `number` (the program's own mode).
void Interrupt(uint8_t number, Registers& regs);

// DPMI 0300h: the interrupt as if called in real mode, with segment registers
// taken as real-mode segments and SS:SP = stackSegment:stackPointer (a block of
// conventional memory of the caller's). False when the stack is unusable.
bool RealModeInterrupt(uint8_t number, Registers& regs, uint16_t stackSegment,
                       uint16_t stackPointer);

// The vector table: read the handler of an interrupt, or replace it (the
// replacing code keeps the old one to chain to, as a hooking program does).
InterruptHandler GetInterruptVector(uint8_t number);
void SetInterruptVector(uint8_t number, InterruptHandler handler);

// The viewer runs in protected mode (selectors in segment registers); grafconf
// stays in real mode. Called once at start-up.
// ProtectedMode is false while RealModeInterrupt runs its handler.
void SetProtectedMode(bool on);
bool ProtectedMode();

// For services: the linear address of a caller's buffer of `count` bytes at
// segment:offset. Inside RealModeInterrupt and in real mode the segment is a
// segment; otherwise it is a selector (limit-checked, see memory.h).
uint32_t ServiceBufferAddress(uint16_t segment, uint16_t offset, uint32_t count);

// The interrupt flag. Keys typed on the host and keys of a key script enter the
// BIOS keyboard ring only at interrupt windows: each EnableInterrupts, each call
// of the keyboard service, each idle call -- never while interrupts are disabled.
void DisableInterrupts();
void EnableInterrupts();
bool InterruptsEnabled();
