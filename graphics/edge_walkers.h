// edge_walkers.h -- the polygon fill's edge walkers (included by
// polygon_fill.cpp alone: everything here has internal linkage).
//
// A walker steps its edge as LineTo would, from the upper end down: each step
// moves x when err < dx (err += dy) and then y when err >= dx (err -= dx). On
// a steep edge (dy > dx) every step leaves the line; on a flat one every step
// moves x. Once a line has been left, err < dy, and the next line takes
// k = q + (err < r) steps with q = dx div dy, r = dx mod dy (steep: q = 0,
// r = dx), so a line is worked out in one go, without a branch.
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

// The walker of the edge from (x0, y0) to (x1, y1), y0 <= y1, with maxY the
// last scan line. Without a branch: the edges of small polygons come in
// every direction (5 % on BM_FillPolygon_Vesa640x480x24_TinyTriangles).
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
    const int32_t divisor = std::max(e.dy, 1);
    const int32_t q = e.dx / divisor, r = e.dx % divisor;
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

// The walker's x on its current line, and the walker moved on to the next:
// from the line's first x to the one before the step that leaves it.
[[gnu::always_inline]] inline Crossing WalkLine(const EdgeWalker& e, WalkerState& s) {
    const int32_t first = s.x, k = s.k;
    const int32_t shown = std::max(k - 1, 0);  // steps that stay on the line
    s.x = first + ((k ^ e.back) - e.back);     // k steps of xStep
    s.err += k * e.dy - e.dx;
    s.k = e.q + (s.err < e.r);
    return {first - (shown & e.back), first + (shown & ~e.back)};
}
[[gnu::always_inline]] inline Crossing WalkLine(EdgeWalker& e) {
    return WalkLine(e, e.at);
}

// The same on the walker's bottom row, the last scan line, where the steps
// end at xEnd. (A walker already at xEnd there -- a flat edge with
// dx div 2 < dy -- has err = dx div 2 < dy, q = 1 and r = dx - dy <= err:
// its one step leaves the row at once, as LineTo's loop would.)
inline Crossing WalkBottomLine(EdgeWalker& e) {
    const Crossing c = WalkLine(e);
    return e.back ? Crossing{std::max(c.lo, e.xEnd), c.hi} : Crossing{c.lo, std::min(c.hi, e.xEnd)};
}

// True where the walker is steady: past a flat edge's first line, where a
// line takes k = q + (err < r) steps.
inline bool Steady(const EdgeWalker& e) {
    return e.at.k == e.q + (e.at.err < e.r);
}

// A steady walker stepped with masks: a line moves x by q steps, one more
// where err < r. A steep line holds its first x alone; a flat one runs to
// the x before the next line's first.
template <bool Steep>
struct LineStepper {
    int32_t x, err, r, dy, xStep, stepX, stepErr;
    explicit LineStepper(const EdgeWalker& e)
        : x(e.at.x), err(e.at.err), r(e.r), dy(e.dy), xStep(e.back | 1), stepX(e.q * xStep),
          stepErr(e.q * e.dy - e.dx) {}
    [[gnu::always_inline]] Crossing Step() {
        const int32_t more = -int32_t(err < r);  // all bits when the line takes q + 1 steps
        const int32_t first = x;
        x += stepX + (xStep & more);
        err += stepErr + (dy & more);
        if (Steep) return {first, first};
        // the ends ordered without a branch: swapped when x steps left
        const int32_t last = x - xStep, swap = (last - first) & (xStep >> 31);
        return {first + swap, last - swap};
    }
    void Store(EdgeWalker& e) const { e.at = {x, err, stepX * xStep + (err < r)}; }
};

}  // namespace
