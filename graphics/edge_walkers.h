// edge_walkers.h -- the polygon fill's edge walkers (internal to polygon_fill.cpp).
//
// A walker steps its edge as LineTo would, from the upper end down: a step
// moves x when err < dx (err += dy), then y when err >= dx (err -= dx). Once
// a line has been left, err < dy and the next line takes k = q + (err < r)
// steps, q = dx div dy, r = dx mod dy (steep: q = 0, r = dx): in one go.
#pragma once

#include <algorithm>
#include <cstdint>

namespace {

// Where a walker's current line starts, the error there and the line's steps.
struct WalkerState {
    int32_t x, err, k;
};

struct EdgeWalker {
    int32_t yTop;   // the upper end's row (the first given end on a tie)
    int32_t lastY;  // last line it is active on: yBottom - 1; yBottom on maxY; yTop if horizontal
    WalkerState at;
    int32_t xEnd, dx, dy;
    int32_t back;  // all bits when x steps left (xStep = -1), else 0
    int32_t q, r;  // steps a line: q + (err < r)
};

// The walker of edge (x0, y0)-(x1, y1), y0 <= y1, maxY the last scan line. Branch-free:
// small polygons' edges go every way (5 % on BM_FillPolygon_Vesa640x480x24_TinyTriangles).
[[gnu::always_inline]] inline void StartEdge(EdgeWalker& e, int32_t x0, int32_t y0, int32_t x1,
                                             int32_t y1, int32_t maxY) {
    e.yTop = y0;
    e.lastY = y0 == y1 ? y0 : y1 == maxY ? y1 : y1 - 1;
    e.at.x = x0, e.xEnd = x1;
    e.back = -int32_t(x1 < x0);  // the edge's xStep is +1 when x0 < x1, else -1
    e.dx = ((x1 - x0) ^ e.back) - e.back;
    e.dy = y1 - y0;
    e.at.err = std::max(e.dx, e.dy) >> 1;
    const bool flat = e.dy > 0 && e.dy <= e.dx;
    const int32_t divisor = std::max(e.dy, 1), q = e.dx / divisor, r = e.dx % divisor;
    e.q = flat ? q : 0;
    e.r = flat ? r : e.dx;
    // the first line's steps, ceil((dx - err) / dy) (steep: 1 when err < dx,
    // else 0); a horizontal edge never leaves its line: its steps end at xEnd
    const int32_t first = (e.dx - e.at.err + divisor - 1) / divisor;
    e.at.k = e.dy == 0 ? e.dx + 1 : first;
}

// The smaller and the larger x of a walker on a line.
struct Crossing {
    int32_t lo, hi;
};

// The walker's x on its current line -- the first to the one before the step
// that leaves it -- and the walker moved on to the next.
[[gnu::always_inline]] inline Crossing WalkLine(const EdgeWalker& e, WalkerState& s) {
    const int32_t first = s.x, k = s.k;
    const int32_t shown = std::max(k - 1, 0);  // steps that stay on the line
    s.x = first + ((k ^ e.back) - e.back);     // k steps of xStep
    s.err += k * e.dy - e.dx;
    s.k = e.q + (s.err < e.r);
    return {first - (shown & e.back), first + (shown & ~e.back)};
}

// The same on the bottom row, the last scan line, where the steps end at xEnd
// (a walker already there, dx div 2 < dy, has q = 1 and r = dx - dy <= err:
// its one step leaves the row, as LineTo's loop would).
inline Crossing WalkBottomLine(EdgeWalker& e) {
    const Crossing c = WalkLine(e, e.at);
    return e.back ? Crossing{std::max(c.lo, e.xEnd), c.hi} : Crossing{c.lo, std::min(c.hi, e.xEnd)};
}

// A walker past a flat edge's first line (Steady: q + (err < r) steps) stepped with masks;
// a steep line holds its first x, a flat one runs to the next line's first.
inline bool Steady(const EdgeWalker& e) {
    return e.at.k == e.q + (e.at.err < e.r);
}
template <bool Steep>
struct LineStepper {
    int32_t x, err, r, dy, xStep, stepX, stepErr;
    [[gnu::always_inline]] Crossing Step() {
        const int32_t more = -int32_t(err < r);  // all bits when the line takes q + 1 steps
        const int32_t first = x;
        x += stepX + (xStep & more);
        err += stepErr + (dy & more);
        if (Steep) return {first, first};
        const int32_t last = x - xStep, swap = (last - first) & (xStep >> 31);  // x steps left
        return {first + swap, last - swap};
    }
    void Store(EdgeWalker& e) const { e.at = {x, err, stepX * xStep + (err < r)}; }
};
template <bool Steep>
LineStepper<Steep> StepperOf(const EdgeWalker& e) {
    const int32_t xStep = e.back | 1;
    return {e.at.x, e.at.err, e.r, e.dy, xStep, e.q * xStep, e.q * e.dy - e.dx};
}

}  // namespace
