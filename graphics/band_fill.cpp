// band_fill.cpp -- the bank windows of a frame for workers, and their colours.
#include "graphics/band_fill.h"

#include "graphics/frame_buffer_parts.h"
#include "platform/dos/heap.h"

bool OpenBandFrame(BandFrame& f) {
    if (!PatternSpansInstalled()) return false;
    f.lineBytes = FrameLineBytes;
    f.pixelBytes = PixelBytes();
    f.window = Window;
    f.heapFree = HeapMaxAvail();
    const uint32_t end = (static_cast<uint32_t>(MaxY) + 1) * FrameLineBytes;
    const uint32_t banks = (end + 0xFFFF) >> 16;
    const uint16_t kept = CurrentBank;
    f.linear = nullptr;
    bool run = true;  // every window so far where the run of bank 0's has it
    for (uint32_t b = 0; b < banks && run; ++b) {
        SwitchBank(static_cast<uint16_t>(b));
        uint8_t* window = WriteWindow();
        if (b == 0) f.linear = window;
        run = window && window == f.linear + (b << 16);
    }
    SwitchBank(kept);  // as the drawing left it
    return run;
}

void SetBandColor(BandPainter& p, Rgb colour) {
    if (p.coloured && p.colour == colour) return;
    BuildPatternUnits(colour, p.units);
    p.colour = colour;
    p.coloured = true;
    p.rowMask = PhysicalBits == 24 ? 0 : 3;
    p.wideBytes = 0;
}
