// fill_spans.h -- where the polygon fill's spans go: the span driver, straight into
// the write window or into a band's frame (internal to polygon_fill.cpp).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "graphics/band_fill.h"
#include "graphics/edge_walkers.h"
#include "graphics/frame_buffer_parts.h"
#include "graphics/graphics_state.h"
#include "graphics/short_copy.h"

namespace {

// What one fill draws: the window, or a band of its lines for one of several workers.
struct FillLimits {
    int32_t x1 = 0, x2 = 0;       // the window's columns
    int32_t y1 = 0, y2 = 0;       // the window's lines
    int32_t first = 0, last = 0;  // the lines drawn: y1 .. y2, or a band's within them
    std::size_t heapFree = 0;     // HeapMaxAvail: the work area's low-memory rule
};
thread_local FillLimits Limits;  // set by every fill on entry

// spans(x1, x2, y) draws one span inside the window.
struct DriverSpans {
    void (*span)(int16_t, int16_t, int16_t);
    void operator()(int32_t x1, int32_t x2, int32_t y) const {
        span(int16_t(x1), int16_t(x2), int16_t(y));
    }
};
struct WindowSpans {
    DirectSpans* direct;
    void operator()(int32_t x1, int32_t x2, int32_t y) const {
        WriteDirectSpan(*direct, int16_t(x1), int16_t(x2), int16_t(y));
    }
};

// FillLine's span of crossings a and b (a's edge first in the list), in the window's
// columns: the smaller x to the larger x of the one sorting second (b on a tie).
struct Span {
    int32_t x1, x2;
};
[[gnu::always_inline]] inline Span PairSpan(Crossing a, Crossing b) {
    return {std::max(std::min(a.lo, b.lo), Limits.x1),
            std::min(a.lo <= b.lo ? b.hi : a.hi, Limits.x2)};
}

// Lines y .. y + n - 1 of two steady walkers straight into the window (line y
// at lineAt, wrapping where the bank begins within it), `Bytes` a pixel.
template <bool SteepA, bool SteepB, uint32_t Bytes, class Write>
void StepInBank(const DirectSpans& d, Write write, EdgeWalker& ea, EdgeWalker& eb, int32_t y,
                int32_t n) {
    LineStepper<SteepA> a = StepperOf<SteepA>(ea);
    LineStepper<SteepB> b = StepperOf<SteepB>(eb);
    uint32_t lineAt = static_cast<uint32_t>(y) * d.lineBytes - (d.bank << 16);
    for (int32_t i = 0; i < n; ++i, lineAt += d.lineBytes) {
        const Span s = PairSpan(a.Step(), b.Step());
        if (s.x1 > s.x2) continue;
        const uint32_t start = static_cast<uint32_t>(s.x1) * Bytes;
        write(d.window + (lineAt + start), y + i, start,
              static_cast<uint32_t>(s.x2 - s.x1 + 1) * Bytes);
    }
    a.Store(ea), b.Store(eb);
}
template <uint32_t Bytes, class Write>
void StepInBank(const DirectSpans& d, Write write, EdgeWalker& a, EdgeWalker& b, int32_t y,
                int32_t n) {
    const bool steepA = a.dy > a.dx, steepB = b.dy > b.dx;
    if (steepA && steepB)
        StepInBank<true, true, Bytes>(d, write, a, b, y, n);
    else if (steepA)
        StepInBank<true, false, Bytes>(d, write, a, b, y, n);
    else if (steepB)
        StepInBank<false, true, Bytes>(d, write, a, b, y, n);
    else
        StepInBank<false, false, Bytes>(d, write, a, b, y, n);
}

// Lines y .. y + n - 1 (not the last scan line) of a and b stepped into the window
// where both are steady and the lines lie in the bank paged in: how many, or minus as
// many to draw a span at a time. 11 % on BM_FillPolygon_Et4000_640x480x256_Triangles.
template <class Spans>
int32_t StepLines(Spans&, EdgeWalker&, EdgeWalker&, int32_t, int32_t n) {
    return -n;
}
inline int32_t StepLines(WindowSpans& spans, EdgeWalker& a, EdgeWalker& b, int32_t y, int32_t n) {
    const DirectSpans& d = *spans.direct;
    if (!d.window || n < 4) return -n;  // too few lines for the steppers
    if (y < Limits.first) return -std::min(n, Limits.first - y);
    const uint32_t low = static_cast<uint32_t>(y) * d.lineBytes + d.columnsFirst;
    if (!Steady(a) || !Steady(b) || (low >> 16) != d.bank) return -1;
    const int64_t bankEnd = int64_t(d.bank + 1) << 16;  // the lines whose columns end before it:
    const int32_t m =
        static_cast<int32_t>(std::min<int64_t>(n, (bankEnd - d.columnsEnd) / d.lineBytes - y + 1));
    if (m <= 0) return -1;
    if (!d.rows[0])
        StepInBank<1>(d, SolidBytes{d.solid}, a, b, y, m);
    else if (d.pixelBytes == 1)
        StepInBank<1>(d, RowBytesOf(d), a, b, y, m);
    else if (d.pixelBytes == 2)
        StepInBank<2>(d, RowBytesOf(d), a, b, y, m);
    else
        StepInBank<3>(d, RowBytesOf(d), a, b, y, m);
    return m;
}

// Bytes first .. first + count - 1 of line y's pattern in p's colour to `to`:
// from the units, or for a long run from the rows repeating them (built as
// far as the runs of a colour reach). Both begin at a line's start.
inline void CopyBandPattern(BandPainter& p, uint8_t* to, int32_t y, uint32_t first,
                            uint32_t count) {
    uint32_t at = first % PatternUnitBytes;
    const uint32_t j = static_cast<uint32_t>(y) & p.rowMask;
    if (at + count <= PatternUnitBytes) {
        CopyShort(to, p.units[j] + at, count);
        return;
    }
    const uint32_t reach = std::min(BandWideBytes, at + count + PatternUnitBytes - 1) /
                           PatternUnitBytes * PatternUnitBytes;
    for (; p.wideBytes < reach; p.wideBytes += PatternUnitBytes)
        for (uint32_t r = 0; r <= p.rowMask; ++r)
            std::memcpy(p.wideRows[r] + p.wideBytes, p.units[r], PatternUnitBytes);
    const uint8_t* row = p.wideRows[j];
    while (count > 0) {  // BandWideBytes is a whole number of units
        const uint32_t n = std::min(count, BandWideBytes - at);
        CopyShort(to, row + at, n);
        to += n, count -= n, at = 0;
    }
}

// What the pattern span driver writes for x1 .. x2 on line y, into the frame's bytes.
inline void WriteBandSpan(BandPainter& p, int32_t x1, int32_t x2, int32_t y) {
    const BandFrame& f = *p.frame;
    const uint32_t start = static_cast<uint32_t>(x1) * f.pixelBytes;
    const uint32_t count = static_cast<uint32_t>(x2 - x1 + 1) * f.pixelBytes;
    CopyBandPattern(p, f.linear + static_cast<uint32_t>(y) * f.lineBytes + start, y, start, count);
}

struct BandSpans {
    BandPainter* painter;
    void operator()(int32_t x1, int32_t x2, int32_t y) const { WriteBandSpan(*painter, x1, x2, y); }
};

}  // namespace
