// frame_buffer_parts.h -- what the frame-buffer driver files share, for graphics/ only:
// the installed mode's geometry, bank-paged addresses and the per-family installers.
//
// frame_buffer.cpp installs the drivers and converts rows; bank_switching.cpp
// pages banks and splits transfers; planar_drivers.cpp serves the 1- and 4-bit
// modes (eight pixels a byte, 4 bits in planes); packed_drivers.cpp the 8-,
// 15/16- and 24-bit modes (whole bytes a pixel).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "graphics/colors.h"
#include "graphics/frame_buffer.h"
#include "graphics/graphics_state.h"
#include "graphics/short_copy.h"
#include "platform/machine/memory.h"

// Geometry of the installed mode, copied once by InstallDirectDrivers.
extern uint32_t FrameLineBytes;  // bytesPerLine (planar: of one plane)
extern bool FrameBlueFirst;      // 24-bit pixels stored blue first

inline uint32_t LineOffset(int16_t y) {
    return static_cast<uint16_t>(y) * FrameLineBytes;
}

// Window address of a frame-buffer offset, its bank paged in.
inline uint32_t WindowAddress(uint32_t offset) {
    SwitchBank(static_cast<uint16_t>(offset >> 16));
    return FrameWindowLinear + (offset & 0xFFFF);
}

// The write window's 64 KiB at FrameWindowLinear for the bank paged in, kept
// while neither VideoWindowEpoch nor FrameWindowLinear moves; nullptr where
// writes go through the card byte by byte (planar and text modes, no window).
extern uint8_t* CachedWindow;
extern uint32_t CachedWindowLinear, CachedWindowEpoch;
uint8_t* FetchWriteWindow();
inline uint8_t* WriteWindow() {
    return CachedWindowEpoch == VideoWindowEpoch && CachedWindowLinear == FrameWindowLinear
               ? CachedWindow
               : FetchWriteWindow();
}

// WriteFrameRun and FillFrameRun with the run in one bank written straight.
inline void WriteSpanBytes(uint32_t offset, const uint8_t* data, uint32_t count) {
    if ((offset & 0xFFFF) + count <= 0x10000) {
        SwitchBank(static_cast<uint16_t>(offset >> 16));
        if (uint8_t* window = WriteWindow()) {
            CopyShort(window + (offset & 0xFFFF), data, count);
            return;
        }
    }
    WriteFrameRun(offset, data, count);
}
inline void FillSpanBytes(uint32_t offset, uint32_t count, uint8_t value) {
    if ((offset & 0xFFFF) + count <= 0x10000) {
        SwitchBank(static_cast<uint16_t>(offset >> 16));
        if (uint8_t* window = WriteWindow()) {
            FillShort(window + (offset & 0xFFFF), value, count);
            return;
        }
    }
    FillFrameRun(offset, count, value);
}

// The spans of the packed modes' own span drivers (SpanSolid8,
// SpanPatternBytes) written straight into the write window by a caller that
// draws many of them (FillPolygon): the same bytes, without a call and its
// checks per span. OpenDirectSpans fills it; a span outside the bank paged in
// has its bank paged in (DirectSpanAside), one across a bank edge or outside
// the bytes prepared goes through Drivers.Span.
struct DirectSpans {
    uint8_t* window = nullptr;  // host bytes of the write window of `bank`
    uint32_t bank = 0;          // CurrentBank; ~0u: no window, every span aside
    uint32_t lineBytes = 0;     // FrameLineBytes
    uint32_t pixelBytes = 1;
    const uint8_t* rows[4] = {};            // the pattern rows or units; nullptr: one byte, `solid`
    uint32_t rowStart = 0;                  // the line's byte at rows[j][0]
    uint32_t builtFirst = 0, builtEnd = 0;  // line bytes the rows hold the colour for
    uint8_t solid = 0;                      // the index byte of SpanSolid8
    uint32_t columnsFirst = 0, columnsEnd = 0;  // line bytes of the columns given
};

// True when the table's Span writes solid or pattern bytes (Drivers.direct): d holds the
// window and the colour's bytes of pixels x1 .. x2 (the pattern units of a
// narrow polygon, else the pattern rows, those bytes built).
bool OpenDirectSpans(DirectSpans& d, int16_t x1, int16_t x2);
// A span the window cannot take as it stands: its bank paged in and the span
// written, or drawn by Drivers.Span; the window and bank fetched anew.
void DirectSpanAside(DirectSpans& d, int16_t x1, int16_t x2, int16_t y);
// Pages `bank` in and fetches its window; false when it has none.
bool PageDirectBank(DirectSpans& d, uint16_t bank);

// How a span's bytes go into the window: one byte repeated, or the bytes of
// the line's pattern row (write(to, line, start, count): `count` bytes for
// the line's bytes from `start` on, at `to`).
struct SolidBytes {
    uint8_t value;
    void operator()(uint8_t* to, int32_t /*line*/, uint32_t /*start*/, uint32_t count) const {
        FillShort(to, value, count);
    }
};
struct RowBytes {
    const uint8_t* rows[4];
    uint32_t rowStart;  // the line's byte at rows[j][0]
    void operator()(uint8_t* to, int32_t line, uint32_t start, uint32_t count) const {
        CopyShort(to, rows[line & 3] + (start - rowStart), count);
    }
};
inline RowBytes RowBytesOf(const DirectSpans& d) {
    return {{d.rows[0], d.rows[1], d.rows[2], d.rows[3]}, d.rowStart};
}

// What Drivers.Span(x1, x2, y) would write (x1 <= x2, inside the screen).
inline void WriteDirectSpan(DirectSpans& d, int16_t x1, int16_t x2, int16_t y) {
    const uint32_t start = static_cast<uint32_t>(x1) * d.pixelBytes;
    const uint32_t count = static_cast<uint32_t>(x2 - x1 + 1) * d.pixelBytes;
    const uint32_t offset = static_cast<uint32_t>(y) * d.lineBytes + start;
    const uint32_t at = offset & 0xFFFF;
    if ((offset >> 16) != d.bank || at + count > 0x10000 || start < d.builtFirst ||
        start + count > d.builtEnd) [[unlikely]] {
        DirectSpanAside(d, x1, x2, y);
        return;
    }
    if (!d.rows[0])
        FillShort(d.window + at, d.solid, count);
    else
        CopyShort(d.window + at, d.rows[y & 3] + (start - d.rowStart), count);
}

// The same for the spans of lines y .. y + n - 1, x1[i] .. x2[i] on line
// y + i (none where x1[i] > x2[i]), all within the columns given to
// OpenDirectSpans (their pattern bytes are built).
void WriteDirectSpans(DirectSpans& d, int32_t y, int32_t n, const int32_t* x1, const int32_t* x2);

// Palette depths: PutRGB dithers to an index, GetRGB looks the index up (frame_buffer.cpp).
void PutRgbIndexed(int16_t x, int16_t y, Rgb rgb);
void GetRgbIndexed(int16_t x, int16_t y, Rgb& rgb);

// planar_drivers.cpp: PutIndex, GetIndex, PutRGB, GetRGB, Span, PlotPixel and
// `direct` for 1 and 4 bits; the rows of WritePixelRow / ReadPixelRow; the fast path's nesting
// count back to 0 (a new mode).
void InstallPlanarDrivers(bool pattern);
void WritePlanarRow(int16_t x1, int16_t x2, int16_t y, const uint8_t* values);
void ReadPlanarRow(int16_t x1, int16_t x2, int16_t y, uint8_t* values);
void ResetPlanarFastPath();

// packed_drivers.cpp: the same for 8, 15, 16 and 24 bits; the colour of
// a 15- or 16-bit word.
void InstallPackedDrivers(bool pattern);
Rgb ExpandWord(uint16_t word);
// True when Drivers.Span is the packed modes' pattern span (not buffered).
bool PatternSpansInstalled();
