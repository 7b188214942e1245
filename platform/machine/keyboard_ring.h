// keyboard_ring.h -- the BIOS keyboard ring as the host side fills it (keyboard_bios.cpp).
//
// Ring of 16 words at 40h:1Eh..3Dh, head at 40h:1Ah, tail at 40h:1Ch. The ring
// is empty when head = tail and holds at most 15 keystroke words.
#pragma once

#include <cstdint>

bool KeyboardRingEmpty();
int KeyboardRingCount();
bool KeyboardRingPush(uint16_t word);  // false when full (the word is lost)
void ResetKeyboardRing();              // head = tail = 1Eh
