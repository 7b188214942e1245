// fill_spans.h -- where the polygon fill's spans go: the span driver, straight
// into the write window or into a band's frame (included by polygon_fill.cpp alone: everything here has internal
// linkage).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/band_fill.h"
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
    void operator()(int32_t x1, int32_t x2, int32_t y) const {
        WriteDirectSpan(*direct, static_cast<int16_t>(x1), static_cast<int16_t>(x2),
                        static_cast<int16_t>(y));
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
    void operator()(int32_t x1, int32_t x2, int32_t y) const { WriteBandSpan(*painter, x1, x2, y); }
};

}  // namespace
