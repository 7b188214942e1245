// colors.cpp -- the drawing colour and the pattern rows that carry it.
#include "graphics/colors.h"

#include <algorithm>
#include <cstring>

#include "cardcfg/card_table.h"
#include "graphics/dithering.h"
#include "graphics/pixel_format.h"
#include "graphics/short_copy.h"

namespace {

// The colour of a 4-bit RGB-cube index.
Rgb CubeColor(uint16_t index) {
    return {static_cast<uint8_t>(index & 4 ? 255 : 0), static_cast<uint8_t>(index & 2 ? 255 : 0),
            static_cast<uint8_t>(index & 1 ? 255 : 0)};
}

// Repeats the first `period` bytes of row over `length` bytes.
void RepeatPattern(uint8_t* row, uint32_t period, uint32_t length) {
    uint32_t filled = std::min(period, length);
    while (filled < length) {
        const uint32_t chunk = std::min(filled, length - filled);
        std::memcpy(row + filled, row, chunk);
        filled += chunk;
    }
}

// One pattern row j (y mod 4 = j) of colour c in the frame buffer's format.
void BuildPatternRow(uint8_t* row, int j, Rgb c) {
    const uint32_t bytesPerLine = CurrentMode.bytesPerLine;
    switch (PhysicalBits) {
        case 1: {
            uint8_t byte = 0;
            for (int x = 0; x < 8; ++x) byte |= Dither1((x & 3) * 4 + j, c) << (7 - x);
            std::memset(row, byte, std::min<uint32_t>(bytesPerLine, (MaxX + 7) / 8));
            break;
        }
        case 4:
            // plane p's byte: bit 7 - x is bit p of pixel x's index
            for (int p = 0; p < 4; ++p) {
                uint8_t byte = 0;
                for (int x = 0; x < 8; ++x)
                    byte |= ((Dither4(j * 4 + (x & 3), c) >> p) & 1) << (7 - x);
                std::memset(row + p * bytesPerLine, byte, bytesPerLine);
            }
            break;
        case 8:
            for (int x = 0; x < 4 && x < int(bytesPerLine); ++x) row[x] = Dither8(j * 4 + x, c);
            RepeatPattern(row, 4, bytesPerLine);
            break;
        case 15:
        case 16:
            for (int x = 0; x < 4 && 2 * x + 1 < int(bytesPerLine); ++x) {
                const uint16_t w =
                    PhysicalBits == 15 ? Dither15(j * 4 + x, c) : Dither16(j * 4 + x, c);
                row[2 * x] = w & 0xFF;
                row[2 * x + 1] = w >> 8;
            }
            RepeatPattern(row, 8, bytesPerLine);
            break;
        default: {
            const uint32_t v = Pack24(c);
            const uint8_t pixel[3] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                      static_cast<uint8_t>(v >> 16)};
            std::memcpy(row, pixel, std::min<uint32_t>(3, bytesPerLine));
            RepeatPattern(row, 3, bytesPerLine);
            break;
        }
    }
}

}  // namespace

namespace {

// While PatternWhole is false: the bytes PartFirst .. PartEnd - 1 of each row
// hold PatternColor (packed modes, built by BuildPatternBytes).
uint32_t PartFirst = 0, PartEnd = 0;

// Packed modes' rows repeat a unit of 3, 4 or 8 bytes from the line's start;
// Units[j] holds row j's bytes 0..47 (48 is a multiple of each). A 24-bit
// colour's rows are all alike: Units[0] serves them all.
constexpr uint32_t UnitBytes = PatternUnitBytes;
uint8_t Units[4][UnitBytes];
// what the units hold: a colour in a depth and byte order; 0 bits: nothing
Rgb UnitsColor;
uint8_t UnitsBits = 0, UnitsBlueFirst = 0;

// Stores the 24 bytes of words[0..2] twice over the unit (whole words, no
// narrow parts read back).
void StoreUnit(uint8_t* unit, const uint64_t (&words)[3]) {
    for (uint32_t at = 0; at < UnitBytes; at += 8) std::memcpy(unit + at, &words[at / 8 % 3], 8);
}

// A colour as one number, red in the low byte, and back: an Rgb passed on
// is put together on the stack and read back whole, a stall on every colour.
uint32_t AsNumber(const Rgb& c) {
    return uint32_t{c.r} | uint32_t{c.g} << 8 | uint32_t{c.b} << 16;
}
Rgb FromNumber(uint32_t n) {
    return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16)};
}

// Row j's unit into units[j]; in 24 bits units[0] alone (all rows alike).
void BuildUnitsInto(uint32_t colour, uint8_t (&units)[4][UnitBytes]) {
    const Rgb c = FromNumber(colour);
    if (PhysicalBits == 24) {
        // eight pixels of three bytes in three words
        const uint64_t v = Pack24(c), six = v | v << 24 | v << 48;
        const uint64_t words[3] = {six, v >> 16 | v << 8 | v << 32 | v << 56,
                                   v >> 8 | v << 16 | v << 40};
        StoreUnit(units[0], words);
        return;
    }
    for (int j = 0; j < 4; ++j) {
        uint64_t word = 0;  // four pixels: 4 bytes (8 bits) or 8 bytes (15, 16 bits)
        for (int x = 0; x < 4; ++x) {
            if (PhysicalBits == 8)
                word |= uint64_t(Dither8(j * 4 + x, c)) << (8 * x);
            else
                word |=
                    uint64_t(PhysicalBits == 15 ? Dither15(j * 4 + x, c) : Dither16(j * 4 + x, c))
                    << (16 * x);
        }
        if (PhysicalBits == 8) word |= word << 32;
        const uint64_t words[3] = {word, word, word};
        StoreUnit(units[j], words);
    }
}

void BuildUnits(const Rgb& c) {
    BuildUnitsInto(AsNumber(c), Units);
}

void EnsureUnits(Rgb c) {
    if (UnitsBits == PhysicalBits && UnitsBlueFirst == CurrentMode.blueFirst && UnitsColor == c)
        return;
    BuildUnits(c);
    UnitsColor = c, UnitsBits = PhysicalBits, UnitsBlueFirst = CurrentMode.blueFirst;
}

// Bytes first .. end - 1 (first < end) of one row from its unit: the part up
// to a unit boundary, whole units, the rest.
void WriteRowBytes(uint8_t* row, const uint8_t* unit, uint32_t first, uint32_t end) {
    const uint32_t head = std::min(UnitBytes - first % UnitBytes, end - first);
    CopyShort(row + first, unit + first % UnitBytes, head);
    uint32_t at = first + head;
    for (; end - at >= UnitBytes; at += UnitBytes) CopyShort(row + at, unit, UnitBytes);
    CopyShort(row + at, unit, end - at);
}

// Bytes first .. end - 1 of every pattern row, from the units.
void WritePatternBytes(uint32_t first, uint32_t end) {
    if (first >= end) return;
    if (PhysicalBits == 24) {  // the rows are alike: row 0 copied
        WriteRowBytes(LineBuffers[0], Units[0], first, end);
        for (int j = 1; j < 4; ++j)
            CopyShort(LineBuffers[j] + first, LineBuffers[0] + first, end - first);
        return;
    }
    for (int j = 0; j < 4; ++j) WriteRowBytes(LineBuffers[j], Units[j], first, end);
}

// BuildPatternBytes; a new colour's bytes are widened to whole units and one
// more on either side when `widen` (the neighbouring spans of a small shape
// are likely to fall inside), else taken as asked.
void BuildPatternRange(uint32_t first, uint32_t end, bool widen) {
    if (PhysicalBits < 8) {
        EnsurePatternRows();
        return;
    }
    if (!LineBuffers[0]) return;
    end = std::min<uint32_t>(end, CurrentMode.bytesPerLine);
    if (first >= end) return;
    if (CurrentColorRGB == PatternColor && (PatternWhole || (first >= PartFirst && end <= PartEnd)))
        return;
    EnsureUnits(CurrentColorRGB);
    if (CurrentColorRGB != PatternColor) {
        // a new colour: no bytes built yet
        PatternColor = CurrentColorRGB;
        PatternWhole = false;
        if (widen) {
            const uint32_t line = CurrentMode.bytesPerLine;
            first = first / UnitBytes * UnitBytes;
            first = first >= UnitBytes ? first - UnitBytes : 0;
            end = std::min(line, (end + UnitBytes - 1) / UnitBytes * UnitBytes + UnitBytes);
        }
        PartFirst = PartEnd = first;
    }
    // one run of built bytes: the gaps on either side are filled
    if (first < PartFirst) WritePatternBytes(first, PartFirst);
    if (end > PartEnd) WritePatternBytes(std::max(PartEnd, first), end);
    if (PartEnd < first) WritePatternBytes(PartEnd, first);
    PartFirst = std::min(PartFirst, first);
    PartEnd = std::max(PartEnd, end);
    if (PartFirst == 0 && PartEnd == CurrentMode.bytesPerLine)
        PatternWhole = true;  // the rows are complete
}

}  // namespace

void RebuildPatternRows() {
    if (!LineBuffers[0]) return;  // no mode: nothing to build into
    BuildPatternRow(LineBuffers[0], 0, CurrentColorRGB);
    if (PhysicalBits == 24) {
        // every line of a 24-bit colour is the same
        const uint32_t size = uint32_t(CurrentMode.bytesPerLine) * CurrentMode.planes;
        for (int j = 1; j < 4; ++j) std::memcpy(LineBuffers[j], LineBuffers[0], size);
    } else {
        for (int j = 1; j < 4; ++j) BuildPatternRow(LineBuffers[j], j, CurrentColorRGB);
    }
    PatternColor = CurrentColorRGB;
    PatternWhole = true;
}

void EnsurePatternRows() {
    if (CurrentColorRGB != PatternColor || !PatternWhole) RebuildPatternRows();
}

void PatternUnits(const uint8_t* (&rows)[4]) {
    EnsureUnits(CurrentColorRGB);
    for (int j = 0; j < 4; ++j) rows[j] = Units[PhysicalBits == 24 ? 0 : j];
}

void BuildPatternUnits(Rgb c, uint8_t (&units)[4][PatternUnitBytes]) {
    BuildUnitsInto(AsNumber(c), units);
    if (PhysicalBits == 24)
        for (int j = 1; j < 4; ++j) std::memcpy(units[j], units[0], UnitBytes);
}

void BuildPatternBytes(uint32_t first, uint32_t end) {
    BuildPatternRange(first, end, true);
}

void BuildPatternBytesExactly(uint32_t first, uint32_t end) {
    BuildPatternRange(first, end, false);
}

void SetDrawColor(Rgb rgb) {
    if (PhysicalBits == 1) {
        CurrentColorIndex = NearestPaletteIndex(rgb, HardwarePalette, 0, MaxLogicalIndex);
        // an inverted palette (entry 0 not black) inverts the pattern
        if (HardwarePalette[0].r != 0)
            rgb = {static_cast<uint8_t>(255 - rgb.r), static_cast<uint8_t>(255 - rgb.g),
                   static_cast<uint8_t>(255 - rgb.b)};
        CurrentColorRGB = rgb;
        return;
    }
    CurrentColorRGB = rgb;
    if (!DitherActive && LogicalBits <= 8)
        CurrentColorIndex = NearestPaletteIndex(rgb, HardwarePalette, 0, MaxLogicalIndex);
    else if (PhysicalBits == 4)
        CurrentColorIndex = Dither4(MatrixIndex(CurrentX, CurrentY), rgb);
    else
        CurrentColorIndex = Dither8(MatrixIndex(CurrentX, CurrentY), rgb);
}

void SetDrawColorIndex(uint16_t index) {
    CurrentColorIndex = index;
    const Rgb* palette = DitherActive || LogicalBits > 8 ? LogicalPalette : HardwarePalette;
    CurrentColorRGB = palette[index & 0xFF];
}

void SetDrawColorNearest(Rgb rgb) {
    const uint16_t index = NearestPaletteIndex(rgb, HardwarePalette, 0, MaxPhysicalIndex);
    CurrentColorIndex = index;
    switch (PhysicalBits) {
        case 1:
            CurrentColorRGB = index != 0 ? ColorWhite : ColorBlack;
            break;
        case 4:
            CurrentColorRGB = CubeColor(index);
            // the plain index in every pixel: all-ones or all-zeros plane rows
            if (LineBuffers[0]) {
                const uint32_t bytesPerLine = CurrentMode.bytesPerLine;
                for (int j = 0; j < 4; ++j)
                    for (int p = 0; p < 4; ++p)
                        std::memset(LineBuffers[j] + p * bytesPerLine,
                                    (index >> p & 1) ? 0xFF : 0x00, bytesPerLine);
                PatternColor = CurrentColorRGB;
                PatternWhole = true;
            }
            break;
        case 8:
            CurrentColorRGB = Color332(index);
            break;
        default:
            HardwarePalette[index] = rgb;
            CurrentColorRGB = rgb;
            break;
    }
}

void GetDrawColor(Rgb& rgb) {
    rgb = PhysicalBits <= 8 ? HardwarePalette[CurrentColorIndex & 0xFF] : CurrentColorRGB;
}
