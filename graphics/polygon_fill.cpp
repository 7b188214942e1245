// polygon_fill.cpp -- scan conversion of polygons with edge walkers; filled ellipses.
#include "graphics/polygon_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

#include "graphics/drivers.h"
#include "graphics/frame_buffer_parts.h"
#include "graphics/primitives.h"
#include "platform/heap.h"

namespace {

constexpr int16_t Separator = -32768;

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
    int32_t stepsQ, stepsR;  // flat edges (0 < dy <= dx): dx div dy, dx mod dy
};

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

// Work area: walkers, crossings and the edges ordered by their top row, all
// from one heap block with room for two edges per point.
struct WorkArea {
    void* block = nullptr;
    std::size_t size = 0;
    EdgeWalker* walkers = nullptr;
    Crossing* crossings = nullptr;
    int32_t* byTop = nullptr;
    int32_t capacity = 0;  // edges
    int32_t count = 0;     // edges added
    int32_t maxY = 0;      // last scan line
};

constexpr std::size_t BytesPerEdge = sizeof(EdgeWalker) + sizeof(Crossing) + sizeof(int32_t);
constexpr std::size_t BytesPerPoint = 2 * BytesPerEdge;

// Creates an array of n objects at bytes and moves bytes past it.
template <class T>
T* CarveArray(unsigned char*& bytes, int32_t n) {
    T* first = reinterpret_cast<T*>(bytes);
    std::uninitialized_default_construct_n(first, n);
    bytes += std::size_t(n) * sizeof(T);
    return std::launder(first);
}

// Takes the block for `points` points, or the largest free block when less is
// free; returns how many points it has room for.
uint16_t OpenWorkArea(WorkArea& w, uint16_t points) {
    const std::size_t perPoint = BytesPerPoint;
    const std::size_t wanted =
        std::min<std::size_t>(std::size_t(points) * perPoint, HeapMaxAvail());
    const auto usable = static_cast<uint16_t>(wanted / perPoint);
    if (usable == 0) return 0;
    w.size = usable * perPoint;
    w.block = HeapAllocate(w.size);
    if (!w.block) return 0;
    w.capacity = 2 * usable;
    auto* bytes = static_cast<unsigned char*>(w.block);
    w.crossings = CarveArray<Crossing>(bytes, w.capacity);  // first: the 8-byte words stay aligned
    w.walkers = CarveArray<EdgeWalker>(bytes, w.capacity);
    w.byTop = CarveArray<int32_t>(bytes, w.capacity);
    return usable;
}

// A small polygon's work area on the stack, taken where OpenWorkArea would
// have had room for all its points.
constexpr uint16_t SmallPolygonPoints = 8;
struct SmallWorkArea {
    Crossing crossings[2 * SmallPolygonPoints];
    EdgeWalker walkers[2 * SmallPolygonPoints];
    int32_t byTop[2 * SmallPolygonPoints];
};

void UseSmallWorkArea(WorkArea& w, SmallWorkArea& small, uint16_t points) {
    w.crossings = small.crossings;
    w.walkers = small.walkers;
    w.byTop = small.byTop;
    w.capacity = 2 * points;
}

void CloseWorkArea(WorkArea& w) {
    if (w.block) HeapFree(w.block, w.size);
    w.block = nullptr;
}

// Adds the edge from (x0, y0) to (x1, y1); on equal rows (x0, y0) is the upper end.
void AddEdge(WorkArea& w, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    if (w.count == w.capacity) return;  // cannot happen: two edges per point fit
    if (y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    EdgeWalker& e = w.walkers[w.count++];
    e.yTop = y0;
    e.yBottom = y1;
    e.lastY = y0 == y1 ? y0 : y1 == w.maxY ? y1 : y1 - 1;
    e.x = x0;
    e.y = y0;
    e.xEnd = x1;
    e.dx = std::abs(int32_t(x1) - x0);
    e.dy = int32_t(y1) - y0;
    e.err = std::max(e.dx, e.dy) / 2;
    e.xStep = x0 < x1 ? 1 : -1;
    e.stepCounter = x0;
    e.stepsQ = e.dy > 0 && e.dy <= e.dx ? e.dx / e.dy : 0;
    e.stepsR = e.dy > 0 && e.dy <= e.dx ? e.dx % e.dy : 0;
}

bool SamePoint(const int16_t* p, uint16_t i, uint16_t j) {
    return p[2 * i] == p[2 * j] && p[2 * i + 1] == p[2 * j + 1];
}

bool IsSeparator(const int16_t* p, uint32_t i) {
    return p[2 * i] == Separator;
}

void AddEdgeBetween(WorkArea& w, const int16_t* p, uint32_t from, uint32_t to) {
    AddEdge(w, p[2 * from], p[2 * from + 1], p[2 * to], p[2 * to + 1]);
}

// Edge list of the contours: horizontal edges doubled, closing edges single.
void BuildEdges(WorkArea& w, uint16_t count, const int16_t* p) {
    uint32_t start = 0;  // first point of the open contour; count when none is open
    while (start < count && IsSeparator(p, start)) ++start;
    for (uint32_t i = start + 1; i < count; ++i) {
        if (SamePoint(p, i, i - 1)) continue;
        if (IsSeparator(p, i)) {
            if (!SamePoint(p, i - 1, start)) AddEdgeBetween(w, p, i - 1, start);
            // the point after the separator starts the next contour
            do ++i;
            while (i < count && IsSeparator(p, i));
            start = i;
            continue;
        }
        AddEdgeBetween(w, p, i - 1, i);
        if (p[2 * i + 1] == p[2 * i - 1]) AddEdgeBetween(w, p, i - 1, i);
    }
    if (start < count && !SamePoint(p, count - 1, start)) AddEdgeBetween(w, p, count - 1, start);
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
// dx, or ends at xEnd.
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
    else if (e.err < e.dy) [[likely]]
        toNextLine = e.stepsQ + (e.err < e.stepsR ? 1 : 0);
    else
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

LineStepper StepperOf(const EdgeWalker& e, int32_t y) {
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

// StepLine for a walker of a known kind: steep, flat, or flat stepping right
// or left (the line's ends in order without a swap).
enum class LineKind { Steep, Flat, FlatRight, FlatLeft };

LineKind KindOf(const LineStepper& s) {
    return s.steep ? LineKind::Steep : s.xStep > 0 ? LineKind::FlatRight : LineKind::FlatLeft;
}

template <LineKind Kind>
[[gnu::always_inline]] inline Ends StepLineOf(LineStepper& s) {
    const int32_t more = -int32_t(s.err < s.r);  // all bits when the line takes q + 1 steps
    const int32_t first = s.x;
    s.err += s.stepErr + (s.dy & more);
    if (Kind == LineKind::Steep) {
        s.x += s.xStep & more;
        return {first, first};
    }
    if (Kind == LineKind::Flat) {
        s.x += s.stepX + (s.xStep & more);
        const int32_t last = s.x - s.xStep, swap = (last - first) & (s.xStep >> 31);
        return {first + swap, last - swap};
    }
    s.x += Kind == LineKind::FlatRight ? s.stepX - more : s.stepX + more;
    if (Kind == LineKind::FlatRight) return {first, s.x - 1};
    return {s.x + 1, first};
}

constexpr int32_t ChunkLines = 64;     // lines stepped at a time
constexpr int32_t ShortBandLines = 3;  // bands of at most this many lines are walked

// Lines 0 .. n - 1 of two steady walkers a and b, a's edge first in the
// list: each line's span (x1 > x2: none) from the smaller x to the larger x
// of the crossing that sorts second -- the one with the larger smaller x, b
// on a tie -- cut to the window's columns. Leaves the last line's ranges in
// endsA and endsB.

template <bool SteepA, bool SteepB>
void StepPairLines(LineStepper& a, LineStepper& b, int32_t n, int32_t* x1, int32_t* x2, Ends& endsA,
                   Ends& endsB) {
    const int32_t left = Window.x1, right = Window.x2;
    // locals: the stores to x1 and x2 cannot reach them
    LineStepper sa = a, sb = b;
    Ends lineA{}, lineB{};
    for (int32_t i = 0; i < n; ++i) {
        lineA = StepLine<SteepA>(sa);
        lineB = StepLine<SteepB>(sb);
        x1[i] = std::max(std::min(lineA.first, lineB.first), left);
        x2[i] = std::min(lineA.first <= lineB.first ? lineB.last : lineA.last, right);
    }
    a = sa, b = sb;
    endsA = lineA, endsB = lineB;
}

void StepPairLines(LineStepper& a, LineStepper& b, int32_t n, int32_t* x1, int32_t* x2, Ends& endsA,
                   Ends& endsB) {
    if (a.steep && b.steep)
        StepPairLines<true, true>(a, b, n, x1, x2, endsA, endsB);
    else if (a.steep)
        StepPairLines<true, false>(a, b, n, x1, x2, endsA, endsB);
    else if (b.steep)
        StepPairLines<false, true>(a, b, n, x1, x2, endsA, endsB);
    else
        StepPairLines<false, false>(a, b, n, x1, x2, endsA, endsB);
}

// The walker after `lines` lines of the stepper from line y.
void StoreStepper(const LineStepper& s, EdgeWalker& e, int32_t y, int32_t lines) {
    e.x = s.x, e.err = s.err, e.y = y + lines;
    e.stepCounter = e.dy > e.dx ? e.stepCounter + e.xStep * lines : s.x;
}

// Where the spans go: the span driver, or straight into the write window.
// Lines takes the spans of lines y .. y + n - 1, x1[i] .. x2[i] on line
// y + i (none where x1[i] > x2[i]), all inside the columns of the polygon's
// points.
struct DriverSpans {
    void (*span)(int16_t, int16_t, int16_t);
    void operator()(int32_t x1, int32_t x2, int32_t y) const {
        span(static_cast<int16_t>(x1), static_cast<int16_t>(x2), static_cast<int16_t>(y));
    }
    void Lines(int32_t y, int32_t n, const int32_t* x1, const int32_t* x2) const {
        for (int32_t i = 0; i < n; ++i)
            if (x1[i] <= x2[i]) (*this)(x1[i], x2[i], y + i);
    }
};
struct WindowSpans {
    DirectSpans* direct;
    bool insideColumns;  // the points' columns inside the window's
    void operator()(int32_t x1, int32_t x2, int32_t y) const {
        WriteDirectSpan(*direct, static_cast<int16_t>(x1), static_cast<int16_t>(x2),
                        static_cast<int16_t>(y));
    }
    void Lines(int32_t y, int32_t n, const int32_t* x1, const int32_t* x2) const {
        WriteDirectSpans(*direct, y, n, x1, x2);
    }
};

// How a line's span goes into the window: one byte repeated, or the bytes of
// the line's pattern row (Bytes a pixel).
struct SolidBytes {
    uint8_t value;
    void operator()(uint8_t* to, int32_t /*line*/, uint32_t /*start*/, uint32_t count) const {
        FillShort(to, value, count);
    }
};
template <uint32_t Bytes>
struct RowBytes {
    const uint8_t* rows[4];
    uint32_t rowStart;  // the line's byte at rows[j][0]
    void operator()(uint8_t* to, int32_t line, uint32_t start, uint32_t count) const {
        CopyShort(to, rows[line & 3] + (start - rowStart), count);
    }
};

// The write window of a chunk of lines: line y at window + lineAt (wrapping
// below the window when the bank begins within the line).
struct ChunkWindow {
    uint8_t* window;
    uint32_t lineAt, lineBytes;
};

// StepPairLines with each line's span written straight into the window:
// lines y .. y + n - 1, all of them inside the window's lines, their spans'
// bytes inside the bank paged in and the polygon inside the window's
// columns (a stepped line's span is never empty there, and never cut).
template <LineKind KindA, LineKind KindB, uint32_t Bytes, class Write>
void StepPairSpans(LineStepper& a, LineStepper& b, int32_t y, int32_t n, ChunkWindow to,
                   Write write, Ends& endsA, Ends& endsB) {
    // locals: the window's bytes may alias anything in memory
    LineStepper sa = a, sb = b;
    Ends lineA{}, lineB{};
    for (int32_t i = 0; i < n; ++i, to.lineAt += to.lineBytes) {
        lineA = StepLineOf<KindA>(sa);
        lineB = StepLineOf<KindB>(sb);
        const int32_t x1 = std::min(lineA.first, lineB.first);
        const int32_t x2 = lineA.first <= lineB.first ? lineB.last : lineA.last;
        const uint32_t start = static_cast<uint32_t>(x1) * Bytes;
        write(to.window + (to.lineAt + start), y + i, start,
              static_cast<uint32_t>(x2 - x1 + 1) * Bytes);
    }
    a = sa, b = sb;
    endsA = lineA, endsB = lineB;
}

// The kinds of b: by direction in the 8-bit modes, where it pays; steep or
// flat in the others.
template <LineKind KindA, uint32_t Bytes, class Write>
void StepPairSpansWith(LineStepper& a, LineStepper& b, int32_t y, int32_t n, ChunkWindow to,
                       Write write, Ends& endsA, Ends& endsB) {
    switch (Bytes == 1 ? KindOf(b) : b.steep ? LineKind::Steep : LineKind::Flat) {
        case LineKind::Steep:
            return StepPairSpans<KindA, LineKind::Steep, Bytes>(a, b, y, n, to, write, endsA,
                                                                endsB);
        case LineKind::Flat:
            if constexpr (Bytes != 1)
                return StepPairSpans<KindA, LineKind::Flat, Bytes>(a, b, y, n, to, write, endsA,
                                                                   endsB);
            break;
        case LineKind::FlatRight:
            if constexpr (Bytes == 1)
                return StepPairSpans<KindA, LineKind::FlatRight, Bytes>(a, b, y, n, to, write,
                                                                        endsA, endsB);
            break;
        case LineKind::FlatLeft:
            if constexpr (Bytes == 1)
                return StepPairSpans<KindA, LineKind::FlatLeft, Bytes>(a, b, y, n, to, write, endsA,
                                                                       endsB);
            break;
    }
}

template <uint32_t Bytes, class Write>
void StepPairSpans(LineStepper& a, LineStepper& b, int32_t y, int32_t n, ChunkWindow to,
                   Write write, Ends& endsA, Ends& endsB) {
    switch (Bytes == 1 ? KindOf(a) : a.steep ? LineKind::Steep : LineKind::Flat) {
        case LineKind::Steep:
            return StepPairSpansWith<LineKind::Steep, Bytes>(a, b, y, n, to, write, endsA, endsB);
        case LineKind::Flat:
            if constexpr (Bytes != 1)
                return StepPairSpansWith<LineKind::Flat, Bytes>(a, b, y, n, to, write, endsA,
                                                                endsB);
            break;
        case LineKind::FlatRight:
            if constexpr (Bytes == 1)
                return StepPairSpansWith<LineKind::FlatRight, Bytes>(a, b, y, n, to, write, endsA,
                                                                     endsB);
            break;
        case LineKind::FlatLeft:
            if constexpr (Bytes == 1)
                return StepPairSpansWith<LineKind::FlatLeft, Bytes>(a, b, y, n, to, write, endsA,
                                                                    endsB);
            break;
    }
}

template <uint32_t Bytes>
void StepPairRows(const DirectSpans& d, LineStepper& a, LineStepper& b, int32_t y, int32_t n,
                  ChunkWindow to, Ends& endsA, Ends& endsB) {
    RowBytes<Bytes> write{{d.rows[0], d.rows[1], d.rows[2], d.rows[3]}, d.rowStart};
    StepPairSpans<Bytes>(a, b, y, n, to, write, endsA, endsB);
}

// The steady lines y .. y + n - 1 of a and b stepped and their spans written
// (lines above the window stepped only), as StepPairLines and Lines would.
template <class Spans>
void StepThenWrite(Spans spans, LineStepper& a, LineStepper& b, int32_t y, int32_t n, Ends& endsA,
                   Ends& endsB) {
    int32_t x1[ChunkLines], x2[ChunkLines];
    StepPairLines(a, b, n, x1, x2, endsA, endsB);
    const int32_t first = std::max(0, Window.y1 - y);
    if (first < n) spans.Lines(y + first, n - first, x1 + first, x2 + first);
}
void StepAndWrite(DriverSpans spans, LineStepper& a, LineStepper& b, int32_t y, int32_t n,
                  Ends& endsA, Ends& endsB) {
    StepThenWrite(spans, a, b, y, n, endsA, endsB);
}

// How many of the n lines from y can go fused, their bank paged in: none when
// the polygon reaches past the window's columns, else those in the window's
// lines whose bytes from the leftmost column to the rightmost lie in the bank
// of line y's. Every line has a span then, so line y's would page that bank
// in. Negative: as many lines to write the other way.
int32_t FusedLines(WindowSpans spans, int32_t y, int32_t n) {
    DirectSpans& d = *spans.direct;
    if (!d.window || !spans.insideColumns) return -n;
    if (y < Window.y1) return -std::min(n, Window.y1 - y);
    const uint32_t low = static_cast<uint32_t>(y) * d.lineBytes + d.columnsFirst;
    const uint32_t bankEnd = ((low >> 16) + 1) << 16;
    int32_t m = n;
    if (static_cast<uint32_t>(y + n - 1) * d.lineBytes + d.columnsEnd > bankEnd) {
        // the lines up to the bank's end; a line across it goes the other way
        if (bankEnd < d.columnsEnd) return -1;
        m = static_cast<int32_t>((bankEnd - d.columnsEnd) / d.lineBytes) - y + 1;
        if (m <= 0) return -1;
    }
    if ((low >> 16) != d.bank && !PageDirectBank(d, static_cast<uint16_t>(low >> 16))) return -1;
    return m;
}

// Lines y .. y + n - 1 of FusedLines stepped and written in one loop.
void StepFused(const DirectSpans& d, LineStepper& a, LineStepper& b, int32_t y, int32_t n,
               Ends& endsA, Ends& endsB) {
    const ChunkWindow to{d.window, static_cast<uint32_t>(y) * d.lineBytes - (d.bank << 16),
                         d.lineBytes};
    if (!d.rows[0])
        StepPairSpans<1>(a, b, y, n, to, SolidBytes{d.solid}, endsA, endsB);
    else if (d.pixelBytes == 1)
        StepPairRows<1>(d, a, b, y, n, to, endsA, endsB);
    else if (d.pixelBytes == 2)
        StepPairRows<2>(d, a, b, y, n, to, endsA, endsB);
    else
        StepPairRows<3>(d, a, b, y, n, to, endsA, endsB);
}

// In the window: fused where FusedLines lets, else as StepPairLines and Lines.
void StepAndWrite(WindowSpans spans, LineStepper& a, LineStepper& b, int32_t y, int32_t n,
                  Ends& endsA, Ends& endsB) {
    while (n > 0) {
        const int32_t m = FusedLines(spans, y, n);
        if (m > 0)
            StepFused(*spans.direct, a, b, y, m, endsA, endsB);
        else
            StepThenWrite(spans, a, b, y, -m, endsA, endsB);
        y += std::abs(m), n -= std::abs(m);
    }
}

// Insertion sort, since the list keeps the previous line's order and is
// nearly sorted; a list far from sorted (many joining edges) goes to std::sort.
// Keys are unique, so both give the order of a stable sort by first value.
void SortCrossings(Crossing* c, int32_t n) {
    if (n == 2) {  // the usual case: one span
        if (c[1] < c[0]) std::swap(c[0], c[1]);
        return;
    }
    int64_t budget = 4 * int64_t(n) + 64;
    for (int32_t i = 1; i < n; ++i) {
        const Crossing v = c[i];
        int32_t j = i;
        for (; j > 0 && v < c[j - 1]; --j) c[j] = c[j - 1];
        c[j] = v;
        budget -= i - j;
        if (budget < 0) {
            std::sort(c, c + n);
            return;
        }
    }
}

// Spans between crossings 1 and 2, 3 and 4, ... clamped to the window.
template <class Spans>
void DrawSpans(const Crossing* c, int32_t n, int16_t y, Spans spans) {
    for (int32_t i = 0; i + 1 < n; i += 2) {
        const int16_t x1 = std::max(FirstOf(c[i]), Window.x1);
        const int16_t x2 = std::min(SecondOf(c[i + 1]), Window.x2);
        if (x1 <= x2) spans(x1, x2, y);
    }
}

// One line's span of the pair: from the smaller x to the larger x of the
// crossing that sorts second -- the one with the larger smaller x, b on a tie.
template <class Spans>
[[gnu::always_inline]] inline void PairSpan(const Ends& a, const Ends& b, int32_t y, Spans spans) {
    const int32_t loA = std::min(a.first, a.last), hiA = std::max(a.first, a.last);
    const int32_t loB = std::min(b.first, b.last), hiB = std::max(b.first, b.last);
    const int32_t x1 = std::max<int32_t>(std::min(loA, loB), Window.x1);
    const int32_t x2 = std::min<int32_t>(loA <= loB ? hiB : hiA, Window.x2);
    if (x1 <= x2) spans(x1, x2, y);
}

// Lines y .. last of a pair of walkers with a and b their edges, a < b:
// stepped in chunks where both are steady, else walked. Leaves the last
// line's ends in endsA and endsB.
template <class Spans>
void WalkPairLines(EdgeWalker& ea, EdgeWalker& eb, Ends& endsA, Ends& endsB, int32_t y,
                   int32_t last, Spans spans) {
    if (last - y < ShortBandLines) {
        // too few lines to pay for the steppers
        for (; y <= last; ++y) {
            endsA = WalkEnds(ea, y);
            endsB = WalkEnds(eb, y);
            if (y >= Window.y1) PairSpan(endsA, endsB, y, spans);
        }
        return;
    }
    while (y <= last) {
        LineStepper a = StepperOf(ea, y), b = StepperOf(eb, y);
        const int32_t n = std::min(std::min({last, a.lastLine, b.lastLine}) - y + 1, ChunkLines);
        if (a.steady && b.steady && n > 0) {
            // a stepped line lies within its edges' ends: inside the points' columns
            StepAndWrite(spans, a, b, y, n, endsA, endsB);
            StoreStepper(a, ea, y, n);
            StoreStepper(b, eb, y, n);
            y += n;
            continue;
        }
        endsA = WalkEnds(ea, y);
        endsB = WalkEnds(eb, y);
        if (y >= Window.y1) PairSpan(endsA, endsB, y, spans);
        ++y;
    }
}

// Lines y .. last crossed by exactly the two edges of crossings a and b: one
// span per line from the first value of the pair that sorts first to the
// second value of the other. Afterwards a and b hold the last line's
// crossings in that order.
template <class Spans>
void WalkPair(EdgeWalker* walkers, Crossing& a, Crossing& b, int32_t y, int32_t last, Spans spans) {
    int32_t edgeA = EdgeOf(a), edgeB = EdgeOf(b);
    if (edgeB < edgeA) std::swap(edgeA, edgeB);
    if (y <= last) {
        Ends endsA{}, endsB{};
        WalkPairLines(walkers[edgeA], walkers[edgeB], endsA, endsB, y, last, spans);
        a = MakeCrossing(endsA.first, endsA.last, edgeA);
        b = MakeCrossing(endsB.first, endsB.last, edgeB);
    }
    if (b < a) std::swap(a, b);
}

// A triangle with three distinct rows and no separator: on every line from its
// top to its last line exactly two edges are active -- the two from the top
// corner, the one into the middle corner giving way to the third edge on the
// middle corner's row -- unless that row is the last line (then three are).
// The walkers, the order of the crossings and the spans are those of the
// general scan; only the edge list, its ordering and the bands are left out.
// False when the triangle is not of this kind.
template <class Spans>
bool FillTriangle(const int16_t* p, int32_t maxY, Spans spans) {
    const int32_t y0 = p[1], y1 = p[3], y2 = p[5];
    if (p[0] == Separator || p[2] == Separator || p[4] == Separator) return false;
    if (y0 == y1 || y1 == y2 || y2 == y0) return false;  // horizontal edges count twice
    const int32_t middle = std::max(std::min(y0, y1), std::min(std::max(y0, y1), y2));
    if (middle == maxY) return false;
    WorkArea w;
    EdgeWalker walkers[3];
    w.walkers = walkers;
    w.capacity = 3;
    w.maxY = maxY;
    AddEdge(w, p[0], p[1], p[2], p[3]);  // edge 0: point 0 to point 1
    AddEdge(w, p[2], p[3], p[4], p[5]);  // edge 1
    AddEdge(w, p[4], p[5], p[0], p[1]);  // edge 2: the closing edge
    // the two edges from the top corner, in list order, and the one that follows
    const int32_t top = std::min({y0, y1, y2});
    int32_t starting[2], n = 0, later = 0;
    for (int32_t e = 0; e < 3; ++e) {
        if (walkers[e].yTop == top)
            starting[n++] = e;
        else
            later = e;
    }
    Crossing a = MakeCrossing(0, 0, starting[0]), b = MakeCrossing(0, 0, starting[1]);
    // the upper band ends on the line before the middle corner's row
    const int32_t upperEnd = std::min(middle - 1, maxY);
    WalkPair(walkers, a, b, top, upperEnd, spans);
    if (upperEnd == maxY) return true;
    // the edge that ends in the middle corner leaves; the third joins
    Crossing& leaving = walkers[EdgeOf(a)].lastY == middle - 1 ? a : b;
    leaving = MakeCrossing(0, 0, later);
    // both end on the bottom corner's last line (nothing is active below it)
    const int32_t lowerEnd = std::min({walkers[EdgeOf(a)].lastY, walkers[EdgeOf(b)].lastY, maxY});
    WalkPair(walkers, a, b, middle, lowerEnd, spans);
    return true;
}

// The crossings of the edges active on line y -- those of list positions
// first .. end - 1 that start on or above it and end on or below it --
// walked, sorted and drawn as the general scan draws a line of many.
template <class Spans>
void FillLineOfEdges(EdgeWalker* walkers, int32_t first, int32_t end, int32_t y, Spans spans) {
    Crossing line[4];
    int32_t n = 0;
    for (int32_t e = first; e < end; ++e)
        if (walkers[e].yTop <= y && y <= walkers[e].lastY) line[n++] = Walk(walkers[e], y, e);
    if (y < Window.y1) return;
    SortCrossings(line, n);
    DrawSpans(line, n, static_cast<int16_t>(y), spans);
}

// A triangle of three distinct points, two of them on one row and no
// separator: the general scan's edge list (a horizontal edge twice unless it
// closes the contour), the flat row's three or four crossings sorted on that
// line alone, the other lines between the two sloped edges. False when the
// triangle is not of this kind.
template <class Spans>
bool FillFlatTriangle(const int16_t* p, int32_t maxY, Spans spans) {
    const int32_t y0 = p[1], y1 = p[3], y2 = p[5];
    if (p[0] == Separator || p[2] == Separator || p[4] == Separator) return false;
    if ((y0 == y1) + (y1 == y2) + (y2 == y0) != 1) return false;
    if (SamePoint(p, 0, 1) || SamePoint(p, 1, 2) || SamePoint(p, 2, 0)) return false;
    WorkArea w;
    EdgeWalker walkers[4];
    w.walkers = walkers;
    w.capacity = 4;
    w.maxY = maxY;
    BuildEdges(w, 3, p);
    const int32_t top = std::min({y0, y1, y2}), bottom = std::max({y0, y1, y2});
    if (top > maxY || bottom < Window.y1) return true;  // nothing on the window's lines
    // the two sloped edges, in list order
    int32_t sloped[2], n = 0;
    for (int32_t e = 0; e < w.count; ++e)
        if (walkers[e].yTop != walkers[e].yBottom) sloped[n++] = e;
    Crossing a = MakeCrossing(0, 0, sloped[0]), b = MakeCrossing(0, 0, sloped[1]);
    const bool flatTop = (y0 == top) + (y1 == top) + (y2 == top) == 2;
    if (flatTop) {
        // every edge starts on the top row; the sloped ones go on to the bottom corner
        FillLineOfEdges(walkers, 0, w.count, top, spans);
        WalkPair(walkers, a, b, top + 1, std::min(walkers[sloped[0]].lastY, maxY), spans);
        return true;
    }
    // the sloped edges down to the row above the flat one, then the flat row
    // with them where it is the last line
    WalkPair(walkers, a, b, top, std::min(bottom - 1, maxY), spans);
    if (bottom <= maxY) FillLineOfEdges(walkers, 0, w.count, bottom, spans);
    return true;
}

// Sorts the few start positions by top row (stable, so list order on ties).
void OrderByTop(WorkArea& w) {
    for (int32_t i = 0; i < w.count; ++i) w.byTop[i] = i;
    auto above = [&](int32_t a, int32_t b) {
        return w.walkers[a].yTop < w.walkers[b].yTop ||
               (w.walkers[a].yTop == w.walkers[b].yTop && a < b);
    };
    if (w.count > 32) {
        std::sort(w.byTop, w.byTop + w.count, above);
        return;
    }
    for (int32_t i = 1; i < w.count; ++i)
        for (int32_t j = i; j > 0 && above(w.byTop[j], w.byTop[j - 1]); --j)
            std::swap(w.byTop[j], w.byTop[j - 1]);
}

// Lines are taken in bands in which no edge joins or leaves.
template <class Spans>
void ScanEdges(WorkArea& w, int32_t minY, Spans spans) {
    OrderByTop(w);
    int32_t next = 0;    // next edge of byTop to become active
    int32_t active = 0;  // crossings[0..active) belong to the active edges
    int32_t y = minY;
    while (y <= w.maxY) {
        if (active == 0) {
            // nothing to walk before the next edge begins
            if (next == w.count) break;
            y = std::max(y, w.walkers[w.byTop[next]].yTop);
            if (y > w.maxY) break;
        }
        // an edge joins on its top row; it is active there in every case
        for (; next < w.count && w.walkers[w.byTop[next]].yTop <= y; ++next)
            w.crossings[active++] = MakeCrossing(0, 0, w.byTop[next]);
        int32_t bandEnd = next < w.count ? w.walkers[w.byTop[next]].yTop - 1 : w.maxY;
        for (int32_t i = 0; i < active; ++i)
            bandEnd = std::min(bandEnd, w.walkers[EdgeOf(w.crossings[i])].lastY);
        bandEnd = std::min(bandEnd, w.maxY);
        if (active == 2) {
            // the usual band: two edges, one span per line
            WalkPair(w.walkers, w.crossings[0], w.crossings[1], y, bandEnd, spans);
            y = bandEnd + 1;
        }
        for (; y <= bandEnd; ++y) {
            for (int32_t i = 0; i < active; ++i) {
                const int32_t edge = EdgeOf(w.crossings[i]);
                w.crossings[i] = Walk(w.walkers[edge], y, edge);
            }
            if (y >= Window.y1) {
                SortCrossings(w.crossings, active);
                DrawSpans(w.crossings, active, static_cast<int16_t>(y), spans);
            }
        }
        // edges whose last line was the band's last leave
        int32_t kept = 0;
        for (int32_t i = 0; i < active; ++i)
            if (bandEnd < w.walkers[EdgeOf(w.crossings[i])].lastY)
                w.crossings[kept++] = w.crossings[i];
        active = kept;
    }
}

template <class Spans>
void FillWith(uint16_t count, const int16_t* points, Spans spans) {
    // a triangle needs no work area; it takes the path only when the general
    // one would have had room for all three points
    if (count == 3 && HeapMaxAvail() >= 3 * BytesPerPoint) {
        const int32_t maxY = std::max<int32_t>({Window.y1, points[1], points[3], points[5]});
        if (FillTriangle(points, std::min<int32_t>(maxY, Window.y2), spans)) return;
        if (FillFlatTriangle(points, std::min<int32_t>(maxY, Window.y2), spans)) return;
    }
    WorkArea w;
    SmallWorkArea small;
    if (count <= SmallPolygonPoints && HeapMaxAvail() >= count * BytesPerPoint)
        UseSmallWorkArea(w, small, count);
    else
        count = OpenWorkArea(w, count);  // low memory shortens the point list
    if (count == 0) return;
    int32_t minY = Window.y2, maxY = Window.y1;
    for (uint16_t i = 0; i < count; ++i) {
        if (points[2 * i] == Separator) continue;
        minY = std::min<int32_t>(minY, points[2 * i + 1]);
        maxY = std::max<int32_t>(maxY, points[2 * i + 1]);
    }
    w.maxY = std::min<int32_t>(maxY, Window.y2);
    BuildEdges(w, count, points);
    ScanEdges(w, minY, spans);
    CloseWorkArea(w);
}

// The columns of the points (first > last: no points).
std::pair<int16_t, int16_t> ColumnsOf(uint16_t count, const int16_t* points) {
    int16_t first = INT16_MAX, last = INT16_MIN;
    for (uint16_t i = 0; i < count; ++i) {
        if (points[2 * i] == Separator) continue;
        first = std::min(first, points[2 * i]);
        last = std::max(last, points[2 * i]);
    }
    return {first, last};
}

}  // namespace

void FillPolygon(uint16_t count, const int16_t* points) {
    if (count == 0 || !points) return;
    DirectSpans direct;
    const auto [first, last] = ColumnsOf(count, points);
    const bool inside = Window.x1 <= first && last <= Window.x2;
    if (OpenDirectSpans(direct, std::max(first, Window.x1), std::min(last, Window.x2)))
        FillWith(count, points, WindowSpans{&direct, inside});
    else
        FillWith(count, points, DriverSpans{Drivers.Span});
}

void FillEllipse(int16_t cx, int16_t cy, int16_t rx, int16_t ry) {
    const int32_t larger = std::max(rx, ry), smaller = std::min(rx, ry);
    if (larger <= 0) {  // no ratio for a zero radius: the centre alone
        ClippedSpan(cx, cx, cy);
        return;
    }
    const auto ratio = static_cast<int32_t>(std::round(double(smaller) / double(larger) * 10000.0));
    int32_t a = larger, b = 0, err = -larger;
    int32_t sa = a * ratio / 10000, sb = 0;
    auto span = [](int32_t x1, int32_t x2, int32_t y) {
        ClippedSpan(static_cast<int16_t>(x1), static_cast<int16_t>(x2), static_cast<int16_t>(y));
    };
    bool finished;
    do {
        if (rx >= ry) {
            span(cx - a, cx + a, cy + sb);
            span(cx - a, cx + a, cy - sb);
            span(cx - b, cx + b, cy + sa);
            span(cx - b, cx + b, cy - sa);
        } else {
            span(cx - sa, cx + sa, cy + b);
            span(cx - sa, cx + sa, cy - b);
            span(cx - sb, cx + sb, cy + a);
            span(cx - sb, cx + sb, cy - a);
        }
        finished = a <= b;
        err += 2 * b + 1;
        ++b;
        if (err > 0) {
            err -= 2 * a + 1;
            --a;
        }
        sa = a * ratio / 10000;
        sb = b * ratio / 10000;
    } while (!finished);
}
