// font_table.h -- the glyph tables of the five built-in bitmap fonts.
//
// Every font holds the 256 characters of code page 437 in code order; glyph c
// starts at c × bytesPerGlyph, its rows run from the top. Glyph 0 is empty, so
// are the blanks 20h and FFh.
//
//     font  cell     row format                    leftmost pixel   table
//     10    6 × 8    1 byte                        bit 5 (5..0)      2048 bytes
//     0     8 × 8    1 byte                        bit 7             2048 bytes
//     8     8 × 14   1 byte                        bit 7             3584 bytes
//     9     8 × 16   1 byte (the text-mode font)   bit 7             4096 bytes
//     12    12 × 20  16-bit word, low byte first   bit 11 (11..0)   10240 bytes
//
// A pixel is set when (row & (leftBitMask >> k)) != 0 for column k:
//
//     const BuiltInFont& f = FontTable[FontIndex(9)];
//     uint16_t row = FontGlyphRow(f, 'A', 5);
//
// The tables are generated at build time by tools/fontgen from the X11 misc fonts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/machine/video.h"

// 6 × 8, one byte per row, bits 5..0.
extern const uint8_t FontGlyphs10[2048];
// 8 × 8, one byte per row.
extern const uint8_t FontGlyphs0[2048];
// 8 × 14, one byte per row.
extern const uint8_t FontGlyphs8[3584];
// 8 × 16, one byte per row: the text-mode font itself.
inline constexpr const uint8_t (&FontGlyphs9)[256 * 16] = TextFont8x16;
// 12 × 20, one little-endian 16-bit word per row, bits 11..0.
extern const uint8_t FontGlyphs12[10240];

// The metrics and glyph table of one built-in font.
struct BuiltInFont {
    uint16_t font;           // font number: 0, 8, 9, 10 or 12
    uint16_t charWidth;      // pixels per row
    uint16_t charHeight;     // rows per glyph
    uint16_t leftBitMask;    // the bit of a row that is the leftmost pixel
    uint16_t bytesPerRow;    // (charWidth + 7) div 8
    uint16_t bytesPerGlyph;  // charHeight × bytesPerRow
    const uint8_t* glyphs;   // 256 × bytesPerGlyph bytes
};

// The five fonts in the order 10, 0, 8, 9, 12.
inline constexpr BuiltInFont FontTable[5] = {
    {10, 6, 8, 0x20, 1, 8, FontGlyphs10},     {0, 8, 8, 0x80, 1, 8, FontGlyphs0},
    {8, 8, 14, 0x80, 1, 14, FontGlyphs8},     {9, 8, 16, 0x80, 1, 16, FontGlyphs9},
    {12, 12, 20, 0x800, 2, 40, FontGlyphs12},
};

// Index into FontTable of a font number; numbers other than 8, 9, 10 and 12 give font 0.
constexpr int FontIndex(uint16_t font) {
    switch (font) {
        case 10:
            return 0;
        case 8:
            return 2;
        case 9:
            return 3;
        case 12:
            return 4;
        default:
            return 1;
    }
}

// Row y (0 = top) of glyph code as a number, leftmost pixel in leftBitMask.
constexpr uint16_t FontGlyphRow(const BuiltInFont& f, uint8_t code, int y) {
    const uint8_t* row = f.glyphs + size_t(code) * f.bytesPerGlyph + size_t(y) * f.bytesPerRow;
    return f.bytesPerRow == 2 ? uint16_t(row[0] | row[1] << 8) : row[0];
}
