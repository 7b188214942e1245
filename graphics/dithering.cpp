// dithering.cpp -- the dither matrices and whole rows and pixels dithered to the mode's depth.
#include "graphics/dithering.h"

#include <cstring>

#include "graphics/colors.h"

// Turns RGB colours into pixel values of the current depth, up to 16 bits by ordered dithering: a
// threshold picked by screen position is added before the value is cut to fewer bits.
// DitheredPixel applies the per-depth rules to one pixel, while DitherRow at 8, 15 and 16 bits ORs
// three table entries, one per component. Tables fills those entries from the same rules, so both
// paths give equal values.
const uint8_t DitherMatrix32[16] = {1, 25, 7, 31, 17, 9, 23, 15, 5, 29, 3, 27, 21, 13, 19, 11};
// The range 8..248 keeps the extremes solid: 0 + 248 stays below 256 and 255 + 8 reaches it at
// every position. A level of 128 passes at the 8 positions holding 128 or more, half the pixels.
const uint8_t DitherMatrix256[16] = {8,  200, 56, 248, 136, 72,  184, 120,
                                     40, 232, 24, 216, 168, 104, 152, 88};
const uint8_t DitherMatrix8[16] = {0, 6, 1, 7, 4, 2, 5, 3, 1, 7, 0, 6, 5, 3, 4, 2};

namespace {

// Per-position tables for whole rows: the bits one component contributes
// to the 3-3-2 index and to the 5-5-5 / 5-6-5 words, for each matrix position.
struct DitherTables {
    uint8_t index332[3][16][256];
    uint16_t word15[3][16][256];
    uint16_t word16[3][16][256];
};

// Built on the first call for all three formats; no entry depends on PhysicalBits, so a mode
// change needs no rebuild.
const DitherTables& Tables() {
    static const DitherTables tables = [] {
        DitherTables t{};
        for (int k = 0; k < 16; ++k)
            for (int v = 0; v < 256; ++v) {
                const uint8_t c = static_cast<uint8_t>(v);
                const Rgb red{c, 0, 0}, green{0, c, 0}, blue{0, 0, c};
                t.index332[0][k][v] = Red332(k, c);
                t.index332[1][k][v] = Green332(k, c);
                t.index332[2][k][v] = Blue332(k, c);
                t.word15[0][k][v] = Dither15(k, red) & 0x7C00;
                t.word15[1][k][v] = Dither15(k, green) & 0x03E0;
                t.word15[2][k][v] = Dither15(k, blue) & 0x001F;
                // The masks matter here: a zero green still dithers to 7 / 4 = 1 where the matrix
                // holds 7, and that stray 0x0020 in the red and blue entries would corrupt the
                // ORed green.
                t.word16[0][k][v] = Dither16(k, red) & 0xF800;
                t.word16[1][k][v] = Dither16(k, green) & 0x07E0;
                t.word16[2][k][v] = Dither16(k, blue) & 0x001F;
            }
        return t;
    }();
    return tables;
}

}  // namespace

void DitherRow(const uint8_t* rgb, uint32_t count, int16_t x, int16_t y, uint8_t* out) {
    switch (PhysicalBits) {
        case 8: {
            const auto& t = Tables().index332;
            // Masking with 3 keeps negative coordinates in 0..3 too, where % could give a negative
            // index.
            const int row = (y & 3) * 4;
            uint32_t i = 0;
            // Four pixels a round, each at its own matrix column.
            const int k0 = row + (x & 3), k1 = row + ((x + 1) & 3), k2 = row + ((x + 2) & 3),
                      k3 = row + ((x + 3) & 3);
            for (; i + 4 <= count; i += 4, rgb += 12) {
                // For (255, 128, 0), k = 0 gives 0xE0 | 0x0C | 0 = 0xEC, and k = 1 lifts green one
                // level to give 0xF0.
                out[i] = t[0][k0][rgb[0]] | t[1][k0][rgb[1]] | t[2][k0][rgb[2]];
                out[i + 1] = t[0][k1][rgb[3]] | t[1][k1][rgb[4]] | t[2][k1][rgb[5]];
                out[i + 2] = t[0][k2][rgb[6]] | t[1][k2][rgb[7]] | t[2][k2][rgb[8]];
                out[i + 3] = t[0][k3][rgb[9]] | t[1][k3][rgb[10]] | t[2][k3][rgb[11]];
            }
            for (; i < count; ++i, rgb += 3) {
                const int k = row + ((x + i) & 3);
                out[i] = t[0][k][rgb[0]] | t[1][k][rgb[1]] | t[2][k][rgb[2]];
            }
            break;
        }
        case 15:
        case 16: {
            const auto& t = PhysicalBits == 15 ? Tables().word15 : Tables().word16;
            const int row = (y & 3) * 4;
            for (uint32_t i = 0; i < count; ++i, rgb += 3) {
                const int k = row + ((x + i) & 3);
                const uint16_t w = t[0][k][rgb[0]] | t[1][k][rgb[1]] | t[2][k][rgb[2]];
                // Storing bytes singly fixes the low-byte-first order and lets out have any
                // alignment.
                out[2 * i] = w & 0xFF;
                out[2 * i + 1] = w >> 8;
            }
            break;
        }
        case 24:
            CopyRgb24(out, rgb, count, CurrentMode.blueFirst);
            break;
        default:  // 1 and 4 bits: one index per byte
            // Dither1 thresholds one luminance mixed from all three components, which ORed
            // per-component entries cannot express.
            for (uint32_t i = 0; i < count; ++i, rgb += 3)
                out[i] = static_cast<uint8_t>(
                    DitheredPixel(static_cast<int16_t>(x + i), y, {rgb[0], rgb[1], rgb[2]}));
            break;
    }
}

uint32_t DitheredPixel(int16_t x, int16_t y, Rgb c) {
    const int k = MatrixIndex(x, y);
    switch (PhysicalBits) {
        case 1:
            return Dither1(k, c);
        case 4:
            return Dither4(k, c);
        case 8:
            return Dither8(k, c);
        case 15:
            return Dither15(k, c);
        case 16:
            return Dither16(k, c);
        default:
            return Pack24(c);
    }
}
