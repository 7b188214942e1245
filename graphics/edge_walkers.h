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

struct EdgeWalker {
    int32_t yTop;       // the upper end's row (the first given end on a tie)
    int32_t lastY;      // last line it is active on: yBottom - 1; yBottom on maxY; yTop if horizontal
    int32_t x, err, k;  // where the current line starts, the error there, its steps
    int32_t xEnd, dx, dy;
    int32_t back;  // all bits when x steps left (xStep = -1), else 0
    int32_t q, r;  // steps a line: q + (err < r)
};

// The walker of the edge from (x0, y0) to (x1, y1), y0 <= y1, with maxY the
// last scan line.
[[gnu::always_inline]] inline void StartEdge(EdgeWalker& e, int32_t x0, int32_t y0, int32_t x1,
                                             int32_t y1, int32_t maxY) {
    e.yTop = y0;
    e.lastY = y0 == y1 ? y0 : y1 == maxY ? y1 : y1 - 1;
    e.x = x0, e.xEnd = x1;
    e.dx = x1 < x0 ? x0 - x1 : x1 - x0;
    e.dy = y1 - y0;
    e.back = x1 < x0 ? -1 : 0;  // the edge's xStep is +1 when x0 < x1, else -1
    e.err = std::max(e.dx, e.dy) >> 1;
    const bool flat = e.dy > 0 && e.dy <= e.dx;
    e.q = flat ? e.dx / e.dy : 0;
    e.r = flat ? e.dx % e.dy : e.dx;
    if (e.dy == 0)
        e.k = e.dx + 1;  // a horizontal edge never leaves its line: its steps end at xEnd
    else if (e.err < e.dy)
        e.k = e.q + (e.err < e.r);
    else  // a flat edge's first line, err not yet below dy: ceil((dx - err) / dy)
        e.k = (e.dx - e.err + e.dy - 1) / e.dy;
}

// The smaller and the larger x of a walker on a line.
struct Crossing {
    int32_t lo, hi;
};

// The walker's x on its current line, and the walker moved on to the next.
// A line's last x is the one before the step that leaves it -- or xEnd,
// where the steps end first (the bottom row). A walker already at xEnd on
// its bottom row steps on past it until it leaves the row, as LineTo's loop
// would.
[[gnu::always_inline]] inline Crossing WalkLine(EdgeWalker& e) {
    const int32_t first = e.x, k = e.k;
    int32_t shown = std::max(k - 1, 0);                       // steps that stay on the line
    const int32_t remaining = ((e.xEnd - first) ^ e.back) - e.back;  // |xEnd - x|
    if (remaining > 0) shown = std::min(shown, remaining);
    e.x = first + ((k ^ e.back) - e.back);  // k steps of xStep
    e.err += k * e.dy - e.dx;
    e.k = e.q + (e.err < e.r);
    return {first - (shown & e.back), first + (shown & ~e.back)};
}

}  // namespace
