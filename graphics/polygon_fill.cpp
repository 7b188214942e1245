// polygon_fill.cpp -- scan conversion of polygons with edge walkers.
#include "graphics/polygon_fill.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "graphics/drivers.h"
#include "graphics/edge_walkers.h"
#include "graphics/fill_spans.h"
#include "graphics/frame_buffer_parts.h"
#include "platform/dos/heap.h"

namespace {

constexpr int16_t Separator = -32768;

// A crossing as one sortable word: from the top, the smaller x (16 bits,
// biased), the edge's place in the list (ties as a stable sort) and the larger x.
using SortedCrossing = uint64_t;

// Walkers, crossings and the edges ordered by top row: two edges a point.
struct WorkArea {
    EdgeWalker* walkers = nullptr;
    SortedCrossing* crossings = nullptr;
    int32_t* byTop = nullptr;
    int32_t capacity = 0;  // edges
    int32_t count = 0;     // edges added
    int32_t maxY = 0;      // last scan line of the window: where edges end
    int32_t stop = 0;      // last scan line walked: maxY, or the band's last line
};

constexpr std::size_t BytesPerPoint = 144;  // the low-memory rule's: two edges of 72 bytes

// Room for `points` points, or as many as the largest free heap block holds;
// returns how many. The arrays are the thread's own, kept between polygons.
uint16_t OpenWorkArea(WorkArea& w, uint16_t points) {
    const auto usable =
        static_cast<uint16_t>(std::min<std::size_t>(points, Limits.heapFree / BytesPerPoint));
    thread_local std::vector<EdgeWalker> walkers;
    thread_local std::vector<SortedCrossing> crossings;
    thread_local std::vector<int32_t> byTop;
    w.capacity = 2 * usable;
    if (walkers.size() < std::size_t(w.capacity))
        walkers.resize(w.capacity), crossings.resize(w.capacity), byTop.resize(w.capacity);
    w.walkers = walkers.data(), w.crossings = crossings.data(), w.byTop = byTop.data();
    return usable;
}

bool SamePoint(const int16_t* p, uint16_t i, uint16_t j) {
    return p[2 * i] == p[2 * j] && p[2 * i + 1] == p[2 * j + 1];
}

// The walker of the edge from point `from` to point `to` of p; on equal rows
// `from` is the upper end.
[[gnu::always_inline]] inline void StartEdgeBetween(EdgeWalker& e, const int16_t* p, int32_t from,
                                                    int32_t to, int32_t maxY) {
    const bool up = p[2 * to + 1] < p[2 * from + 1];
    const int32_t top = up ? to : from, bottom = up ? from : to;
    StartEdge(e, p[2 * top], p[2 * top + 1], p[2 * bottom], p[2 * bottom + 1], maxY);
}

// Edge list of the contours: horizontal edges doubled, closing edges single.
void BuildEdges(WorkArea& w, uint16_t count, const int16_t* p) {
    auto add = [&](uint32_t from, uint32_t to) {
        if (w.count < w.capacity)  // always: two edges per point fit
            StartEdgeBetween(w.walkers[w.count++], p, int32_t(from), int32_t(to), w.maxY);
    };
    uint32_t start = 0;  // first point of the open contour; count when none is open
    while (start < count && p[2 * start] == Separator) ++start;
    for (uint32_t i = start + 1; i < count; ++i) {
        if (SamePoint(p, i, i - 1)) continue;
        if (p[2 * i] == Separator) {
            if (!SamePoint(p, i - 1, start)) add(i - 1, start);
            // the point after the separator starts the next contour
            do ++i;
            while (i < count && p[2 * i] == Separator);
            start = i;
            continue;
        }
        add(i - 1, i);
        if (p[2 * i + 1] == p[2 * i - 1]) add(i - 1, i);
    }
    if (start < count && !SamePoint(p, count - 1, start)) add(count - 1, start);
}

// Sorts by `less`: a few by insertion (5 % on BM_FillPolygon_Vesa640x480x24_TinyTriangles),
// more by std::sort; with unique keys both give a stable sort's order.
template <class T, class Less>
void SortFew(T* v, int32_t n, Less less) {
    if (n > 16) return std::sort(v, v + n, less);
    for (int32_t i = 1; i < n; ++i) {
        const T x = v[i];
        int32_t j = i;
        for (; j > 0 && less(x, v[j - 1]); --j) v[j] = v[j - 1];
        v[j] = x;
    }
}

SortedCrossing MakeCrossing(Crossing c, int32_t edge) {
    return uint64_t(uint16_t(c.lo) ^ 0x8000u) << 48 | uint64_t(uint32_t(edge)) << 16 |
           (uint16_t(c.hi) ^ 0x8000u);
}
int32_t EdgeOf(SortedCrossing c) {
    return static_cast<int32_t>(c >> 16);
}

// Line y of the n active edges of c (the last scan line: their bottom rows),
// the crossings sorted, the spans of crossings 1 and 2, 3 and 4, ... drawn.
template <class Spans>
void FillLine(EdgeWalker* walkers, SortedCrossing* c, int32_t n, int32_t y, bool bottom,
              Spans& spans) {
    for (int32_t i = 0; i < n; ++i) {
        EdgeWalker& e = walkers[EdgeOf(c[i])];
        c[i] = MakeCrossing(bottom ? WalkBottomLine(e) : WalkLine(e, e.at), EdgeOf(c[i]));
    }
    if (y < Limits.first) return;
    SortFew(c, n, std::less<>());
    for (int32_t i = 0; i + 1 < n; i += 2) {
        const int32_t x1 = std::max<int32_t>(int16_t((c[i] >> 48) ^ 0x8000u), Limits.x1);
        const int32_t x2 = std::min<int32_t>(int16_t((c[i + 1] & 0xFFFF) ^ 0x8000u), Limits.x2);
        if (x1 <= x2) spans(x1, x2, y);
    }
}

// PairSpan drawn, when line y is in the window.
template <class Spans>
[[gnu::always_inline]] inline void DrawPair(Crossing a, Crossing b, int32_t y, Spans& spans) {
    const Span s = PairSpan(a, b);
    if (s.x1 <= s.x2 && y >= Limits.first) spans(s.x1, s.x2, y);
}

// Lines y .. last of two edges, a's first in the list (maxY, the last scan line,
// as their bottom row): stepped into the window where StepLines can, else a span a line.
template <class Spans>
void FillPair(EdgeWalker& ea, EdgeWalker& eb, int32_t y, int32_t last, int32_t maxY, Spans& spans) {
    for (const int32_t steady = std::min(last, maxY - 1); y <= steady;) {
        const int32_t m = StepLines(spans, ea, eb, y, steady - y + 1);
        if (m > 0) {
            y += m;
            continue;
        }
        WalkerState a = ea.at, b = eb.at;  // locals: the spans' stores cannot reach them
        for (const int32_t end = y - m; y < end; ++y)
            DrawPair(WalkLine(ea, a), WalkLine(eb, b), y, spans);
        ea.at = a, eb.at = b;
    }
    if (y == maxY && y <= last) DrawPair(WalkBottomLine(ea), WalkBottomLine(eb), y, spans);
}

// A triangle of three distinct rows, no separator, the middle one not the
// last line: on every line exactly two edges are active, the two from the top
// corner, the third taking over on the middle corner's row. The general
// scan's walkers and spans without its edge list. False for other triangles.
template <class Spans>
bool FillTriangle(const int16_t* p, int32_t maxY, Spans& spans) {
    const int32_t y0 = p[1], y1 = p[3], y2 = p[5];
    if (p[0] == Separator || p[2] == Separator || p[4] == Separator) return false;
    if (y0 == y1 || y1 == y2 || y2 == y0) return false;  // horizontal edges count twice
    const int32_t middle = std::max(std::min(y0, y1), std::min(std::max(y0, y1), y2));
    if (middle == maxY) return false;
    const int32_t stop = std::min(maxY, Limits.last);
    EdgeWalker walkers[3];
    StartEdgeBetween(walkers[0], p, 0, 1, maxY);  // edge 0: point 0 to point 1
    StartEdgeBetween(walkers[1], p, 1, 2, maxY);  // edge 1
    StartEdgeBetween(walkers[2], p, 2, 0, maxY);  // edge 2: the closing edge
    // the two edges from the top corner in list order; `later`, opposite it, joins
    const int32_t top = std::min({y0, y1, y2});
    const int32_t later = y0 == top ? 1 : y1 == top ? 2 : 0;
    const int32_t first = later == 0 ? 1 : 0, second = later == 2 ? 1 : 2;
    const int32_t upperEnd = std::min(middle - 1, stop);  // the line above the middle corner
    FillPair(walkers[first], walkers[second], top, upperEnd, maxY, spans);
    if (upperEnd == stop) return true;
    // the edge that ends in the middle corner leaves; both the others end on the last line
    const int32_t kept = walkers[first].lastY == middle - 1 ? second : first;
    const int32_t lowerEnd = std::min({walkers[kept].lastY, walkers[later].lastY, stop});
    FillPair(walkers[std::min(kept, later)], walkers[std::max(kept, later)], middle, lowerEnd, maxY,
             spans);
    return true;
}

// Orders the edges by top row, in list order on ties.
void OrderByTop(WorkArea& w) {
    for (int32_t i = 0; i < w.count; ++i) w.byTop[i] = i;
    SortFew(w.byTop, w.count, [&](int32_t a, int32_t b) {
        return w.walkers[a].yTop < w.walkers[b].yTop ||
               (w.walkers[a].yTop == w.walkers[b].yTop && a < b);
    });
}

// Lines in bands in which no edge joins or leaves; two edges go by FillPair.
template <class Spans>
void ScanEdges(WorkArea& w, int32_t minY, Spans& spans) {
    OrderByTop(w);
    int32_t next = 0;    // next edge of byTop to become active
    int32_t active = 0;  // crossings[0..active) belong to the active edges
    int32_t y = minY;
    while (y <= w.stop) {
        if (active == 0) {  // nothing to walk before the next edge begins
            if (next == w.count) break;
            y = std::max(y, w.walkers[w.byTop[next]].yTop);
            if (y > w.stop) break;
        }
        // an edge joins on its top row; it is active there in every case
        for (; next < w.count && w.walkers[w.byTop[next]].yTop <= y; ++next)
            w.crossings[active++] = MakeCrossing({0, 0}, w.byTop[next]);
        int32_t bandEnd = next < w.count ? w.walkers[w.byTop[next]].yTop - 1 : w.stop;
        for (int32_t i = 0; i < active; ++i)
            bandEnd = std::min(bandEnd, w.walkers[EdgeOf(w.crossings[i])].lastY);
        bandEnd = std::min(bandEnd, w.stop);
        if (active == 2) {
            const int32_t a = EdgeOf(w.crossings[0]), b = EdgeOf(w.crossings[1]);
            FillPair(w.walkers[std::min(a, b)], w.walkers[std::max(a, b)], y, bandEnd, w.maxY,
                     spans);
        } else {
            for (int32_t line = y; line <= bandEnd; ++line)
                FillLine(w.walkers, w.crossings, active, line, line == w.maxY, spans);
        }
        y = bandEnd + 1;
        int32_t kept = 0;  // edges whose last line was the band's leave
        for (int32_t i = 0; i < active; ++i)
            if (bandEnd < w.walkers[EdgeOf(w.crossings[i])].lastY)
                w.crossings[kept++] = w.crossings[i];
        active = kept;
    }
}

template <class Spans>
void FillWith(uint16_t count, const int16_t* points, Spans&& spans) {
    if (count == 3 && Limits.heapFree >= 3 * BytesPerPoint) {  // the work area would hold it
        const int32_t maxY = std::min<int32_t>(
            std::max<int32_t>({Limits.y1, points[1], points[3], points[5]}), Limits.y2);
        // FillTriangle: 14 % on BM_FillPolygon_Et4000_640x480x256_Triangles
        if (FillTriangle(points, maxY, spans)) return;
    }
    WorkArea w;
    count = OpenWorkArea(w, count);  // low memory shortens the point list
    if (count == 0) return;
    int32_t minY = Limits.y2, maxY = Limits.y1;
    for (uint16_t i = 0; i < count; ++i) {
        if (points[2 * i] == Separator) continue;
        minY = std::min<int32_t>(minY, points[2 * i + 1]);
        maxY = std::max<int32_t>(maxY, points[2 * i + 1]);
    }
    w.maxY = std::min<int32_t>(maxY, Limits.y2);
    w.stop = std::min(w.maxY, Limits.last);
    BuildEdges(w, count, points);
    ScanEdges(w, minY, spans);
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
    Limits = {Window.x1, Window.x2, Window.y1, Window.y2, Window.y1, Window.y2, HeapMaxAvail()};
    DirectSpans direct;
    const auto [first, last] = ColumnsOf(count, points);
    // straight into the window: 17 % on BM_FillOnly and BM_FillPolygon_Vesa640x480x24_TinyTriangles
    if (OpenDirectSpans(direct, std::max(first, Window.x1), std::min(last, Window.x2)))
        FillWith(count, points, WindowSpans{&direct});
    else
        FillWith(count, points, DriverSpans{Drivers.Span});
}

void FillPolygonInBand(BandPainter& p, uint16_t count, const int16_t* points) {
    if (count == 0 || !points) return;
    const ClipWindow& w = p.frame->window;
    Limits = {w.x1, w.x2, w.y1, w.y2, w.y1, w.y2, p.frame->heapFree};
    Limits.first = std::max(Limits.first, p.first);  // the band's lines of the window's
    Limits.last = std::min(Limits.last, p.last);
    if (Limits.first > Limits.last) return;
    FillWith(count, points, BandSpans{&p});
}
