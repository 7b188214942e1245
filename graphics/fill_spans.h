// fill_spans.h -- where the polygon fill's spans go: the span driver, straight
// into the write window (whole chunks of lines at a time) or into a band's
// frame (included by polygon_fill.cpp alone: everything here has internal
// linkage).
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
constexpr int32_t ShortBandLines = 3;  // a band's last lines, walked: too few for the steppers

// Lines 0 .. n - 1 of two steady walkers a and b, a's edge first in the
// list: line i's span (x1 > x2: none) from the smaller x to the larger x of
// the crossing that sorts second -- the one with the larger smaller x, b on
// a tie -- handed to span(i, x1, x2).
template <bool SteepA, bool SteepB, class Span>
void StepPair(LineStepper& a, LineStepper& b, int32_t n, Span span) {
    // locals: the span's stores cannot reach them
    LineStepper sa = a, sb = b;
    for (int32_t i = 0; i < n; ++i) {
        const Ends lineA = StepLine<SteepA>(sa), lineB = StepLine<SteepB>(sb);
        span(i, std::min(lineA.first, lineB.first),
             lineA.first <= lineB.first ? lineB.last : lineA.last);
    }
    a = sa, b = sb;
}

template <class Span>
void StepPair(LineStepper& a, LineStepper& b, int32_t n, Span span) {
    if (a.steep && b.steep)
        StepPair<true, true>(a, b, n, span);
    else if (a.steep)
        StepPair<true, false>(a, b, n, span);
    else if (b.steep)
        StepPair<false, true>(a, b, n, span);
    else
        StepPair<false, false>(a, b, n, span);
}

// Where the spans go: the span driver, straight into the write window, or
// into a band's frame. spans(x1, x2, y) draws one span inside the window.
struct DriverSpans {
    void (*span)(int16_t, int16_t, int16_t);
    void operator()(int32_t x1, int32_t x2, int32_t y) const {
        span(static_cast<int16_t>(x1), static_cast<int16_t>(x2), static_cast<int16_t>(y));
    }
};
struct WindowSpans {
    DirectSpans* direct;
    bool insideColumns;  // the points' columns inside the window's
    void operator()(int32_t x1, int32_t x2, int32_t y) const {
        WriteDirectSpan(*direct, static_cast<int16_t>(x1), static_cast<int16_t>(x2),
                        static_cast<int16_t>(y));
    }
};

// The spans of lines y .. y + n - 1, x1[i] .. x2[i] on line y + i (none
// where x1[i] > x2[i]), all inside the columns of the polygon's points.
template <class Spans>
void WriteLines(Spans spans, int32_t y, int32_t n, const int32_t* x1, const int32_t* x2) {
    for (int32_t i = 0; i < n; ++i)
        if (x1[i] <= x2[i]) spans(x1[i], x2[i], y + i);
}
void WriteLines(WindowSpans spans, int32_t y, int32_t n, const int32_t* x1, const int32_t* x2) {
    WriteDirectSpans(*spans.direct, y, n, x1, x2);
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

// The steady lines y .. y + n - 1 of a and b stepped and their spans
// written (lines above the window stepped only).
template <class Spans>
void StepAndWrite(Spans spans, LineStepper& a, LineStepper& b, int32_t y, int32_t n) {
    int32_t x1[ChunkLines], x2[ChunkLines];
    const int32_t left = Limits.x1, right = Limits.x2;
    StepPair(a, b, n, [&x1, &x2, left, right](int32_t i, int32_t from, int32_t to) {
        x1[i] = std::max(from, left);
        x2[i] = std::min(to, right);
    });
    const int32_t first = std::max(0, Limits.first - y);
    if (first < n) WriteLines(spans, y + first, n - first, x1 + first, x2 + first);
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

// A fused line's span put into the window: line y + i at window + lineAt
// (wrapping below the window when the bank begins within the line). Inside
// the window's columns a stepped line's span is never empty, and never cut.
template <uint32_t Bytes, class Write>
struct FusedSpans {
    uint8_t* window;
    uint32_t lineAt, lineBytes;
    int32_t y;
    Write write;
    void operator()(int32_t i, int32_t x1, int32_t x2) {
        const uint32_t start = static_cast<uint32_t>(x1) * Bytes;
        write(window + (lineAt + start), y + i, start, static_cast<uint32_t>(x2 - x1 + 1) * Bytes);
        lineAt += lineBytes;
    }
};

template <uint32_t Bytes, class Write>
void StepFused(const DirectSpans& d, Write write, LineStepper& a, LineStepper& b, int32_t y,
               int32_t n) {
    const uint32_t lineAt = static_cast<uint32_t>(y) * d.lineBytes - (d.bank << 16);
    StepPair(a, b, n, FusedSpans<Bytes, Write>{d.window, lineAt, d.lineBytes, y, write});
}

// In the window: stepped and written in one loop where FusedLines lets, else
// as the other spans. Fused: 14 % on BM_FillPolygon_Et4000_640x480x256_Triangles.
void StepAndWrite(WindowSpans spans, LineStepper& a, LineStepper& b, int32_t y, int32_t n) {
    const DirectSpans& d = *spans.direct;
    while (n > 0) {
        const int32_t m = FusedLines(spans, y, n);
        if (m <= 0)
            StepAndWrite<WindowSpans>(spans, a, b, y, -m);
        else if (!d.rows[0])
            StepFused<1>(d, SolidBytes{d.solid}, a, b, y, m);
        else if (d.pixelBytes == 1)
            StepFused<1>(d, RowBytesOf(d), a, b, y, m);
        else if (d.pixelBytes == 2)
            StepFused<2>(d, RowBytesOf(d), a, b, y, m);
        else
            StepFused<3>(d, RowBytesOf(d), a, b, y, m);
        y += std::abs(m), n -= std::abs(m);
    }
}

}  // namespace
