// packed_drivers.cpp -- the drivers of the modes with whole bytes a pixel: 8-bit indices,
// 15- and 16-bit words, 24-bit triples; spans from the pattern rows and whole-line fills.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "cardcfg/card_table.h"
#include "graphics/colors.h"
#include "graphics/drivers.h"
#include "graphics/frame_buffer_parts.h"
#include "graphics/graphics_state.h"
#include "graphics/pixel_format.h"
#include "platform/machine/memory.h"

namespace {

// ---- 8 bits -------------------------------------------------------------

void PutIndex8(int16_t x, int16_t y, uint16_t index) {
    // The cast to 16 bits turns a negative x into a large offset (-1 becomes 65535), so
    // coordinates must be clipped before they get here. Only the low byte of index is stored.
    WriteByte(WindowAddress(LineOffset(y) + static_cast<uint16_t>(x)), static_cast<uint8_t>(index));
}

uint16_t GetIndex8(int16_t x, int16_t y) {
    return ReadByte(WindowAddress(LineOffset(y) + static_cast<uint16_t>(x)));
}

// Both ends belong to the span: 10 to 12 is 3 bytes. x1 must not exceed x2 + 1, or the count wraps
// to a huge unsigned number.
void SpanSolid8(int16_t x1, int16_t x2, int16_t y) {
    FillSpanBytes(LineOffset(y) + static_cast<uint16_t>(x1), static_cast<uint32_t>(x2 - x1 + 1),
                  static_cast<uint8_t>(CurrentColorIndex));
}

// ---- 15 and 16 bits -----------------------------------------------------

void WriteWordAt(uint32_t offset, uint16_t word) {
    // Only a word that starts on the last byte of a 64 KiB bank is split. At 0x1FFFF the low byte
    // goes to the end of bank 1 and the high byte to 0x20000, the start of bank 2.
    if ((offset & 0xFFFF) != 0xFFFF) {
        WriteWord(WindowAddress(offset), word);
        return;
    }
    WriteByte(WindowAddress(offset), static_cast<uint8_t>(word));
    WriteByte(WindowAddress(offset + 1), static_cast<uint8_t>(word >> 8));
}

// The low byte is fetched before the second address is asked for, since getting that address can
// page in the next bank.
uint16_t ReadWordAt(uint32_t offset) {
    if ((offset & 0xFFFF) != 0xFFFF) return ReadWord(WindowAddress(offset));
    uint8_t low = ReadByte(WindowAddress(offset));
    return static_cast<uint16_t>(low | ReadByte(WindowAddress(offset + 1)) << 8);
}

inline uint32_t WordOffset(int16_t x, int16_t y) {
    return LineOffset(y) + 2u * static_cast<uint16_t>(x);
}

void PutRgb16(int16_t x, int16_t y, Rgb rgb) {
    // The position goes along with the colour because the dithering depends on it.
    WriteWordAt(WordOffset(x, y), static_cast<uint16_t>(DitheredPixel(x, y, rgb)));
}

void GetRgb16(int16_t x, int16_t y, Rgb& rgb) {
    rgb = ExpandWord(ReadWordAt(WordOffset(x, y)));
}

// ---- 24 bits ------------------------------------------------------------

inline uint32_t TripleOffset(int16_t x, int16_t y) {
    return LineOffset(y) + 3u * static_cast<uint16_t>(x);
}

void PutRgb24(int16_t x, int16_t y, Rgb rgb) {
    uint8_t bytes[3];
    StoreRgb24(bytes, rgb, FrameBlueFirst);
    uint32_t offset = TripleOffset(x, y);
    // Up to 0xFFFD all three bytes end within the bank, at 0xFFFF at the latest, so one address
    // serves them all.
    if ((offset & 0xFFFF) <= 0xFFFD) {
        uint32_t linear = WindowAddress(offset);
        for (int i = 0; i < 3; ++i) WriteByte(linear + i, bytes[i]);
        return;
    }
    // the pixel straddles a bank boundary: a bank check before each byte
    for (int i = 0; i < 3; ++i) WriteByte(WindowAddress(offset + i), bytes[i]);
}

void GetRgb24(int16_t x, int16_t y, Rgb& rgb) {
    uint32_t offset = TripleOffset(x, y);
    uint8_t bytes[3];
    // Asks for the address anew at each byte, which also covers a pixel lying across two banks.
    for (int i = 0; i < 3; ++i) bytes[i] = ReadByte(WindowAddress(offset + i));
    rgb = LoadRgb24(bytes, FrameBlueFirst);
}

// Direct-colour modes take indices through HardwarePalette.
void PutIndexDirect(int16_t x, int16_t y, uint16_t index) {
    // The mask keeps any index inside the 256 entries. The call goes through the table, so the
    // same procedure serves 16-bit and 24-bit pixels.
    Drivers.PutRGB(x, y, HardwarePalette[index & 255]);
}

// The frame buffer holds colours and no indices, so this searches for the closest entry. It can
// differ from the index written when two entries are alike or the pixel format dropped low bits.
uint16_t GetIndexDirect(int16_t x, int16_t y) {
    Rgb rgb;
    Drivers.GetRGB(x, y, rgb);
    return NearestPaletteIndex(rgb, HardwarePalette, 0, MaxLogicalIndex);
}

// Pattern rows hold the pixels in memory format: copy the span's bytes.
void SpanPatternBytes(int16_t x1, int16_t x2, int16_t y) {
    uint32_t bytes = PixelBytes();
    // At 2 bytes a pixel, the span 10 to 12 starts at byte 20 and is 6 bytes long.
    uint32_t start = static_cast<uint16_t>(x1) * bytes;
    uint32_t count = static_cast<uint32_t>(x2 - x1 + 1) * bytes;
    EnsurePatternBytes(start, start + count);  // a new colour: the span's bytes only
    WriteSpanBytes(LineOffset(y) + start, LineBuffers[y & 3] + start, count);
}

// Four consecutive lines of pattern rows, back to back (FillWholeLines).
std::vector<uint8_t> PatternLines;

// The byte every pattern row repeats, or -1 (row 0 of a flat colour).
int RepeatedPatternByte() {
    // Needs complete rows, as it compares every byte of all four. It looks at bytes and not
    // pixels, so a 24-bit grey with three equal components qualifies too. The int result keeps
    // byte 255 apart from -1.
    uint8_t first = LineBuffers[0][0];
    for (const uint8_t* row : LineBuffers)
        for (uint32_t i = 0; i < FrameLineBytes; ++i)
            if (row[i] != first) return -1;
    return first;
}

}  // namespace

// Moves each 5-bit field to the top of its byte and leaves the low bits 0, so full intensity reads
// as 248. At 15 bits 0x7C00 gives {248, 0, 0}; at 16 bits 0xF800 does.
Rgb ExpandWord(uint16_t w) {
    if (PhysicalBits == 15)
        return {static_cast<uint8_t>((w >> 7) & 0xF8), static_cast<uint8_t>((w >> 2) & 0xF8),
                static_cast<uint8_t>(w << 3)};
    return {static_cast<uint8_t>((w >> 8) & 0xF8), static_cast<uint8_t>((w >> 3) & 0xF8),
            static_cast<uint8_t>(w << 3)};
}

// False means that nothing was written and the caller must draw the lines another way. The visible
// pixels must fill the whole line, because the run goes straight from one line into the next and
// would otherwise overwrite the bytes between them.
bool FillWholeLines(int16_t y1, int16_t y2) {
    if ((Drivers.direct & (DriverBytesSolidSpan | DriverBytesPatternSpan)) == 0 ||
        (static_cast<uint32_t>(MaxX) + 1) * PixelBytes() != FrameLineBytes)
        return false;
    if (Drivers.direct & DriverBytesSolidSpan) {
        FillFrameRun(LineOffset(y1), static_cast<uint32_t>(y2 - y1 + 1) * FrameLineBytes,
                     static_cast<uint8_t>(CurrentColorIndex));
        return true;
    }
    uint32_t lines = static_cast<uint32_t>(y2 - y1 + 1);
    if (lines < 8) return false;  // not worth gathering the pattern lines
    // Both the flatness test and the copies below read whole rows, so all bytes must be built for
    // the current colour first.
    EnsurePatternRows();
    uint32_t offset = LineOffset(y1);
    int flat = RepeatedPatternByte();
    if (flat >= 0) {
        FillFrameRun(offset, lines * FrameLineBytes, static_cast<uint8_t>(flat));
        return true;
    }
    PatternLines.resize(4 * FrameLineBytes);
    for (uint32_t j = 0; j < 4; ++j)
        std::copy_n(LineBuffers[j], FrameLineBytes, PatternLines.data() + j * FrameLineBytes);
    for (int32_t y = y1; y <= y2;) {
        uint32_t first = static_cast<uint32_t>(y & 3);
        uint32_t part = std::min<uint32_t>(4 - first, static_cast<uint32_t>(y2 - y + 1));
        WriteFrameRun(offset, PatternLines.data() + first * FrameLineBytes, part * FrameLineBytes);
        offset += part * FrameLineBytes, y += static_cast<int32_t>(part);
    }
    return true;
}

namespace {

void FetchDirectWindow(DirectSpans& d) {
    d.window = WriteWindow();
    // Without a window the bank is ~0u, which puts every span out of range in WriteSpansOf, so the
    // null pointer is not written through.
    d.bank = d.window ? CurrentBank : ~0u;
}

}  // namespace

// Later spans must stay within columns x1 to x2: WriteSpansOf copies from the rows without
// checking that their bytes were built. The result is false when neither kind of byte span is
// installed or the pattern rows do not exist.
bool OpenDirectSpans(DirectSpans& d, int16_t x1, int16_t x2) {
    const bool solid = (Drivers.direct & DriverBytesSolidSpan) != 0;
    if (!solid && ((Drivers.direct & DriverBytesPatternSpan) == 0 || !LineBuffers[0])) return false;
    d.lineBytes = FrameLineBytes;
    d.pixelBytes = PixelBytes();
    FetchDirectWindow(d);
    d.columnsFirst = d.columnsEnd = 0;
    if (x1 <= x2) {
        d.columnsFirst = static_cast<uint32_t>(x1) * d.pixelBytes;
        d.columnsEnd = static_cast<uint32_t>(x2 + 1) * d.pixelBytes;
    }
    if (solid) {
        d.solid = static_cast<uint8_t>(CurrentColorIndex);
        // Null rows mark a solid colour for WriteDirectSpans, and the open range below makes every
        // span count as built.
        std::fill(std::begin(d.rows), std::end(d.rows), nullptr);
        d.builtFirst = 0, d.builtEnd = ~0u;
        return true;
    }
    d.builtFirst = d.columnsFirst, d.builtEnd = d.columnsEnd;
    // a narrow polygon copies from the units, from a multiple of the period on
    const uint32_t period = PatternPeriod();
    // Rounds down to a multiple of the period so that the pattern keeps its phase: byte 20 becomes
    // 18 with period 3 and 16 with period 8. The mask works only for powers of two, hence the
    // separate case for 3.
    const uint32_t start =
        d.builtFirst - (period == 3 ? d.builtFirst % 3 : d.builtFirst & (period - 1));
    if (x1 <= x2 && d.builtEnd - start <= PatternUnitBytes) {
        PatternUnits(d.rows);
        d.rowStart = start;
        return true;
    }
    std::copy(std::begin(LineBuffers), std::end(LineBuffers), d.rows);
    // These rows begin at byte 0 of the line, unlike the units, whose first byte stands for byte
    // start.
    d.rowStart = 0;
    if (x1 <= x2) EnsurePatternBytesExactly(d.builtFirst, d.builtEnd);
    if (PatternWhole && PatternColor == CurrentColorRGB) d.builtFirst = 0, d.builtEnd = ~0u;
    return true;
}

bool PageDirectBank(DirectSpans& d, uint16_t bank) {
    // The window has to be fetched again after the switch, or d would describe the bank before it.
    SwitchBank(bank);
    FetchDirectWindow(d);
    return d.window != nullptr;
}

void DirectSpanAside(DirectSpans& d, int16_t x1, int16_t x2, int16_t y) {
    // a span of one bank with its bytes at hand: that bank paged in, then
    // written straight; any other through the driver
    const uint32_t start = static_cast<uint32_t>(x1) * d.pixelBytes;
    const uint32_t count = static_cast<uint32_t>(x2 - x1 + 1) * d.pixelBytes;
    const uint32_t offset = static_cast<uint32_t>(y) * d.lineBytes + start;
    const bool built = start >= d.builtFirst && start + count <= d.builtEnd;
    // A span may end exactly at the bank's end: offset 0xFFF0 with 16 bytes fits, with 17 it does
    // not.
    if (built && d.window && (offset & 0xFFFF) + count <= 0x10000) {
        SwitchBank(static_cast<uint16_t>(offset >> 16));
        FetchDirectWindow(d);
        if (d.window) {
            WriteDirectSpan(d, x1, x2, y);
            return;
        }
    }
    Drivers.Span(x1, x2, y);
    // The driver may have left another bank selected, so d is brought up to date for the spans
    // that follow.
    FetchDirectWindow(d);
}

namespace {

// WriteDirectSpans with `Bytes` bytes a pixel, each span's bytes put by `write`.
template <uint32_t Bytes, class Write>
void WriteSpansOf(DirectSpans& d, int32_t y, int32_t n, const int32_t* x1, const int32_t* x2,
                  Write write) {
    uint8_t* window = d.window;
    uint32_t bankStart = d.bank << 16;
    const uint32_t lineBytes = d.lineBytes;
    uint32_t line = static_cast<uint32_t>(y) * lineBytes;
    // The line offset advances in the loop header, so spans skipped by continue still move it on.
    for (int32_t i = 0; i < n; ++i, line += lineBytes) {
        if (x1[i] > x2[i]) continue;
        const uint32_t start = static_cast<uint32_t>(x1[i]) * Bytes;
        const uint32_t count = static_cast<uint32_t>(x2[i] - x1[i] + 1) * Bytes;
        const uint32_t at = line + start - bankStart;  // wraps past 0x10000 below the bank
        // One unsigned comparison catches a span that begins before the bank, one that runs past
        // its end and a missing window. With 3 bytes the last start allowed is 0xFFFD.
        if (at > 0x10000 - count) [[unlikely]] {
            DirectSpanAside(d, static_cast<int16_t>(x1[i]), static_cast<int16_t>(x2[i]),
                            static_cast<int16_t>(y + i));
            // DirectSpanAside may have changed window and bank, and the local copies would
            // otherwise go on pointing to the old ones.
            window = d.window, bankStart = d.bank << 16;
            continue;
        }
        write(window + at, y + i, start, count);
    }
}

}  // namespace

// x1[i] and x2[i] bound the span on line y + i. The pixel size is picked once for the whole batch,
// so the loop works with a constant. Solid spans are installed only at 8 bits, hence 1 byte a
// pixel there.
void WriteDirectSpans(DirectSpans& d, int32_t y, int32_t n, const int32_t* x1, const int32_t* x2) {
    if (!d.rows[0])
        WriteSpansOf<1>(d, y, n, x1, x2, SolidBytes{d.solid});
    else if (d.pixelBytes == 1)
        WriteSpansOf<1>(d, y, n, x1, x2, RowBytesOf(d));
    else if (d.pixelBytes == 2)
        WriteSpansOf<2>(d, y, n, x1, x2, RowBytesOf(d));
    else
        WriteSpansOf<3>(d, y, n, x1, x2, RowBytesOf(d));
}

bool PatternSpansInstalled() {
    // Comparing the slot itself gives false as soon as another span procedure takes its place.
    return Drivers.Span == SpanPatternBytes && LineBuffers[0];
}

bool DirectPackedIndexPlot() {
    return (Drivers.direct & DriverBytesIndexPlot) != 0;
}

// Serves depths of 8 bits and more; whatever is not 8, 15 or 16 is handled as 24. The pattern
// argument matters at 8 bits only, as the other depths draw from the pattern rows in any case. The
// plane and bank slots are left alone.
void InstallPackedDrivers(bool pattern) {
    switch (PhysicalBits) {
        case 8:
            Drivers.PutIndex = PutIndex8, Drivers.GetIndex = GetIndex8;
            Drivers.PutRGB = PutRgbIndexed, Drivers.GetRGB = GetRgbIndexed;
            Drivers.Span = pattern ? SpanPatternBytes : SpanSolid8;
            Drivers.PlotPixel = PlotByIndex;
            // These flags must match the Span chosen above, because FillWholeLines and
            // OpenDirectSpans rely on them to write without calling it.
            Drivers.direct =
                (pattern ? DriverBytesPatternSpan : DriverBytesSolidSpan) | DriverBytesIndexPlot;
            break;
        case 15:
        case 16:
            Drivers.PutIndex = PutIndexDirect, Drivers.GetIndex = GetIndexDirect;
            Drivers.PutRGB = PutRgb16, Drivers.GetRGB = GetRgb16;
            Drivers.Span = SpanPatternBytes;
            Drivers.PlotPixel = PlotByRGB;
            Drivers.direct = DriverBytesPatternSpan;
            break;
        default:
            Drivers.PutIndex = PutIndexDirect, Drivers.GetIndex = GetIndexDirect;
            Drivers.PutRGB = PutRgb24, Drivers.GetRGB = GetRgb24;
            Drivers.Span = SpanPatternBytes;
            Drivers.PlotPixel = PlotByRGB;
            Drivers.direct = DriverBytesPatternSpan;
            break;
    }
}
