// colors.h -- drawing colours, palettes, ordered dithering and pattern rows
// (colors.cpp, palette.cpp, dithering.cpp).
//
// Callers give colours as RGB triples (8 bits per component). Palette modes
// take the nearest palette entry, modes with fewer bits than LogicalBits dither
// with a 4 × 4 matrix anchored at the screen origin, direct-colour modes pack
// the triple into a 15-, 16- or 24-bit pixel.
//
// Matrix position of pixel (x, y): k = (y mod 4) × 4 + (x mod 4), in 1-bit
// modes k = (x mod 4) × 4 + (y mod 4).
//
// Pattern rows: LineBuffers[j] (j = y mod 4) hold the current colour as it
// appears on scan lines with y mod 4 = j, in the frame buffer's own format
// (1 bit packed, 4 bits as plane rows, 8/16/24 bits as pixels). They are built
// lazily: EnsurePatternRows rebuilds them when CurrentColorRGB differs from
// PatternColor; every span that copies pattern rows calls it first.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/graphics_state.h"

// Named colours used throughout the system.
inline constexpr Rgb ColorWhite{255, 255, 255};
inline constexpr Rgb ColorBlack{0, 0, 0};
inline constexpr Rgb ColorRed{255, 0, 0};
inline constexpr Rgb ColorGreen{0, 255, 0};
inline constexpr Rgb ColorBlue{0, 0, 255};
inline constexpr Rgb ColorCyan{0, 255, 255};
inline constexpr Rgb ColorMagenta{255, 0, 255};
inline constexpr Rgb ColorYellow{255, 255, 0};
inline constexpr Rgb ColorGrey{128, 128, 128};

// Dither matrices, indexed by k (above).
extern const uint8_t DitherMatrix32[16];   // 4 × 4 Bayer × 2 + 1 (8-bit modes)
extern const uint8_t DitherMatrix256[16];  // Bayer × 16 + 8 (1- and 4-bit modes)
extern const uint8_t DitherMatrix8[16];    // 0..7 (15- and 16-bit modes)

// d² for d = -255..255, at SquaresTable[d + 255] (built at compile time).
extern const std::array<uint16_t, 511> SquaresTable;

// The 16 base colours of the viewer's shade palette.
extern const Rgb BaseColors[16];

// Sets the drawing colour from RGB: nearest entry in undithered palette modes,
// else the dithered value at (CurrentX, CurrentY). Pattern rows follow lazily.
void SetDrawColor(Rgb rgb);
// Sets the drawing colour by index; CurrentColorRGB := that entry of
// LogicalPalette (dithering or LogicalBits > 8) or HardwarePalette.
void SetDrawColorIndex(uint16_t index);
// Sets the drawing colour to the nearest HardwarePalette entry (0..MaxPhysicalIndex);
// above 8 bits that entry is overwritten with rgb first.
void SetDrawColorNearest(Rgb rgb);
// The drawing colour: HardwarePalette[CurrentColorIndex] up to 8 bits, else CurrentColorRGB.
void GetDrawColor(Rgb& rgb);

// Index of the entry first..last of palette nearest to rgb (weighted distance
// when more than 64 entries are searched); ties keep the earlier entry; an
// exact match ends the search.
uint16_t NearestPaletteIndex(Rgb rgb, const Rgb* palette, uint16_t first, uint16_t last);

// Installs 256 RGB triples as the palette in use: into the buffer's palette
// while buffered, into LogicalPalette in dithered and direct-colour modes,
// else into the card's colour registers (first 2^PhysicalBits entries).
void SetPalette(const Rgb* palette);
// Copies entries first..first+count-1 into HardwarePalette and, with direct
// frame-buffer access, into the DAC (6 bits per component), each entry after
// a vertical-retrace wait and with interrupts disabled.
void WritePaletteRegisters(const Rgb* palette, uint16_t first, uint16_t count);
// The viewer's shade palette: 0..15 = BaseColors, entry i = BaseColors[i mod 16]
// × (16 - i div 16) / 16.
void BuildShadePalette(Rgb* palette);

// The dithering table's pixel value of colour c at (x, y) for PhysicalBits:
// 0/1, a 4-bit index, a 3-3-2 index, a 5-5-5 or 5-6-5 word, or for 24 bits the
// bytes in memory order r | g << 8 | b << 16 (b | g << 8 | r << 16 when the
// mode is blueFirst).
uint32_t DitheredPixel(int16_t x, int16_t y, Rgb c);

// Converts `count` RGB triples of line y, starting at pixel x, to the values
// DitheredPixel gives, in the row format of frame_buffer.h: one byte per pixel
// for 1, 4 and 8 bits, little-endian words for 15 and 16 bits, three bytes in
// memory order for 24 bits. Table look-ups only.
void DitherRow(const uint8_t* rgb, uint32_t count, int16_t x, int16_t y, uint8_t* out);

// Pattern units (8-, 15-, 16- and 24-bit modes): every pattern row repeats
// its first PatternPeriod() bytes (4, 8 or 3); PatternUnits sets rows[j] to
// PatternUnitBytes bytes of row j of CurrentColorRGB from a line's start
// (built when the colour changed), so a row's bytes from any multiple of the
// period on. Spans may copy from them instead of the rows.
inline constexpr uint32_t PatternUnitBytes = 48;
inline uint32_t PatternPeriod() {
    return PhysicalBits == 24 ? 3 : PhysicalBits == 8 ? 4 : 8;
}
void PatternUnits(const uint8_t* (&rows)[4]);
// The same units of colour c into `units`, row j in units[j] (in 24 bits all
// four alike), touching no state: for threads that draw besides the caller's.
void BuildPatternUnits(Rgb c, uint8_t (&units)[4][PatternUnitBytes]);

// Rebuilds LineBuffers for CurrentColorRGB when it differs from PatternColor.
void EnsurePatternRows();
// Builds LineBuffers for CurrentColorRGB now, whatever PatternColor says
// (EnterGraphicsMode, after allocating fresh LineBuffers).
void RebuildPatternRows();
// Makes bytes first .. end - 1 of every pattern row hold CurrentColorRGB
// (8-, 15-, 16- and 24-bit modes; the others get whole rows): a span of a new
// colour builds its own bytes only, not the whole rows. The bytes built for
// one colour are kept as one run; EnsurePatternRows completes the rows.
void BuildPatternBytes(uint32_t first, uint32_t end);
inline void EnsurePatternBytes(uint32_t first, uint32_t end) {
    if (CurrentColorRGB == PatternColor && PatternWhole)
        return;  // the usual span: nothing to build
    BuildPatternBytes(first, end);
}
// The same, a new colour building bytes first .. end - 1 and no more: for a
// caller that knows the bytes its spans need (a polygon's width).
void BuildPatternBytesExactly(uint32_t first, uint32_t end);
inline void EnsurePatternBytesExactly(uint32_t first, uint32_t end) {
    if (CurrentColorRGB == PatternColor && PatternWhole) return;
    BuildPatternBytesExactly(first, end);
}
