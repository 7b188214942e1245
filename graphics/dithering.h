// dithering.h -- one colour at one position of the dither matrix, per depth (graphics/ only).
//
// The rules behind DitheredPixel, DitherRow and the pattern rows of colors.h:
// k is the matrix position of colors.h; each function gives the pixel value of
// its depth (Dither1: 0/1, Dither4: an RGB-cube index, Dither8: a 3-3-2
// index, Dither15/16: a 5-5-5 / 5-6-5 word, Pack24: the 24-bit pixel).
#pragma once

#include <algorithm>
#include <cstdint>

#include "cardcfg/card_table.h"
#include "graphics/colors.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_format.h"

// Matrix position of (x, y); 1-bit modes use the transposed matrix.
inline int MatrixIndex(int16_t x, int16_t y) {
    if (PhysicalBits == 1) return (x & 3) * 4 + (y & 3);
    return (y & 3) * 4 + (x & 3);
}

inline uint8_t Dither1(int k, Rgb c) {
    const int luminance = (30 * c.r + 59 * c.g + 11 * c.b) / 100;
    return luminance + DitherMatrix256[k] >= 256 ? 1 : 0;
}

inline uint8_t Dither4(int k, Rgb c) {
    const int m = DitherMatrix256[k];
    return static_cast<uint8_t>((c.r + m >= 256 ? 4 : 0) | (c.g + m >= 256 ? 2 : 0) |
                                (c.b + m >= 256 ? 1 : 0));
}

// The 3-3-2 components, already shifted into place.
inline uint8_t Red332(int k, uint8_t r) {
    return static_cast<uint8_t>(((r - (r + 1) / 8 + DitherMatrix32[k]) / 32) << 5);
}
inline uint8_t Green332(int k, uint8_t g) {
    return static_cast<uint8_t>(((g - (g + 1) / 8 + DitherMatrix32[k]) / 32) << 2);
}
inline uint8_t Blue332(int k, uint8_t b) {
    return static_cast<uint8_t>((b - (b + 2) / 4 + 2 * DitherMatrix32[k]) / 64);
}

inline uint8_t Dither8(int k, Rgb c) {
    return Red332(k, c.r) | Green332(k, c.g) | Blue332(k, c.b);
}

// Component plus the matrix value, saturated.
inline int Lift(int k, uint8_t c) {
    return std::min(c + DitherMatrix8[k], 255);
}

inline uint16_t Dither15(int k, Rgb c) {
    return static_cast<uint16_t>((Lift(k, c.r) / 8) << 10 | (Lift(k, c.g) / 8) << 5 |
                                 Lift(k, c.b) / 8);
}

inline uint16_t Dither16(int k, Rgb c) {
    return static_cast<uint16_t>((Lift(k, c.r) / 8) << 11 | (Lift(k, c.g) / 4) << 5 |
                                 Lift(k, c.b) / 8);
}

inline uint32_t Pack24(Rgb c) {
    return PackRgb24(c, CurrentMode.blueFirst);
}
