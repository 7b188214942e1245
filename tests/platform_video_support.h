// platform_video_support.h -- small helpers for the emulated video card's tests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"
#include "platform/machine/ports.h"
#include "platform/machine/video.h"

// int 10h with AX (and BX) set; returns the registers afterwards.
inline Registers Video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    Interrupt(0x10, r);
    return r;
}

inline uint8_t BiosMode() {
    // Function 0Fh returns the current video mode in AL.
    return Video(0x0F00).al();
}

inline void SetIndexed(uint16_t port, uint8_t index, uint8_t value) {
    // Index port first, data port right above it: the index selects which register the next data
    // access reaches.
    OutPort(port, index);
    OutPort(static_cast<uint16_t>(port + 1), value);
}

inline uint8_t GetIndexed(uint16_t port, uint8_t index) {
    OutPort(port, index);
    return InPort(static_cast<uint16_t>(port + 1));
}

// One DAC entry through 3C8h/3C9h.
inline void SetDac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    // The index is written once; the three data writes then fill red, green and blue in this fixed
    // order.
    OutPort(0x3C8, index);
    OutPort(0x3C9, r);
    OutPort(0x3C9, g);
    OutPort(0x3C9, b);
}

struct Rgb8 {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

inline Rgb8 PixelOf(const ScreenImage& image, int x, int y) {
    // Three bytes a pixel, row by row: in a picture 320 wide, x = 2, y = 1 starts at (320 + 2) * 3
    // = 966.
    const uint8_t* p = image.rgb.data() + (static_cast<size_t>(y) * image.width + x) * 3;
    return {p[0], p[1], p[2]};
}

inline std::ostream& operator<<(std::ostream& os, const Rgb8& c) {
    // Without int() the uint8_t values would print as characters, making failure messages
    // unreadable.
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}
