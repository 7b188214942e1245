// cell_font.h -- fixed-cell fonts of 256 code-page-437 glyphs built from PCF sources.
//
//     CellFontLayout layout{.width = 8, .height = 16, .baseline = 13, .direct = {...}};
//     CellFont font;
//     std::string error;
//     if (!BuildCellFont(layout, sources, font, error)) fail(error);
//
// Each code is mapped to Unicode (the PC glyphs for 1..31 and 127), then the
// glyph is drawn geometrically (box lines, blocks, shades, arrows, triangles),
// or taken from the first direct source that has it (placed on the baseline,
// centred, shifted into the cell and cropped; umlauts may be composed from the
// first source's base letters), or scaled from a scaled source.
// Codes 0, 32 and 255 stay empty; any other empty glyph is an error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pcf_reader.h"

// A source font of a cell font, with a horizontal adjustment of its placement.
struct CellSource {
    const PcfFont* font = nullptr;
    int shiftX = 0;  // added to the centred position
};

// A glyph whose rows are fixed (hexadecimal row values as stored in the table).
struct FixedGlyph {
    int code = 0;
    std::vector<uint16_t> rows;
};

// How one cell font is built.
struct CellFontLayout {
    std::string name;                // e.g. "font 9"
    int width = 8;                   // pixels per row
    int height = 16;                 // rows per glyph
    int baseline = 13;               // rows above the baseline
    int lineWidth = 1;               // stroke of box lines and arrows
    std::vector<CellSource> direct;  // placed unscaled, first match wins
    bool composeDiaeresis = false;   // ä ö ü Ä Ö Ü ë ÿ from the first source's base letters
    std::vector<CellSource> scaled;  // scaled into the cell when no direct source has the glyph
    std::vector<FixedGlyph> fixed;   // rows that replace whatever else was found
};

// 256 glyphs, one byte per pixel (0/1), glyph c at c × width × height.
struct CellFont {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    std::vector<std::string> origin;  // per code: where the glyph came from
    bool Ink(int code, int x, int y) const {
        return pixels[(size_t(code) * height + y) * width + x] != 0;
    }
};

// Unicode character shown for a code-page-437 byte (0 for byte 0).
char32_t CellCodePoint(int code);
// Builds the font; false with a message when a glyph that must be drawn stays empty.
bool BuildCellFont(const CellFontLayout& layout, CellFont& font, std::string& error);
// Row value of glyph code, row y, with the leftmost pixel in bit width − 1.
uint32_t CellRow(const CellFont& font, int code, int y);
