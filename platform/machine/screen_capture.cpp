// screen_capture.cpp -- the picture the card sends to the monitor, as RGB.
//
// Text modes: 80 × 25 cells of the 8 × 16 font, 640 × 400; foreground and
// background colour indices go through the attribute palette and the DAC
// (attribute mode bit 3: blinking, background limited to 0-7; the blink phase
// shown is "on"). Planar modes: the four plane bits under the colour plane
// enable, then the attribute palette and the DAC. 8-bit modes: the DAC under
// the pel mask. 15/16/24-bit modes: the pixels themselves (24 bits in the
// mode's byte order).
#include "platform/machine/video.h"
#include "platform/machine/video_card.h"

namespace {

struct Rgb8 {
    uint8_t r, g, b;
};

Rgb8 DacColour(uint8_t index) {
    const uint8_t* e = Vga.dac[index & Vga.pelMask];
    return {DacComponent8(e[0]), DacComponent8(e[1]), DacComponent8(e[2])};
}

// Colour of a 4-bit attribute through the palette registers and colour select.
Rgb8 AttributeColour(uint8_t value) {
    uint8_t pal = Vga.attr[value & 0x0F];
    uint8_t select = Vga.attr[0x14];
    uint8_t index = (Vga.attr[0x10] & 0x80)
                        ? static_cast<uint8_t>((pal & 0x0F) | (select & 0x0F) << 4)
                        : static_cast<uint8_t>((pal & 0x3F) | (select & 0x0C) << 4);
    return DacColour(index);
}

void Put(ScreenImage& image, int x, int y, Rgb8 c) {
    uint8_t* p = image.rgb.data() + (static_cast<size_t>(y) * image.width + x) * 3;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

void CaptureText(ScreenImage& image) {
    Rgb8 colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = AttributeColour(static_cast<uint8_t>(i));
    bool blink = Vga.attr[0x10] & 0x08;
    const uint8_t* memory = VideoMemory();
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            uint32_t at = (Card.displayStart + (row * 80 + column) * 2) & (VideoMemorySize - 1);
            uint8_t ch = memory[at], a = memory[at + 1];
            Rgb8 fg = colours[a & 0x0F];
            Rgb8 bg = colours[blink ? (a >> 4 & 7) : a >> 4];
            for (int y = 0; y < 16; ++y) {
                uint8_t bits = TextFont8x16[ch * 16 + y];
                for (int x = 0; x < 8; ++x)
                    Put(image, column * 8 + x, row * 16 + y, (bits >> (7 - x) & 1) ? fg : bg);
            }
        }
    }
}

void CapturePlanar(ScreenImage& image) {
    Rgb8 colours[16];
    uint8_t enable = Vga.attr[0x12] & 0x0F;
    for (int i = 0; i < 16; ++i) colours[i] = AttributeColour(static_cast<uint8_t>(i & enable));
    const uint8_t* memory = VideoMemory();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; x += 8) {
            uint32_t at = (Card.displayStart + y * Card.pitch + x / 8) & (PlaneSize - 1);
            uint8_t planes[4];
            for (int p = 0; p < 4; ++p) planes[p] = memory[p * PlaneSize + at];
            for (int b = 0; b < 8 && x + b < image.width; ++b) {
                int shift = 7 - b;
                int value = (planes[0] >> shift & 1) | (planes[1] >> shift & 1) << 1 |
                            (planes[2] >> shift & 1) << 2 | (planes[3] >> shift & 1) << 3;
                Put(image, x + b, y, colours[value]);
            }
        }
    }
}

void CapturePacked(ScreenImage& image) {
    int bits = Card.mode->bits;
    if (bits == 15 && Card.hiColor16) bits = 16;
    int bytes = bits == 8 ? 1 : bits == 24 ? 3 : 2;
    Rgb8 palette[256];
    if (bits == 8)
        for (int i = 0; i < 256; ++i) palette[i] = DacColour(static_cast<uint8_t>(i));
    const uint8_t* memory = VideoMemory();
    for (int y = 0; y < image.height; ++y) {
        uint64_t start = Card.displayStart + static_cast<uint64_t>(y) * Card.pitch;
        if (start + static_cast<uint64_t>(image.width) * bytes > VideoMemorySize)
            break;  // rest stays black
        const uint8_t* p = memory + start;
        for (int x = 0; x < image.width; ++x, p += bytes) {
            Rgb8 c;
            if (bits == 8) {
                c = palette[p[0]];
            } else if (bits == 24) {
                c = Card.mode->blueFirst ? Rgb8{p[2], p[1], p[0]} : Rgb8{p[0], p[1], p[2]};
            } else {
                uint16_t w = static_cast<uint16_t>(p[0] | p[1] << 8);
                uint8_t r = bits == 15 ? (w >> 10 & 31) : (w >> 11 & 31);
                uint8_t g = bits == 15 ? (w >> 5 & 31) : (w >> 5 & 63);
                uint8_t b = w & 31;
                c = {static_cast<uint8_t>(r << 3 | r >> 2),
                     bits == 15 ? static_cast<uint8_t>(g << 3 | g >> 2)
                                : static_cast<uint8_t>(g << 2 | g >> 4),
                     static_cast<uint8_t>(b << 3 | b >> 2)};
            }
            Put(image, x, y, c);
        }
    }
}

}  // namespace

void CaptureScreen(ScreenImage& image) {
    bool text = Card.kind == FrameKind::Text;
    image.width = text ? 640 : Card.mode->width;
    image.height = text ? 400 : Card.mode->height;
    image.rgb.assign(static_cast<size_t>(image.width) * image.height * 3, 0);
    // a 4:3 monitor; 5:4 sizes (1280 × 1024) and 16:9 ones (1920 × 1080) have square pixels
    bool square = image.width * 4 == image.height * 5 || image.width * 9 == image.height * 16;
    image.pixelAspect = square ? 1.0 : 4.0 * image.height / (3.0 * image.width);
    if (text)
        CaptureText(image);
    else if (Card.kind == FrameKind::Planar)
        CapturePlanar(image);
    else
        CapturePacked(image);
}
