// mouse.h -- the mouse driver's state as the host side moves it (mouse.cpp).
#pragma once

#include <cstdint>

void MouseAddMotion(int dx, int dy);  // mickeys, positive right and down
void MouseSetButtons(uint8_t buttons);
void MouseAddWheel(int notches);  // positive towards the user; handed out in BH of 03h
uint8_t MouseButtons();
// A mouse is present (not KUBOLUX_MOUSE=none).
bool MouseDriverPresent();
// A program has reset the driver (int 33h 00h) and a mouse is present.
bool MouseDriverActive();
void ResetMouse();  // counters, buttons, driver state to power-on
