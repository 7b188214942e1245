// cell_font.cpp -- mapping, placement, scaling and the drawn glyphs of a cell font.
#include "cell_font.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/dos/cp437.h"

namespace {

// One glyph being built: width × height pixels.
struct Cell {
    int w, h;
    std::vector<uint8_t> px;
    Cell(int width, int height) : w(width), h(height), px(size_t(width) * height, 0) {}
    void Set(int x, int y, bool on = true) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = on;
    }
    bool Get(int x, int y) const {
        return x >= 0 && y >= 0 && x < w && y < h && px[size_t(y) * w + x];
    }
    // fills [x0, x1) × [y0, y1)
    void Fill(int x0, int x1, int y0, int y1, bool on = true) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Set(x, y, on);
    }
    bool Empty() const { return std::find(px.begin(), px.end(), 1) == px.end(); }
};

// ---- box drawing ----------------------------------------------------------

// Arms of a box-drawing character: 0 none, 1 single, 2 double.
struct Arms {
    int up, down, left, right;
};

bool BoxArms(char32_t u, Arms& a) {
    struct Entry {
        char32_t code;
        Arms arms;
    };
    static const Entry table[] = {
        {0x2500, {0, 0, 1, 1}}, {0x2502, {1, 1, 0, 0}}, {0x250C, {0, 1, 0, 1}},
        {0x2510, {0, 1, 1, 0}}, {0x2514, {1, 0, 0, 1}}, {0x2518, {1, 0, 1, 0}},
        {0x251C, {1, 1, 0, 1}}, {0x2524, {1, 1, 1, 0}}, {0x252C, {0, 1, 1, 1}},
        {0x2534, {1, 0, 1, 1}}, {0x253C, {1, 1, 1, 1}}, {0x2550, {0, 0, 2, 2}},
        {0x2551, {2, 2, 0, 0}}, {0x2552, {0, 1, 0, 2}}, {0x2553, {0, 2, 0, 1}},
        {0x2554, {0, 2, 0, 2}}, {0x2555, {0, 1, 2, 0}}, {0x2556, {0, 2, 1, 0}},
        {0x2557, {0, 2, 2, 0}}, {0x2558, {1, 0, 0, 2}}, {0x2559, {2, 0, 0, 1}},
        {0x255A, {2, 0, 0, 2}}, {0x255B, {1, 0, 2, 0}}, {0x255C, {2, 0, 1, 0}},
        {0x255D, {2, 0, 2, 0}}, {0x255E, {1, 1, 0, 2}}, {0x255F, {2, 2, 0, 1}},
        {0x2560, {2, 2, 0, 2}}, {0x2561, {1, 1, 2, 0}}, {0x2562, {2, 2, 1, 0}},
        {0x2563, {2, 2, 2, 0}}, {0x2564, {0, 1, 2, 2}}, {0x2565, {0, 2, 1, 1}},
        {0x2566, {0, 2, 2, 2}}, {0x2567, {1, 0, 2, 2}}, {0x2568, {2, 0, 1, 1}},
        {0x2569, {2, 0, 2, 2}}, {0x256A, {1, 1, 2, 2}}, {0x256B, {2, 2, 1, 1}},
        {0x256C, {2, 2, 2, 2}},
    };
    for (const auto& e : table)
        if (e.code == u) {
            a = e.arms;
            return true;
        }
    return false;
}

// Lines sit at the cell centre and run to the cell edges, so neighbours join.
// A single line covers [s, s + t) on its axis; a double line [s − t, s) and [s + t, s + 2t).
void DrawBox(Cell& c, const Arms& a, int t) {
    const int sx = (c.w - t) / 2, sy = (c.h - t) / 2;
    const bool anyDouble = a.up == 2 || a.down == 2 || a.left == 2 || a.right == 2;
    const bool anySingle = a.up == 1 || a.down == 1 || a.left == 1 || a.right == 1;
    if (!anyDouble) {
        if (a.up) c.Fill(sx, sx + t, 0, sy + t);
        if (a.down) c.Fill(sx, sx + t, sy, c.h);
        if (a.left) c.Fill(0, sx + t, sy, sy + t);
        if (a.right) c.Fill(sx, c.w, sy, sy + t);
        return;
    }
    if (!anySingle) {
        // all double: paint a band three strokes wide per arm, then cut its middle stroke out
        if (a.up) c.Fill(sx - t, sx + 2 * t, 0, sy + 2 * t);
        if (a.down) c.Fill(sx - t, sx + 2 * t, sy - t, c.h);
        if (a.left) c.Fill(0, sx + 2 * t, sy - t, sy + 2 * t);
        if (a.right) c.Fill(sx - t, c.w, sy - t, sy + 2 * t);
        if (a.up) c.Fill(sx, sx + t, 0, sy + t, false);
        if (a.down) c.Fill(sx, sx + t, sy, c.h, false);
        if (a.left) c.Fill(0, sx + t, sy, sy + t, false);
        if (a.right) c.Fill(sx, c.w, sy, sy + t, false);
        return;
    }
    // one axis double, the other single
    if (a.up == 2 || a.down == 2) {
        const bool through = a.up && a.down;
        if (a.up) {
            c.Fill(sx - t, sx, 0, sy + t);
            c.Fill(sx + t, sx + 2 * t, 0, sy + t);
        }
        if (a.down) {
            c.Fill(sx - t, sx, sy, c.h);
            c.Fill(sx + t, sx + 2 * t, sy, c.h);
        }
        if (a.left && a.right)
            c.Fill(0, c.w, sy, sy + t);
        else if (a.left)
            c.Fill(0, through ? sx : sx + 2 * t, sy, sy + t);
        else if (a.right)
            c.Fill(through ? sx + t : sx - t, c.w, sy, sy + t);
    } else {
        const bool through = a.left && a.right;
        if (a.left) {
            c.Fill(0, sx + t, sy - t, sy);
            c.Fill(0, sx + t, sy + t, sy + 2 * t);
        }
        if (a.right) {
            c.Fill(sx, c.w, sy - t, sy);
            c.Fill(sx, c.w, sy + t, sy + 2 * t);
        }
        if (a.up && a.down)
            c.Fill(sx, sx + t, 0, c.h);
        else if (a.up)
            c.Fill(sx, sx + t, 0, through ? sy : sy + 2 * t);
        else if (a.down)
            c.Fill(sx, sx + t, through ? sy + t : sy - t, c.h);
    }
}

// ---- blocks, shades, arrows, triangles -------------------------------------

// Filled triangle pointing in direction (dx, dy) with its tip at (tx, ty) and the given length.
void Triangle(Cell& c, int tx, int ty, int dx, int dy, int length) {
    for (int k = 0; k < length; ++k)
        for (int j = -k; j <= k; ++j) {
            if (dx)
                c.Set(tx - dx * k, ty + j);
            else
                c.Set(tx + j, ty - dy * k);
        }
}

// Arrows: a shaft of stroke t along the axis, filled triangular heads at the flagged ends.
// The heads stay short enough that the head's base lies past the cell's middle.
void HorizontalArrow(Cell& c, int t, bool leftHead, bool rightHead) {
    const int sy = (c.h - t) / 2;
    const int margin = c.w >= 8 ? 1 : 0;
    const int x0 = margin, x1 = c.w - 1 - margin;
    int head = std::max(2, std::min(x1 + 1 - c.w / 2, sy + 1));
    if (leftHead && rightHead) head = std::max(2, std::min(head, (x1 - x0 + 1) / 3));
    c.Fill(x0, x1 + 1, sy, sy + t);
    for (int k = 0; k < head; ++k) {
        if (rightHead) c.Fill(x1 - k, x1 - k + 1, sy - k, sy + t + k);
        if (leftHead) c.Fill(x0 + k, x0 + k + 1, sy - k, sy + t + k);
    }
}

void VerticalArrow(Cell& c, int t, bool upHead, bool downHead, int y0, int y1) {
    const int sx = (c.w - t) / 2;
    int head = std::max(2, std::min(sx + 2 - t, (y1 - y0 + 1) / 2));
    if (upHead && downHead) head = std::max(2, std::min(head, (y1 - y0 + 1) / 3));
    c.Fill(sx, sx + t, y0, y1 + 1);
    for (int k = 0; k < head; ++k) {
        if (upHead) c.Fill(sx - k, sx + t + k, y0 + k, y0 + k + 1);
        if (downHead) c.Fill(sx - k, sx + t + k, y1 - k, y1 - k + 1);
    }
}

// Vertical extent of arrows and triangles: the cell without a thin margin.
void ArrowSpan(const Cell& c, int& y0, int& y1) {
    const int margin = c.h >= 14 ? c.h / 8 : (c.h >= 8 ? 1 : 0);
    y0 = margin;
    y1 = c.h - 1 - margin;
}

bool DrawShape(Cell& c, char32_t u, int t) {
    Arms arms;
    if (BoxArms(u, arms)) {
        DrawBox(c, arms, t);
        return true;
    }
    int y0, y1;
    ArrowSpan(c, y0, y1);
    const int cy = (c.h - 1) / 2;
    const int spare = c.w >= 8 ? 1 : 0;  // blank right column of the wider cells
    switch (u) {
        case 0x2588:
            c.Fill(0, c.w, 0, c.h);
            return true;  // █
        case 0x2584:
            c.Fill(0, c.w, c.h / 2, c.h);
            return true;  // ▄
        case 0x2580:
            c.Fill(0, c.w, 0, c.h / 2);
            return true;  // ▀
        case 0x258C:
            c.Fill(0, c.w / 2, 0, c.h);
            return true;  // ▌
        case 0x2590:
            c.Fill(c.w / 2, c.w, 0, c.h);
            return true;  // ▐
        case 0x2591:
        case 0x2592:
        case 0x2593:  // ░ ▒ ▓ (tile across cells)
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    const bool light = x % 2 == 0 && y % 2 == 0;
                    const bool medium = (x + y) % 2 == 0;
                    const bool dark = !(x % 2 == 1 && y % 2 == 1);
                    c.Set(x, y, u == 0x2591 ? light : u == 0x2592 ? medium : dark);
                }
            return true;
        case 0x25A0: {  // ■
            const int side = std::max(2, c.w / 2);
            const int x0 = (c.w - side) / 2, tall = std::max(2, std::min(c.h / 2, side + side / 4));
            const int ya = (c.h - tall) / 2;
            c.Fill(x0, x0 + side, ya, ya + tall);
            return true;
        }
        case 0x25AC: {  // ▬
            const int hgt = std::max(2, c.h / 4);
            c.Fill(0, c.w - spare, y1 - hgt + 1 - c.h / 16, y1 + 1 - c.h / 16);
            return true;
        }
        case 0x25BA:
        case 0x25C4: {  // ► ◄
            const int len = std::min(c.w - spare, (y1 - y0) / 2 + 1);
            const int x0 = (c.w - spare - len) / 2;
            if (u == 0x25BA)
                Triangle(c, x0 + len - 1, cy, 1, 0, len);
            else
                Triangle(c, x0, cy, -1, 0, len);
            return true;
        }
        case 0x25B2:
        case 0x25BC: {  // ▲ ▼
            const int cx = (c.w - 1) / 2;
            const int len = std::min(cx + 1, (y1 - y0) / 2 + 1);
            const int ya = cy - len / 2;
            if (u == 0x25B2)
                Triangle(c, cx, ya, 0, -1, len);
            else
                Triangle(c, cx, ya + len - 1, 0, 1, len);
            return true;
        }
        case 0x2192:
            HorizontalArrow(c, t, false, true);
            return true;  // →
        case 0x2190:
            HorizontalArrow(c, t, true, false);
            return true;  // ←
        case 0x2194:
            HorizontalArrow(c, t, true, true);
            return true;  // ↔
        case 0x2191:
            VerticalArrow(c, t, true, false, y0, y1);
            return true;  // ↑
        case 0x2193:
            VerticalArrow(c, t, false, true, y0, y1);
            return true;  // ↓
        case 0x2195:
            VerticalArrow(c, t, true, true, y0, y1);
            return true;  // ↕
        case 0x21A8:      // ↨: ↕ on a base line
            VerticalArrow(c, t, true, true, y0, y1 - t - 1);
            c.Fill(1, c.w - 1, y1 - t + 1, y1 + 1);
            return true;
        case 0x221F:  // ∟
            c.Fill(1, 1 + t, cy, y1 + 1 - c.h / 8);
            c.Fill(1, c.w - 1, y1 + 1 - c.h / 8 - t, y1 + 1 - c.h / 8);
            return true;
        default:
            return false;
    }
}

// ---- source glyphs ----------------------------------------------------------

// Ink bounding box of a glyph in its own bitmap; false when it has no ink.
bool InkBox(const PcfGlyph& g, int& x0, int& y0, int& x1, int& y1) {
    x0 = g.width;
    y0 = g.height;
    x1 = -1;
    y1 = -1;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.Ink(x, y)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    return x1 >= 0;
}

// Places a glyph unscaled: on the baseline, the advance centred; shifted into the cell, then
// cropped.
bool PlaceGlyph(Cell& c, const PcfGlyph& g, int baseline, int shiftX) {
    int ix0, iy0, ix1, iy1;
    if (!InkBox(g, ix0, iy0, ix1, iy1)) return false;
    int ox = (c.w - g.advance) / 2 + shiftX + g.left;  // cell x of bitmap column 0
    int oy = baseline - g.ascent;                      // cell y of bitmap row 0
    if (ox + ix1 >= c.w) ox = c.w - 1 - ix1;
    if (ox + ix0 < 0) ox = -ix0;
    if (oy + iy1 >= c.h) oy = c.h - 1 - iy1;
    if (oy + iy0 < 0) oy = -iy0;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.Ink(x, y)) c.Set(ox + x, oy + y);
    return true;
}

// Base letter of a letter with diaeresis, or 0.
char32_t DiaeresisBase(char32_t u) {
    switch (u) {
        case 0x00E4:
            return U'a';
        case 0x00F6:
            return U'o';
        case 0x00FC:
            return U'u';
        case 0x00EB:
            return U'e';
        case 0x00FF:
            return U'y';
        case 0x00C4:
            return U'A';
        case 0x00D6:
            return U'O';
        case 0x00DC:
            return U'U';
        default:
            return 0;
    }
}

// Rows 0 .. r − 1 move down by one over row r; row 0 becomes empty.
void RemoveRow(Cell& c, int r) {
    for (int y = r; y > 0; --y)
        for (int x = 0; x < c.w; ++x) c.Set(x, y, c.Get(x, y - 1));
    for (int x = 0; x < c.w; ++x) c.Set(x, 0, false);
}

bool SameRow(const Cell& c, int a, int b) {
    for (int x = 0; x < c.w; ++x)
        if (c.Get(x, a) != c.Get(x, b)) return false;
    return true;
}

// A letter with diaeresis from the cell of its base letter: two dots above it, with a
// blank row between where there is room; a letter reaching the top row gives up one of
// its repeated rows (the one nearest its middle) to make room.
bool ComposeDiaeresis(Cell& c, const Cell& base) {
    if (base.Empty()) return false;
    c = base;
    int x0 = c.w, x1 = -1, y0 = c.h, y1 = -1;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (c.Get(x, y)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (y0 == 0) {
        int best = (y0 + y1 + 1) / 2;
        for (int r = y0 + 1, dist = c.h; r <= y1; ++r)
            if (SameRow(c, r, r - 1) && std::abs(2 * r - (y0 + y1)) < dist) {
                dist = std::abs(2 * r - (y0 + y1));
                best = r;
            }
        RemoveRow(c, best);
        y0 = 1;
    }
    const int dotRow = y0 >= 2 ? y0 - 2 : 0;
    const int inset = x1 - x0 >= 3 ? 1 : 0;
    c.Set(x0 + inset, dotRow);
    c.Set(x1 - inset, dotRow);
    return true;
}

// Nominal ascent and descent of a source font (from its ASCII letters when not given).
void SourceMetrics(const PcfFont& f, int& ascent, int& descent) {
    ascent = f.ascent;
    descent = f.descent;
    if (ascent > 0) return;
    for (char32_t u = 32; u < 127; ++u)
        if (const PcfGlyph* g = FindPcfGlyph(f, u)) {
            ascent = std::max(ascent, g->ascent);
            descent = std::max(descent, g->height - g->ascent);
        }
}

// Scales a glyph's whole source cell onto the target cell by area coverage, baselines matched.
bool ScaleGlyph(Cell& c, const PcfGlyph& g, const PcfFont& f, int baseline) {
    int ascent, descent;
    SourceMetrics(f, ascent, descent);
    const int srcH = std::max(1, ascent + descent), srcW = std::max(1, g.advance);
    const double sx = double(srcW) / c.w, sy = double(srcH) / c.h;
    std::vector<double> cover(c.px.size(), 0.0);
    double best = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // source rectangle of this target pixel, in glyph-bitmap coordinates
            const double fx0 = x * sx - g.left, fx1 = fx0 + sx;
            const double fy0 = g.ascent - (baseline - y) * sy, fy1 = fy0 + sy;
            double ink = 0;
            for (int by = int(fy0 - 1); by <= int(fy1 + 1); ++by)
                for (int bx = int(fx0 - 1); bx <= int(fx1 + 1); ++bx) {
                    if (!g.Ink(bx, by)) continue;
                    const double ox = std::min<double>(bx + 1, fx1) - std::max<double>(bx, fx0);
                    const double oy = std::min<double>(by + 1, fy1) - std::max<double>(by, fy0);
                    if (ox > 0 && oy > 0) ink += ox * oy;
                }
            cover[size_t(y) * c.w + x] = ink / (sx * sy);
            best = std::max(best, cover[size_t(y) * c.w + x]);
        }
    if (best <= 0) return false;
    const double threshold = std::min(0.4, best * 0.99);
    for (size_t i = 0; i < cover.size(); ++i) c.px[i] = cover[i] >= threshold;
    return true;
}

// The cell of a glyph already built.
Cell BuiltCell(const CellFont& font, int code) {
    Cell c(font.width, font.height);
    const auto from = font.pixels.begin() + ptrdiff_t(code) * ptrdiff_t(c.px.size());
    std::copy(from, from + ptrdiff_t(c.px.size()), c.px.begin());
    return c;
}

}  // namespace

char32_t CellCodePoint(int code) {
    if (code <= 0 || code > 255) return 0;
    if (code < 32) return cp437_detail::LowGlyphs[code];
    if (code < 127) return static_cast<char32_t>(code);
    if (code == 127) return 0x2302;
    return cp437_detail::HighHalf[code - 128];
}

bool BuildCellFont(const CellFontLayout& layout, CellFont& font, std::string& error) {
    font.width = layout.width;
    font.height = layout.height;
    font.pixels.assign(size_t(256) * layout.width * layout.height, 0);
    font.origin.assign(256, "empty");
    for (int code = 1; code < 255; ++code) {
        if (code == 32) continue;
        const char32_t u = CellCodePoint(code);
        Cell c(layout.width, layout.height);
        std::string origin;
        if (DrawShape(c, u, layout.lineWidth)) origin = "drawn";
        for (const auto& s : layout.direct) {
            if (!origin.empty()) break;
            if (const PcfGlyph* g = FindPcfGlyph(*s.font, u);
                g && PlaceGlyph(c, *g, layout.baseline, s.shiftX))
                origin = s.font->file;
            // umlauts in the style of the first source, when it has only the base letters
            const char32_t b = DiaeresisBase(u);
            if (origin.empty() && layout.composeDiaeresis && &s == &layout.direct.front() && b &&
                ComposeDiaeresis(c, BuiltCell(font, int(b))))
                origin = "composed";
        }
        for (const auto& s : layout.scaled) {
            if (!origin.empty()) break;
            if (const PcfGlyph* g = FindPcfGlyph(*s.font, u);
                g && ScaleGlyph(c, *g, *s.font, layout.baseline))
                origin = s.font->file + " (scaled)";
        }
        for (const auto& f : layout.fixed) {
            if (f.code != code) continue;
            c = Cell(layout.width, layout.height);
            for (int y = 0; y < layout.height && y < int(f.rows.size()); ++y)
                for (int x = 0; x < layout.width; ++x)
                    c.Set(x, y, (f.rows[y] >> (layout.width - 1 - x)) & 1);
            origin = "fixed";
        }
        if (c.Empty()) {
            char text[96];
            std::snprintf(text, sizeof text, "%s: no glyph for %02Xh (U+%04X)", layout.name.c_str(),
                          code, static_cast<unsigned>(u));
            error = text;
            return false;
        }
        std::copy(c.px.begin(), c.px.end(), font.pixels.begin() + size_t(code) * c.px.size());
        font.origin[code] = origin;
    }
    return true;
}

uint32_t CellRow(const CellFont& font, int code, int y) {
    uint32_t row = 0;
    for (int x = 0; x < font.width; ++x) row = row << 1 | (font.Ink(code, x, y) ? 1u : 0u);
    return row;
}
