// edge_walkers.h -- the polygon fill's edge walkers and their line steppers
// (included by polygon_fill.cpp alone: everything here has internal linkage).
//
// A walker steps its edge as LineTo would, from the upper end down; a line
// stepper moves a walker whose state is steady a whole scan line at a time.
#pragma once

#include <cstdint>
#include <utility>

namespace {

// One edge and its walker, stepped like LineTo from the upper end down.
struct EdgeWalker {
    int32_t yTop, yBottom;  // the edge's rows; the upper end is the first given one on a tie
    int32_t lastY;   // last line it is active on: yBottom - 1; yBottom on maxY; yTop if horizontal
    int32_t x, y;    // current position
    int32_t xEnd;    // xBottom
    int32_t dx, dy;  // |xBottom - xTop|, yBottom - yTop
    int32_t err;
    int32_t xStep;           // +1 when xTop < xBottom, else -1
    int32_t stepCounter;     // starts at xTop, moves by xStep on every step
    int32_t stepsQ, stepsR;  // flat edges (0 < dy <= dx): dx div dy, dx mod dy; else 0
};

// The walker of the edge from (x0, y0) to (x1, y1), y0 <= y1, with maxY the
// last scan line.
[[gnu::always_inline]] inline void StartEdge(EdgeWalker& e, int32_t x0, int32_t y0, int32_t x1,
                                             int32_t y1, int32_t maxY) {
    e.yTop = y0;
    e.yBottom = y1;
    e.lastY = y0 == y1 ? y0 : y1 == maxY ? y1 : y1 - 1;
    e.x = x0;
    e.y = y0;
    e.xEnd = x1;
    e.dx = x1 < x0 ? x0 - x1 : x1 - x0;
    e.dy = y1 - y0;
    e.err = static_cast<int32_t>(static_cast<uint32_t>(e.dx > e.dy ? e.dx : e.dy) >> 1);
    e.xStep = x0 < x1 ? 1 : -1;
    e.stepCounter = x0;
    const bool flat = e.dy > 0 && e.dy <= e.dx;
    e.stepsQ = flat ? e.dx / e.dy : 0;
    e.stepsR = flat ? e.dx % e.dy : 0;
}

// One edge's crossing of the current scan line, as one sortable word: from
// the top, the smaller x (16 bits, biased), the edge's position in the list
// (32 bits: breaks ties as a stable sort in list order would) and the larger x.
using Crossing = uint64_t;

Crossing MakeCrossing(int32_t first, int32_t second, int32_t edge) {
    if (second < first) std::swap(first, second);
    return uint64_t(uint16_t(first) ^ 0x8000u) << 48 | uint64_t(uint32_t(edge)) << 16 |
           (uint16_t(second) ^ 0x8000u);
}
int16_t FirstOf(Crossing c) {
    return static_cast<int16_t>((c >> 48) ^ 0x8000u);
}
int16_t SecondOf(Crossing c) {
    return static_cast<int16_t>((c & 0xFFFF) ^ 0x8000u);
}
int32_t EdgeOf(Crossing c) {
    return static_cast<int32_t>(c >> 16);
}

// Steps the walker across scan line y one step at a time; returns the first
// and the last x it had on the line.
[[gnu::noinline]] Crossing WalkSteps(EdgeWalker& e, int32_t y, int32_t edge) {
    const int32_t first = e.x;
    int32_t last = first;
    do {
        if (e.err < e.dx) {
            e.err += e.dy;
            e.x += e.xStep;
        }
        if (e.err >= e.dx) {
            e.err -= e.dx;
            e.y += 1;
        }
        if (e.y == y) last = e.x;
        e.stepCounter += e.xStep;
    } while (e.y <= y && e.stepCounter != e.xEnd);
    return MakeCrossing(first, last, edge);
}

// The first and the last x of a walker on a scan line, in either order.
struct Ends {
    int32_t first, last;
};

Ends EndsOf(Crossing c) {
    return {FirstOf(c), SecondOf(c)};
}

// The same in one go. A steep edge (dy > dx) leaves the line at its first
// step. On a flat one err stays below dx, so every step moves x (and
// stepCounter with it); the line is left at the first step that takes err to
// dx, or ends at xEnd. Beside WalkSteps: 19 % on BM_FillPolygon_Vesa640x480x24_TinyTriangles.
[[gnu::always_inline]] inline Ends WalkEnds(EdgeWalker& e, int32_t y) {
    if (e.y != y) [[unlikely]]
        return EndsOf(WalkSteps(e, y, 0));
    if (e.dy > e.dx) {
        const int32_t first = e.x;
        const int32_t moves = -int32_t(e.err < e.dx);  // all bits when x moves
        e.err += (e.dy & moves) - e.dx;
        e.x += e.xStep & moves;
        e.y += 1;
        e.stepCounter += e.xStep;
        return {first, first};
    }
    const int32_t remaining = (e.xEnd - e.x) * e.xStep;
    if (e.err >= e.dx || e.stepCounter != e.x || remaining <= 0) [[unlikely]]
        return EndsOf(WalkSteps(e, y, 0));
    const int32_t first = e.x;
    // steps until err reaches dx, ceil((dx - err) / dy); more than remaining
    // when dy is 0. Once a line has been left err is below dy, and the
    // quotient is dx div dy, plus one while err is below dx mod dy.
    int32_t toNextLine;
    if (e.dy == 0)
        toNextLine = remaining + 1;
    else if (e.err < e.dy) [[likely]] {
        toNextLine = e.stepsQ + (e.err < e.stepsR ? 1 : 0);
    } else
        toNextLine = (e.dx - e.err + e.dy - 1) / e.dy;
    int32_t last;
    if (toNextLine <= remaining) [[likely]] {
        const int32_t k = toNextLine;
        last = first + e.xStep * (k - 1);
        e.x = first + e.xStep * k;
        e.err += k * e.dy - e.dx;
        e.y += 1;
    } else {
        last = e.xEnd;
        e.x = e.xEnd;
        e.err += remaining * e.dy;
    }
    e.stepCounter = e.x;
    return {first, last};
}

Crossing Walk(EdgeWalker& e, int32_t y, int32_t edge) {
    const Ends ends = WalkEnds(e, y);
    return MakeCrossing(ends.first, ends.last, edge);
}

// A walker on the lines where its state is steady: e.y is the line, err < dy
// and, when flat, stepCounter = x. A line then takes k = q + (err < r) steps,
// each moving x, with q = dx div dy and r = dx mod dy -- on a steep walker
// q = 0 and r = dx: at most one step, the line's only x its first -- and err
// grows by k * dy - dx. Above its bottom row a flat walker needs no more
// steps than it has left before xEnd (its row's last step is at most its
// dx-th), so there the steps need no check; the bottom row is the walker's.
struct LineStepper {
    int32_t x, err;
    int32_t r, dy, xStep;
    int32_t stepX, stepErr;  // x and err moved by q steps: xStep * q, q * dy - dx
    int32_t lastLine;        // last line it may step: the edge's row above yBottom; steep: any
    bool steep, steady;
};

LineStepper StepperOf(EdgeWalker& e, int32_t y) {
    LineStepper s;
    s.x = e.x, s.err = e.err, s.dy = e.dy, s.xStep = e.xStep;
    s.steep = e.dy > e.dx;
    const int32_t q = s.steep ? 0 : e.stepsQ;
    s.r = s.steep ? e.dx : e.stepsR;
    s.stepX = e.xStep * q;
    s.stepErr = q * e.dy - e.dx;
    s.lastLine = s.steep ? INT32_MAX : e.yBottom - 1;
    s.steady = e.y == y && e.err < e.dy && (s.steep || e.stepCounter == e.x);
    return s;
}

// One line of a steady walker, as WalkEnds would walk it: the x range it
// covers -- a steep line holds its first x alone, a flat one runs from its
// first x to the one before the next line's first -- and the walker moved on.
template <bool Steep>
[[gnu::always_inline]] inline Ends StepLine(LineStepper& s) {
    const int32_t more = -int32_t(s.err < s.r);  // all bits when the line takes q + 1 steps
    const int32_t first = s.x;
    s.x += s.stepX + (s.xStep & more);
    s.err += s.stepErr + (s.dy & more);
    if (Steep) return {first, first};
    // the line's ends ordered without a branch: swapped when x steps left
    const int32_t last = s.x - s.xStep, swap = (last - first) & (s.xStep >> 31);
    return {first + swap, last - swap};
}

// The walker after `lines` lines of the stepper from line y.
void StoreStepper(const LineStepper& s, EdgeWalker& e, int32_t y, int32_t lines) {
    e.x = s.x, e.err = s.err, e.y = y + lines;
    e.stepCounter = e.dy > e.dx ? e.stepCounter + e.xStep * lines : s.x;
}

}  // namespace
