// graphics_screen_support.h -- a VESA mode for tests, and reading the screen back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cardcfg/card_table.h"
#include "graphics/graphics_mode.h"
#include "graphics/graphics_state.h"
#include "platform/machine/video.h"
#include "support/card_mode.h"

// A VESA mode of the emulated VESA BIOS, as the detection would list it.
inline bool SelectVesaMode(int16_t number, int16_t width, int16_t height, int bits) {
    if (!SelectEmulatedCard("vesa")) return false;
    SelectCard(VesaCardIndex);
    ModeRecord m;
    m.width = width;
    m.height = height;
    m.bitsPerPlane = static_cast<int16_t>(bits == 4 ? 1 : bits);
    m.planes = static_cast<int16_t>(bits == 4 ? 4 : 1);
    m.bytesPerLine = static_cast<uint16_t>(bits == 4    ? width / 8
                                           : bits == 8  ? width
                                           : bits == 24 ? 3 * width
                                                        : 2 * width);
    m.modeNumber = number;
    m.memoryKind = 1;
    m.blueFirst = 1;
    CurrentMode = m;
    return true;
}

// The screen as it stands.
inline ScreenImage Screen() {
    ScreenImage image;
    CaptureScreen(image);
    return image;
}

inline Rgb ScreenPixel(const ScreenImage& image, int x, int y) {
    const uint8_t* p = image.rgb.data() + (static_cast<size_t>(y) * image.width + x) * 3;
    return {p[0], p[1], p[2]};
}

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

// The screen as a mask: 1 where the pixel differs from `background`.
inline std::vector<uint8_t> InkMask(const ScreenImage& image, Rgb background = {0, 0, 0}) {
    std::vector<uint8_t> mask(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            mask[static_cast<size_t>(y) * image.width + x] = ScreenPixel(image, x, y) != background;
    return mask;
}

// Bounding box of the ink; empty (x1 > x2) when there is none.
struct InkBox {
    int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
};

inline InkBox BoxOfInk(const ScreenImage& image, Rgb background = {0, 0, 0}) {
    InkBox box;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (ScreenPixel(image, x, y) != background) {
                box.x1 = std::min(box.x1, x);
                box.y1 = std::min(box.y1, y);
                box.x2 = std::max(box.x2, x);
                box.y2 = std::max(box.y2, y);
            }
    return box;
}

// Writes the screen next to the test's output when a picture check fails.
inline void SaveScreenFor(const std::string& name) {
    const std::string path = std::string(KUBOLUX_BUILD_DIR) + "/" + name + ".png";
    if (WriteScreenshot(path)) std::printf("screen written to %s\n", path.c_str());
}
