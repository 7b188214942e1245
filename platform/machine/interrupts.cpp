// interrupts.cpp -- the vector table, real-mode calls, the protected-mode and interrupt flags.
#include "platform/machine/interrupts.h"

#include "platform/machine/host_link.h"
#include "platform/machine/memory.h"

namespace {

InterruptHandler Vectors[256] = {};
bool Protected = false;
bool InterruptFlag = true;
int RealModeDepth = 0;  // > 0 while RealModeInterrupt runs a handler

// A real-mode stack needs room for the interrupt frame and the handler's use.
constexpr uint32_t StackReserve = 64;
constexpr uint32_t StackLowest = 0x500;     // above the vector table and BIOS data
constexpr uint32_t StackHighest = 0xA0000;  // conventional memory ends here

}  // namespace

void Interrupt(uint8_t number, Registers& regs) {
    if (InterruptHandler h = Vectors[number]) h(regs);
}

bool RealModeInterrupt(uint8_t number, Registers& regs, uint16_t stackSegment,
                       uint16_t stackPointer) {
    uint32_t top = RealAddress(stackSegment, stackPointer);
    if (stackPointer < StackReserve || top - StackReserve < StackLowest || top > StackHighest)
        return false;
    // the frame INT pushes: flags, CS, IP
    WriteWord(top - 2, regs.flags);
    WriteWord(top - 4, 0xF000);
    WriteWord(top - 6, 0xFF53);
    ++RealModeDepth;
    if (InterruptHandler h = Vectors[number]) h(regs);
    --RealModeDepth;
    return true;
}

InterruptHandler GetInterruptVector(uint8_t number) {
    return Vectors[number];
}

void SetInterruptVector(uint8_t number, InterruptHandler handler) {
    Vectors[number] = handler;
}

void SetProtectedMode(bool on) {
    Protected = on;
}
bool ProtectedMode() {
    return Protected && RealModeDepth == 0;
}

uint32_t ServiceBufferAddress(uint16_t segment, uint16_t offset, uint32_t count) {
    return LinearAddress(FarPtr{segment, offset}, count);
}

void DisableInterrupts() {
    InterruptFlag = false;
}

void EnableInterrupts() {
    InterruptFlag = true;
    Host.interruptWindow();
}

bool InterruptsEnabled() {
    return InterruptFlag;
}
