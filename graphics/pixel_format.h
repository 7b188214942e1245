// pixel_format.h -- how colours lie in the frame buffer's 24-bit and 3-3-2 pixels.
//
// 24 bits: three bytes per pixel, red, green, blue in memory order, or blue,
// green, red when the mode is blueFirst. As a number, byte i of the pixel is
// bits 8i..8i+7. 3-3-2: an 8-bit index r·32 + g·4 + b with 3 bits of red and
// green and 2 of blue; its colour spreads each field over 0..255.
#pragma once

#include <cstdint>

#include "graphics/graphics_state.h"

// The pixel bytes of c at p, in memory order.
inline void StoreRgb24(uint8_t* p, Rgb c, bool blueFirst) {
    p[0] = blueFirst ? c.b : c.r;
    p[1] = c.g;
    p[2] = blueFirst ? c.r : c.b;
}

// The colour of the pixel bytes at p.
inline Rgb LoadRgb24(const uint8_t* p, bool blueFirst) {
    return blueFirst ? Rgb{p[2], p[1], p[0]} : Rgb{p[0], p[1], p[2]};
}

// The pixel as a number: byte 0 | byte 1 << 8 | byte 2 << 16.
inline uint32_t PackRgb24(Rgb c, bool blueFirst) {
    return blueFirst ? c.b | c.g << 8 | uint32_t(c.r) << 16 : c.r | c.g << 8 | uint32_t(c.b) << 16;
}

// The colour of a pixel number.
inline Rgb UnpackRgb24(uint32_t v, bool blueFirst) {
    const uint8_t bytes[3] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                              static_cast<uint8_t>(v >> 16)};
    return LoadRgb24(bytes, blueFirst);
}

// n RGB triples into n pixels in memory order, or back: the order is its own inverse.
void CopyRgb24(uint8_t* to, const uint8_t* from, uint32_t n, bool blueFirst);

// The colour of 3-3-2 index `index` (low 8 bits).
inline Rgb Color332(uint16_t index) {
    return {static_cast<uint8_t>((index >> 5 & 7) * 255 / 7),
            static_cast<uint8_t>((index >> 2 & 7) * 255 / 7),
            static_cast<uint8_t>((index & 3) * 85)};
}
