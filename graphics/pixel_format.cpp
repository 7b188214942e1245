// pixel_format.cpp -- whole runs of 24-bit pixels.
#include "graphics/pixel_format.h"

#include <cstring>

// Swapping reads from[0] after writing to[0], so the two runs must not be the same memory.
void CopyRgb24(uint8_t* to, const uint8_t* from, uint32_t n, bool blueFirst) {
    if (!blueFirst) {
        std::memcpy(to, from, 3 * n);
        return;
    }
    for (uint32_t i = 0; i < n; ++i, to += 3, from += 3) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
    }
}
