// dos_interrupt.cpp -- int 21h: drive select (0Eh), current drive (19h), network table (EF01h).
#include "platform/dos/dos.h"
#include "platform/machine/interrupts.h"

namespace {

void DosService(Registers& regs) {
    switch (regs.ah()) {
        case 0x0E:  // select drive DL; AL = number of logical drives
            regs.setAl(SelectDrive(regs.dl()));
            return;
        case 0x19:  // AL = current drive
            regs.setAl(CurrentDrive());
            return;
        case 0xEF:
            if (regs.al() == 0x01) return;  // no network shell: AX and SI unchanged
            break;
        default:
            break;
    }
    regs.ax = 1;  // invalid function
    regs.flags |= FlagCarry;
}

}  // namespace

void InstallDosServices() {
    SetInterruptVector(0x21, DosService);
}
