// fill_spans.h -- where the polygon fill's spans go: the span driver, or
// straight into the write window, whole chunks of lines at a time (included by
// polygon_fill.cpp alone: everything here has internal linkage).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/band_fill.h"
#include "graphics/edge_walkers.h"
#include "graphics/frame_buffer_parts.h"
#include "graphics/graphics_state.h"
#include "graphics/short_copy.h"

namespace {

// The columns and lines one fill draws: the window's, or a band of its lines
// for one of several workers (the window's last line still ends the edges).
struct FillLimits {
    int32_t x1 = 0, x2 = 0;       // the window's columns
    int32_t y1 = 0, y2 = 0;       // the window's lines
    int32_t first = 0, last = 0;  // the lines drawn: y1 .. y2, or a band's within them
    std::size_t heapFree = 0;     // HeapMaxAvail: the work area's low-memory rule
};
thread_local FillLimits Limits;  // set by every fill on entry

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
    const int32_t left = Limits.x1, right = Limits.x2;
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
    bool insideColumns;  // the points' columns inside the window's
    void operator()(int32_t x1, int32_t x2, int32_t y) const { WriteBandSpan(*painter, x1, x2, y); }
    void Lines(int32_t y, int32_t n, const int32_t* x1, const int32_t* x2) const {
        for (int32_t i = 0; i < n; ++i)
            if (x1[i] <= x2[i]) WriteBandSpan(*painter, x1[i], x2[i], y + i);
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
    StepPairSpans<Bytes>(a, b, y, n, to, RowBytesOf(d), endsA, endsB);
}

// The steady lines y .. y + n - 1 of a and b stepped and their spans written
// (lines above the window stepped only), as StepPairLines and Lines would.
template <class Spans>
void StepThenWrite(Spans spans, LineStepper& a, LineStepper& b, int32_t y, int32_t n, Ends& endsA,
                   Ends& endsB) {
    int32_t x1[ChunkLines], x2[ChunkLines];
    StepPairLines(a, b, n, x1, x2, endsA, endsB);
    const int32_t first = std::max(0, Limits.first - y);
    if (first < n) spans.Lines(y + first, n - first, x1 + first, x2 + first);
}
void StepAndWrite(DriverSpans spans, LineStepper& a, LineStepper& b, int32_t y, int32_t n,
                  Ends& endsA, Ends& endsB) {
    StepThenWrite(spans, a, b, y, n, endsA, endsB);
}
// A span's bytes from the painter's pattern.
struct BandBytes {
    BandPainter* painter;
    void operator()(uint8_t* to, int32_t line, uint32_t start, uint32_t count) const {
        CopyBandPattern(*painter, to, line, start, count);
    }
};

// In a band: stepped and written in one loop where the lines are drawn and
// the polygon lies inside the window's columns, else as StepPairLines and Lines.
void StepAndWrite(BandSpans spans, LineStepper& a, LineStepper& b, int32_t y, int32_t n,
                  Ends& endsA, Ends& endsB) {
    const BandFrame& f = *spans.painter->frame;
    if (!spans.insideColumns || y < Limits.first) {
        StepThenWrite(spans, a, b, y, n, endsA, endsB);
        return;
    }
    const ChunkWindow to{f.linear, static_cast<uint32_t>(y) * f.lineBytes, f.lineBytes};
    const BandBytes write{spans.painter};
    if (f.pixelBytes == 1)
        StepPairSpans<1>(a, b, y, n, to, write, endsA, endsB);
    else if (f.pixelBytes == 2)
        StepPairSpans<2>(a, b, y, n, to, write, endsA, endsB);
    else
        StepPairSpans<3>(a, b, y, n, to, write, endsA, endsB);
}

// How many of the n lines from y can go fused, their bank paged in: none when
// the polygon reaches past the window's columns, else those in the window's
// lines whose bytes from the leftmost column to the rightmost lie in the bank
// of line y's. Every line has a span then, so line y's would page that bank
// in. Negative: as many lines to write the other way.
int32_t FusedLines(WindowSpans spans, int32_t y, int32_t n) {
    DirectSpans& d = *spans.direct;
    if (!d.window || !spans.insideColumns) return -n;
    if (y < Limits.first) return -std::min(n, Limits.first - y);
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

}  // namespace
