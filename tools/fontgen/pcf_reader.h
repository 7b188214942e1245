// pcf_reader.h -- reads X11 bitmap fonts in the PCF format (optionally gzip-compressed).
//
//     PcfFont font;
//     std::string error;
//     if (!ReadPcfFile("/usr/share/fonts/X11/misc/8x16.pcf.gz", font, error)) fail(error);
//     const PcfGlyph* a = FindPcfGlyph(font, U'A');
//
// Glyphs are unpacked to one byte per pixel (0 or 1), rows from the top, with
// the metrics of the source: `left` is the x of column 0 relative to the origin,
// `ascent` the rows above the baseline. Codes are Unicode when the font's
// registry is ISO10646; ISO8859-1 and ISO646 fonts are Unicode below 256 too.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One glyph, unpacked.
struct PcfGlyph {
    int width = 0;              // columns of the bitmap (right bearing − left bearing)
    int height = 0;             // rows of the bitmap (ascent + descent)
    int left = 0;               // left side bearing: x of column 0 from the origin
    int ascent = 0;             // rows above the baseline
    int advance = 0;            // character width
    std::vector<uint8_t> bits;  // width × height, 1 = ink
    bool Ink(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && bits[y * width + x] != 0;
    }
};

// A font: glyphs by code, its nominal ascent/descent and its name properties.
struct PcfFont {
    std::string file;                     // where it was read from
    int ascent = 0;                       // FONT_ASCENT
    int descent = 0;                      // FONT_DESCENT
    std::string registry;                 // CHARSET_REGISTRY, e.g. "ISO10646"
    std::string encoding;                 // CHARSET_ENCODING, e.g. "1"
    std::map<char32_t, PcfGlyph> glyphs;  // by code (Unicode for the registries above)
};

// Reads a .pcf or .pcf.gz file; false with a message in error when it cannot.
bool ReadPcfFile(const std::string& path, PcfFont& font, std::string& error);
// Parses PCF data already in memory (decompressed).
bool ParsePcf(const std::vector<uint8_t>& data, PcfFont& font, std::string& error);
// The glyph of a code point, or nullptr when the font has none.
const PcfGlyph* FindPcfGlyph(const PcfFont& font, char32_t code);
