// key_codes.h -- the PC keyboard's codes the programs look for.
//
// A keystroke word holds the character in its low byte and the scan code of
// the key in its high byte (KeyWord). Keys without a character have
// character 0; the key readers deliver them as 0 and then the scan code.
#pragma once

#include <cstdint>

// Scan codes.
inline constexpr uint8_t ScanEsc = 0x01;
inline constexpr uint8_t ScanBackspace = 0x0E;
inline constexpr uint8_t ScanTab = 0x0F;
inline constexpr uint8_t ScanEnter = 0x1C;
inline constexpr uint8_t ScanSpace = 0x39;
inline constexpr uint8_t ScanF1 = 0x3B;  // F1..F10: 3Bh..44h
inline constexpr uint8_t ScanHome = 0x47;
inline constexpr uint8_t ScanUp = 0x48;
inline constexpr uint8_t ScanPgUp = 0x49;
inline constexpr uint8_t ScanLeft = 0x4B;
inline constexpr uint8_t ScanRight = 0x4D;
inline constexpr uint8_t ScanEnd = 0x4F;
inline constexpr uint8_t ScanDown = 0x50;
inline constexpr uint8_t ScanPgDn = 0x51;
inline constexpr uint8_t ScanIns = 0x52;
inline constexpr uint8_t ScanDel = 0x53;
inline constexpr uint8_t ScanF11 = 0x85;
inline constexpr uint8_t ScanF12 = 0x86;

// Characters of the keys that have one.
inline constexpr char CharBackspace = 8;
inline constexpr char CharTab = 9;
inline constexpr char CharEnter = 13;
inline constexpr char CharEsc = 27;
inline constexpr char CharCtrlBackspace = 127;

// The keystroke word of a key.
constexpr uint16_t KeyWord(uint8_t scan, char character = 0) {
    return static_cast<uint16_t>(scan << 8 | static_cast<uint8_t>(character));
}
