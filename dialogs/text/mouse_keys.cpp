// mouse_keys.cpp -- mouse motion and buttons turned into keystrokes.
#include "dialogs/text/mouse_keys.h"

#include <cstdlib>

#include "dialogs/text/keyboard.h"
#include "platform/host/system.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/key_codes.h"

MouseKeysState MouseKeys;

namespace {

InterruptHandler previousKeyboardHandler = nullptr;
ExitHandler previousExit = nullptr;

uint16_t MouseButtons() {
    Registers r;
    r.ax = 0x0003;
    Interrupt(0x33, r);
    // BH: wheel notches since the last reading (0 from a driver without a wheel)
    MouseKeys.wheel = static_cast<int16_t>(MouseKeys.wheel + static_cast<int8_t>(r.bx >> 8));
    return r.bx & 3;
}

void AddMotion() {
    Registers r;
    r.ax = 0x000B;
    Interrupt(0x33, r);
    MouseKeys.accX = static_cast<int16_t>(MouseKeys.accX + static_cast<int16_t>(r.cx));
    MouseKeys.accY = static_cast<int16_t>(MouseKeys.accY + static_cast<int16_t>(r.dx));
}

void PushRepeated(int n, uint16_t positive, uint16_t negative) {
    for (int i = 0; i < n; ++i) PushKey(positive);
    for (int i = 0; i < -n; ++i) PushKey(negative);
}

// Cursor keys from motion with no button or one button held.
void MotionToCursorKeys() {
    AddMotion();
    if (std::abs(MouseKeys.accX) >= MouseStepX) {
        if (std::abs(MouseKeys.accY) < MouseStepY) MouseKeys.accY = 0;  // clearly horizontal
        PushRepeated(MouseKeys.accX / MouseStepX, KeyWord(ScanRight), KeyWord(ScanLeft));
        MouseKeys.accX = 0;
    }
    if (std::abs(MouseKeys.accY) >= MouseStepY) {
        if (std::abs(MouseKeys.accX) < MouseStepX) MouseKeys.accX = 0;
        PushRepeated(MouseKeys.accY / MouseStepY, KeyWord(ScanDown), KeyWord(ScanUp));
        MouseKeys.accY = 0;
    }
}

// Home for each notch the wheel turned away from the user, End for each towards.
void WheelToKeys() {
    PushRepeated(-MouseKeys.wheel, KeyWord(ScanHome), KeyWord(ScanEnd));
    MouseKeys.wheel = 0;
}

// Home/End and PgUp/PgDn from motion with both buttons held: one key per axis.
void MotionToPageKeys() {
    AddMotion();
    if (std::abs(MouseKeys.accX) >= MouseStepX) {
        PushKey(MouseKeys.accX > 0 ? KeyWord(ScanEnd) : KeyWord(ScanHome));
        MouseKeys.accX = 0;
    }
    if (std::abs(MouseKeys.accY) >= MouseStepY) {
        PushKey(MouseKeys.accY > 0 ? KeyWord(ScanPgDn) : KeyWord(ScanPgUp));
        MouseKeys.accY = 0;
    }
}

void KeyboardServiceHook(Registers& regs) {
    EnableInterrupts();
    if (MouseKeys.enabled) {
        if (regs.ah() == 0x00) {
            // block here until a keystroke waits; the nested call polls the mouse
            for (;;) {
                Registers probe;
                probe.ax = 0x0100;
                Interrupt(0x16, probe);
                if ((probe.flags & FlagZero) == 0) break;
                Registers idle;
                Interrupt(0x28, idle);
            }
        }
        PollMouse();
    }
    previousKeyboardHandler(regs);
}

void MouseKeysExit() {
    MouseKeysRemove();
    ExitProc = previousExit;
}

}  // namespace

void PollMouse() {
    if (MouseKeys.busy) return;
    MouseKeys.busy = true;
    uint16_t buttons = MouseButtons();
    if (buttons != 3) {
        MotionToCursorKeys();
        if (buttons == 1) {
            // a click counts on release; adding the right button cancels it
            do buttons = MouseButtons();
            while (buttons == 1);
            if (buttons == 0) PushKey(KeyWord(ScanEnter, CharEnter));
        } else if (buttons == 2) {
            do buttons = MouseButtons();
            while (buttons == 1 || buttons == 2);
            if (buttons == 0) PushKey(KeyWord(ScanEsc, CharEsc));
        }
    } else {
        MotionToPageKeys();
    }
    WheelToKeys();
    MouseKeys.busy = false;
}

bool MouseKeysInstall() {
    if (MouseKeys.installed) return true;
    Registers r;
    r.ax = 0x0000;
    Interrupt(0x33, r);
    if (r.ax != 0xFFFF) return false;
    previousKeyboardHandler = GetInterruptVector(0x16);
    SetInterruptVector(0x16, KeyboardServiceHook);
    MouseKeys.installed = true;
    MouseKeys.enabled = true;
    previousExit = ExitProc;
    ExitProc = MouseKeysExit;
    return true;
}

void MouseKeysSuspend() {
    if (MouseKeys.installed) MouseKeys.enabled = false;
}

void MouseKeysResume() {
    if (MouseKeys.installed) MouseKeys.enabled = true;
}

void MouseKeysRemove() {
    if (!MouseKeys.installed) return;
    SetInterruptVector(0x16, previousKeyboardHandler);
    Registers r;
    r.ax = 0x0002;
    Interrupt(0x33, r);
    MouseKeys.enabled = false;
    MouseKeys.installed = false;
}
