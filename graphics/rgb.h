// rgb.h -- one colour as the callers of the graphics library give it.
//
// 24-bit RGB: three bytes, 0..255 each. Used by every subsystem that names a
// colour (scene bodies, renderers, dialogs) without needing the library's state.
#pragma once

#include <cstdint>

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
