// contact_sheet.cpp -- renders a cell font's glyph grid and samples into a PNG (libpng).
#include "contact_sheet.h"

#include <png.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/dos/cp437.h"

namespace {

// Paints a font in memory on a white 8-bit grey canvas, then saves it as a PNG. Drawing code works
// in unscaled font pixels, and only the canvas enlarges them, so positions stay simple cell
// arithmetic. The sheet is sized first from the font's cell and the longest sample, then filled
// with rules, glyphs and sample lines, and written to disk as the last step.
constexpr int Scale = 3;
constexpr int Rule = 1;  // grey rule between grid cells, in font pixels

// w and h count output pixels, already multiplied by Scale, while Put takes font pixels; mixing
// the two would draw outside the intended cell.
struct Canvas {
    int w, h;
    std::vector<uint8_t> gray;
    void Put(int x, int y, uint8_t v) {
        for (int dy = 0; dy < Scale; ++dy)
            for (int dx = 0; dx < Scale; ++dx) {
                const int px = x * Scale + dx, py = y * Scale + dy;
                if (px < w && py < h) gray[size_t(py) * w + px] = v;
            }
    }
};

void DrawGlyph(Canvas& c, const CellFont& f, int code, int x0, int y0) {
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (f.Ink(code, x, y)) c.Put(x0 + x, y0 + y, 0);
}

bool SavePng(const std::string& path, const Canvas& c) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, which then returns nonzero, so ok
    // becomes false and control falls through to the cleanup below.
    bool ok = png && info && !setjmp(png_jmpbuf(png));
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, c.w, c.h, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < c.h; ++y) png_write_row(png, c.gray.data() + size_t(y) * c.w);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // fclose comes first in the expression so the file is closed even after a failed write; its
    // result also catches buffered data that could not be stored.
    return std::fclose(file) == 0 && ok;
}

}  // namespace

bool WriteContactSheet(const std::string& path, const CellFont& font) {
    static constexpr std::string_view samples[] = {
        "The quick brown fox jumps over the lazy dog. 0123456789"_cp437,
        "ÄÖÜ äöü ß √2 20° ±3 x² a·b αΓπΣσµτΦΘΩδ∞φε∩≡≥≤⌠⌡÷≈"_cp437,
        "╔══╦══╗ ┌──┬──┐ ╒═╤═╕ ╓─╥─╖ ░░▒▒▓▓██"_cp437,
        "║  ║  ║ │  │  │ │ │ │ ║ ║ ║ ▄▄▀▀▌▐▌▐"_cp437,
        "╠══╬══╣ ├──┼──┤ ╞═╪═╡ ╟─╫─╢ ►◄↑↓→←▲▼"_cp437,
        "║  ║  ║ │  │  │ │ │ │ ║ ║ ║ ↕↔↨∟▬■☺☻"_cp437,
        "╚══╩══╝ └──┴──┘ ╘═╧═╛ ╙─╨─╜ ♥♦♣♠•◘○◙"_cp437,
    };
    const int gridW = 16 * (font.width + Rule) + Rule, gridH = 16 * (font.height + Rule) + Rule;
    int longest = 0;
    for (auto s : samples) longest = std::max<int>(longest, int(s.size()));
    // With 8 × 16 cells the grid is 16 × 9 + 1 = 145 wide, but the 55-character first sample needs
    // 55 × 8 + 2 = 442, so the samples set the width.
    const int cols = std::max(gridW, longest * font.width + 2);
    const int rows = gridH + 2 + int(std::size(samples)) * font.height + 2;
    Canvas c{cols * Scale, rows * Scale,
             std::vector<uint8_t>(size_t(cols) * Scale * rows * Scale, 255)};
    for (int y = 0; y < gridH; ++y)
        for (int x = 0; x < gridW; ++x)
            if (x % (font.width + Rule) == 0 || y % (font.height + Rule) == 0) c.Put(x, y, 170);
    // In an 8 × 16 font code 65 is column 1, row 4, so its glyph starts at x = 1 + 9 = 10, y = 1 +
    // 4 × 17 = 69, just past the rules.
    for (int code = 0; code < 256; ++code)
        DrawGlyph(c, font, code, Rule + (code % 16) * (font.width + Rule),
                  Rule + (code / 16) * (font.height + Rule));
    int y = gridH + 2;
    for (auto s : samples) {
        // The cast keeps codes above 127 positive where char is signed; a negative code would
        // index before the pixel array.
        for (size_t i = 0; i < s.size(); ++i)
            DrawGlyph(c, font, static_cast<uint8_t>(s[i]), 1 + int(i) * font.width, y);
        y += font.height;
    }
    return SavePng(path, c);
}
