// mode_record.h -- one graphics mode: a row of a card's mode list.
//
// The tables of cardcfg/card_table.h hold these rows; CurrentMode is a copy of
// one. PhysicalBitsOf gives the colour depth: 1 (2 colours), 4 (16, planar),
// 8 (256), 15, 16 or 24; the number of colours is 2 to that power.
#pragma once

#include <cstdint>

struct ModeRecord {
    int16_t width = 0;           // pixels per line
    int16_t height = 0;          // lines
    int16_t bitsPerPlane = 0;    // 1, 8, 15, 16 or 24
    int16_t planes = 0;          // 1 or 4
    uint16_t bytesPerLine = 0;   // bytes of one scan line of one plane
    int16_t modeNumber = 0;      // BIOS mode, or VESA mode (100h and up)
    int16_t aspectX = 10000;     // horizontal pixel aspect, 10000 = square
    int16_t aspectY = 10000;     // always 10000 in the tables
    uint8_t memoryKind = 1;      // window: 1 A000h, 2 B000h, 3 B800h, 4 other, 0 no direct access
    uint8_t blueFirst = 0;       // 1: 24-bit pixels stored blue, green, red
    uint16_t frameSelector = 0;  // selector of the window; filled by EnterGraphicsMode

    friend bool operator==(const ModeRecord&, const ModeRecord&) = default;  // field by field
};

// Colour depth of a mode: bitsPerPlane × planes.
inline int PhysicalBitsOf(const ModeRecord& mode) {
    return mode.bitsPerPlane * mode.planes;
}
