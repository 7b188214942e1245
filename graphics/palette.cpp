// palette.cpp -- palettes: the nearest entry, loading into the DAC, the shade palette.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "cardcfg/card_table.h"
#include "graphics/buffered_drawing.h"
#include "graphics/colors.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/ports.h"

namespace {

// Finds the palette entry nearest to a colour, loads palettes into the DAC or their logical copy,
// and generates a 256-entry shade palette. The search takes its squares from a table indexed by
// channel difference plus 255. SetPalette chooses the destination by buffering, dithering and
// pixel depth, and its branch for at most 8 physical bits goes on to WritePaletteRegisters and the
// ports.
constexpr std::array<uint16_t, 511> MakeSquares() {
    std::array<uint16_t, 511> t{};
    for (int d = -255; d <= 255; ++d) t[d + 255] = static_cast<uint16_t>(d * d);
    return t;
}

}  // namespace

extern const std::array<uint16_t, 511> SquaresTable = MakeSquares();

const Rgb BaseColors[16] = {
    {0, 0, 0},     {0, 128, 255},   {128, 255, 0}, {0, 255, 128},   {255, 0, 128}, {128, 0, 255},
    {255, 128, 0}, {171, 171, 171}, {85, 85, 85},  {0, 0, 255},     {0, 255, 0},   {0, 255, 255},
    {255, 0, 0},   {255, 0, 255},   {255, 255, 0}, {255, 255, 255},
};

// Entries rank by their largest channel difference, weighted in ranges of more than 64 entries,
// then by the sum of squares; a full tie keeps the lower index. For (10,10,10) in a small range,
// (20,10,10) and (20,20,10) both have coarse 10, but fine 100 beats 200. An empty range returns
// first.
uint16_t NearestPaletteIndex(Rgb rgb, const Rgb* palette, uint16_t first, uint16_t last) {
    const bool large = last - first > 63;
    uint16_t best = first;
    int bestCoarse = 1 << 30;
    int32_t bestFine = 0;
    for (int i = first; i <= last; ++i) {
        const int dr = rgb.r - palette[i].r, dg = rgb.g - palette[i].g, db = rgb.b - palette[i].b;
        const int coarse = large ? std::max({2 * std::abs(dr), 4 * std::abs(dg), std::abs(db)})
                                 : std::max({std::abs(dr), std::abs(dg), std::abs(db)});
        if (coarse > bestCoarse) continue;
        const int32_t fine =
            large
                ? 8 * SquaresTable[dr + 255] + 32 * SquaresTable[dg + 255] + SquaresTable[db + 255]
                : SquaresTable[dr + 255] + SquaresTable[dg + 255] + SquaresTable[db + 255];
        if (coarse < bestCoarse || fine < bestFine) {
            best = static_cast<uint16_t>(i);
            bestCoarse = coarse;
            bestFine = fine;
        }
        if (coarse == 0) break;  // exact match: no later entry can win
    }
    return best;
}

void SetPalette(const Rgb* palette) {
    if (Buffered) {
        std::memmove(BufferPalette, palette, 256 * sizeof(Rgb));
        return;
    }
    const bool directColour = LogicalBits == 15 || LogicalBits == 16 || LogicalBits == 24;
    // Passing HardwarePalette itself skips this branch, so with at most 8 physical bits it is
    // written to the registers again.
    if ((DitherActive || directColour) && palette != HardwarePalette) {
        std::memmove(LogicalPalette, palette, sizeof LogicalPalette);
    } else if (PhysicalBits <= 8) {
        WritePaletteRegisters(palette, 0, static_cast<uint16_t>(1u << PhysicalBits));
    } else if (LogicalBits == 1 || LogicalBits == 4 || LogicalBits == 8) {
        std::memmove(LogicalPalette, palette, sizeof LogicalPalette);
    }
}

void WritePaletteRegisters(const Rgb* palette, uint16_t first, uint16_t count) {
    // The sum is taken in 32 bits and clipped: first 250 with count 16 stops after entry 255.
    const uint32_t end = std::min<uint32_t>(uint32_t(first) + count, 256);
    for (uint32_t i = first; i < end; ++i) {
        // The copy keeps all eight bits of a channel and is updated even when the ports are
        // skipped.
        HardwarePalette[i] = palette[i];
        if (CurrentMode.memoryKind == 0) continue;
        DisableInterrupts();
        // wait for the start of a retrace, then for its end
        while (!(InPort(0x3DA) & 1)) {
        }
        while (InPort(0x3DA) & 1) {
        }
        // The index comes first, then red, green and blue in that order, with interrupts off so
        // that no handler comes between. The DAC takes six bits a channel, so 255 goes out as 63.
        OutPort(0x3C8, static_cast<uint8_t>(i));
        OutPort(0x3C9, palette[i].r >> 2);
        OutPort(0x3C9, palette[i].g >> 2);
        OutPort(0x3C9, palette[i].b >> 2);
        EnableInterrupts();
    }
}

// Each row of sixteen is darker, from 16/16 down to 1/16: entry 17 is (0,128,255) at 15/16, which
// gives (0,120,239).
void BuildShadePalette(Rgb* palette) {
    for (int i = 0; i < 256; ++i) {
        const Rgb base = BaseColors[i % 16];
        const int scale = 16 - i / 16;
        palette[i] = {static_cast<uint8_t>(base.r * scale / 16),
                      static_cast<uint8_t>(base.g * scale / 16),
                      static_cast<uint8_t>(base.b * scale / 16)};
    }
}
