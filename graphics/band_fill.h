// band_fill.h -- filled polygons drawn by several workers at once, each into
// its own band of the window's lines.
//
// OpenBandFrame, called on the thread that owns the emulated machine, pages
// every bank of the packed mode's frame in once and keeps the host bytes of
// the frame when the banks' windows follow one another there, so that
// workers write without paging or any other call into the machine.
// A BandPainter is one worker's: its band of lines and its colour's pattern.
// FillPolygonInBand sets exactly the pixels FillPolygon sets on the band's
// lines, with the same bytes (the lines above are walked, not drawn; those
// below are left). Bands of disjoint lines may be filled at the same time.
#pragma once

#include <cstdint>

#include "graphics/colors.h"
#include "graphics/graphics_state.h"

struct BandFrame {
    uint8_t* linear = nullptr;  // the frame's bytes: bank b's window at linear + b × 64 KiB
    uint32_t lineBytes = 0, pixelBytes = 0;
    ClipWindow window;         // the window the fill clips to
    std::size_t heapFree = 0;  // HeapMaxAvail when opened: the fill's low-memory rule
};

// True when the mode's spans are the packed pattern spans (8, 15, 16 and 24
// bits, not buffered) and the banks' windows are one run of host bytes: f
// is ready. False: draw on one thread.
bool OpenBandFrame(BandFrame& f);

inline constexpr uint32_t BandWideBytes = 32 * PatternUnitBytes;  // a long span's pattern rows

struct BandPainter {
    const BandFrame* frame = nullptr;
    int32_t first = 0, last = -1;  // the band's lines
    Rgb colour{};
    bool coloured = false;                    // units hold `colour`
    uint32_t rowMask = 3;                     // line y takes row y & rowMask (24 bits: all alike)
    uint32_t wideBytes = 0;                   // bytes of wideRows that hold it too
    uint8_t units[4][PatternUnitBytes] = {};  // BuildPatternUnits of the colour
    uint8_t wideRows[4][BandWideBytes] = {};  // the units repeated, for long spans
};

// The colour of the polygons that follow (SetDrawColor's, as a pattern).
void SetBandColor(BandPainter& p, Rgb colour);

// FillPolygon's pixels on lines p.first .. p.last, in p's colour.
void FillPolygonInBand(BandPainter& p, uint16_t count, const int16_t* points);
