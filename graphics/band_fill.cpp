// band_fill.cpp -- the bank windows of a frame for workers, and their colours.
#include "graphics/band_fill.h"

#include "graphics/frame_buffer_parts.h"
#include "platform/heap.h"

bool OpenBandFrame(BandFrame& f) {
    if (!PatternSpansInstalled()) return false;
    f.lineBytes = FrameLineBytes;
    f.pixelBytes = PixelBytes();
    f.window = Window;
    f.heapFree = HeapMaxAvail();
    const uint32_t end = (static_cast<uint32_t>(MaxY) + 1) * FrameLineBytes;
    const uint32_t banks = (end + 0xFFFF) >> 16;
    if (banks > BandFrameBanks) return false;
    const uint16_t kept = CurrentBank;
    for (uint32_t b = 0; b < banks; ++b) {
        SwitchBank(static_cast<uint16_t>(b));
        f.banks[b] = WriteWindow();
        if (!f.banks[b]) return false;
    }
    SwitchBank(kept);  // as the drawing left it
    f.linear = f.banks[0];
    for (uint32_t b = 1; b < banks && f.linear; ++b)
        if (f.banks[b] != f.banks[0] + (b << 16)) f.linear = nullptr;
    return true;
}

void SetBandColor(BandPainter& p, Rgb colour) {
    if (p.coloured && p.colour == colour) return;
    BuildPatternUnits(colour, p.units);
    p.colour = colour;
    p.coloured = true;
    p.rowMask = PhysicalBits == 24 ? 0 : 3;
    p.wideBytes = 0;
}
