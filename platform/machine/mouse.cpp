// mouse.cpp -- the mouse driver (int 33h): reset, hide, buttons, motion counters.
#include "platform/machine/mouse.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/machine/host_link.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/timing.h"

namespace {

struct MouseState {
    bool reset = false;        // a program has reset the driver (00h)
    int32_t motionX = 0;       // mickeys since the last 0Bh, positive to the right
    int32_t motionY = 0;       // positive downwards
    uint8_t buttons = 0;       // bit 0 left, bit 1 right
    int32_t wheel = 0;         // wheel notches since the last 03h, positive towards the user
    int32_t x = 320, y = 100;  // pointer position on the driver's 640 x 200 screen
} Mouse;

bool MousePresent = true;  // false with KUBOLUX_MOUSE=none

int32_t Clamp16(int32_t v) {
    return std::clamp<int32_t>(v, -32768, 32767);
}

// Reads of held buttons with nobody to let them go (headless, the script
// used up) before the program ends as by Ctrl-Break, as a key wait does.
constexpr int UnattendedHeldReads = 1000;
int unattendedReads = 0;

// 03h: a program that loops here waits for a button to be let go.
void ReadButtons(Registers& regs) {
    uint64_t until = 0;
    const bool unattended = Mouse.buttons != 0 && !Host.interactive() && Host.scriptExhausted();
    unattendedReads = unattended ? unattendedReads + 1 : 0;
    if (unattendedReads >= UnattendedHeldReads) HaltThroughHost(255);
    if (Mouse.buttons != 0) {
        if (VirtualClockOn() && Host.scriptWaitActive(until))
            AdvanceVirtualClockTo(until);
        else if (!VirtualClockOn() || Host.interactive())
            SleepHost(1);
    }
    // BH: the wheel's notches since the last reading, as a signed byte
    regs.bx = static_cast<uint16_t>(
        Mouse.buttons | static_cast<uint8_t>(std::clamp<int32_t>(Mouse.wheel, -128, 127)) << 8);
    Mouse.wheel = 0;
    regs.cx = static_cast<uint16_t>(Mouse.x);
    regs.dx = static_cast<uint16_t>(Mouse.y);
    Host.mouseButtonsRead();
}

void MouseService(Registers& regs) {
    Host.mouseServiceWindow();
    switch (regs.ax) {
        case 0x0000:  // reset: driver present, two buttons, pointer hidden
            Mouse.reset = true;
            Mouse.x = 320;
            Mouse.y = 100;
            regs.ax = 0xFFFF;
            regs.bx = 2;
            break;
        case 0x0001:  // show pointer: it is never drawn
        case 0x0002:  // hide pointer
            break;
        case 0x0003:
            ReadButtons(regs);
            break;
        case 0x000B:  // motion counters, cleared by reading
            regs.cx = static_cast<uint16_t>(Mouse.motionX);
            regs.dx = static_cast<uint16_t>(Mouse.motionY);
            Mouse.motionX = Mouse.motionY = 0;
            Host.mouseMotionRead();
            break;
        default:
            break;
    }
}

// Without a driver the vector answers a reset with AX = 0 and does nothing else.
void NoMouseService(Registers& regs) {
    if (regs.ax == 0x0000) regs.ax = 0;
}

}  // namespace

void MouseAddMotion(int dx, int dy) {
    Mouse.motionX = Clamp16(Mouse.motionX + dx);
    Mouse.motionY = Clamp16(Mouse.motionY + dy);
    Mouse.x = std::clamp(Mouse.x + dx, 0, 639);
    Mouse.y = std::clamp(Mouse.y + dy / 2, 0, 199);
}

void MouseAddWheel(int notches) {
    Mouse.wheel = Clamp16(Mouse.wheel + notches);
}

void MouseSetButtons(uint8_t buttons) {
    Mouse.buttons = buttons & 3;
}
uint8_t MouseButtons() {
    return Mouse.buttons;
}
bool MouseDriverPresent() {
    return MousePresent;
}
bool MouseDriverActive() {
    return MousePresent && Mouse.reset;
}
void ResetMouse() {
    Mouse = MouseState{};
}

void InstallMouseDriver() {
    const char* setting = std::getenv("KUBOLUX_MOUSE");
    MousePresent = setting == nullptr || strcasecmp(setting, "none") != 0;
    SetInterruptVector(0x33, MousePresent ? MouseService : NoMouseService);
}
