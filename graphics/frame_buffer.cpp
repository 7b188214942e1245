// frame_buffer.cpp -- banked access to the frame buffer and the direct drivers per depth.
#include "graphics/frame_buffer.h"

#include <algorithm>
#include <vector>

#include "cardcfg/card_table.h"
#include "graphics/colors.h"
#include "graphics/drivers.h"
#include "graphics/graphics_state.h"
#include "platform/memory.h"
#include "platform/ports.h"

uint32_t FrameWindowLinear = 0xA0000;
uint32_t* PlanarConversionTable = nullptr;
uint8_t* PlanarLineBuffer = nullptr;

namespace {

constexpr uint16_t SequencerIndex = 0x3C4;
constexpr uint16_t SequencerData = 0x3C5;
constexpr uint16_t GraphicsIndex = 0x3CE;
constexpr uint16_t GraphicsData = 0x3CF;

// Geometry of the installed mode, copied once by InstallDirectDrivers.
uint32_t LineBytes = 0;
bool BlueFirst = false;

// Planar fast path state.
int FastPathDepth = 0;
void (*SavedPlotPixel)(int16_t, int16_t) = nullptr;
uint8_t SavedMapMask = 0x0F;

// Window address of a frame-buffer offset, its bank paged in.
inline uint32_t WindowAddress(uint32_t offset) {
    SwitchBank(static_cast<uint16_t>(offset >> 16));
    return FrameWindowLinear + (offset & 0xFFFF);
}

inline uint32_t LineOffset(int16_t y) { return static_cast<uint16_t>(y) * LineBytes; }

// One byte merged under a bit mask (read, then write; in planar modes the
// selected plane).
void MergeByte(uint32_t offset, uint8_t value, uint8_t mask) {
    uint32_t linear = WindowAddress(offset);
    uint8_t old = ReadByte(linear);
    WriteByte(linear, static_cast<uint8_t>((old & ~mask) | (value & mask)));
}

// `count` bytes at offset; the first and last are merged under their masks.
void WriteMasked(uint32_t offset, const uint8_t* bytes, uint32_t count, uint8_t firstMask,
                 uint8_t lastMask) {
    if (count == 1) {
        MergeByte(offset, bytes[0], firstMask & lastMask);
        return;
    }
    uint32_t begin = 0, end = count;
    if (firstMask != 0xFF) MergeByte(offset, bytes[0], firstMask), begin = 1;
    if (lastMask != 0xFF) MergeByte(offset + count - 1, bytes[count - 1], lastMask), end = count - 1;
    if (end > begin) WriteFrameRun(offset + begin, bytes + begin, end - begin);
}

void FillMasked(uint32_t offset, uint32_t count, uint8_t value, uint8_t firstMask, uint8_t lastMask) {
    if (count == 1) {
        MergeByte(offset, value, firstMask & lastMask);
        return;
    }
    uint32_t begin = 0, end = count;
    if (firstMask != 0xFF) MergeByte(offset, value, firstMask), begin = 1;
    if (lastMask != 0xFF) MergeByte(offset + count - 1, value, lastMask), end = count - 1;
    if (end > begin) FillFrameRun(offset + begin, end - begin, value);
}

inline uint8_t FirstMask(int16_t x1) { return static_cast<uint8_t>(0xFF >> (x1 & 7)); }
inline uint8_t LastMask(int16_t x2) { return static_cast<uint8_t>(0xFF << (7 - (x2 & 7))); }

// Eight 4-bit pixels -> one byte per plane (plane p in bits 8p..8p+7).
uint32_t PixelsToPlanes(const uint8_t (&pixels)[8]) {
    uint32_t planes = 0;
    if (PlanarConversionTable) {
        for (int i = 0; i < 4; ++i) {
            uint8_t packed = static_cast<uint8_t>((pixels[2 * i] & 15) << 4 | (pixels[2 * i + 1] & 15));
            planes |= PlanarConversionTable[i * 256 + packed];
        }
        return planes;
    }
    for (int k = 0; k < 8; ++k)
        for (int p = 0; p < 4; ++p)
            if (pixels[k] >> p & 1) planes |= (0x80u >> k) << (8 * p);
    return planes;
}

// Bytes per pixel of the byte-addressed depths.
inline uint32_t PixelBytes() { return PhysicalBits == 24 ? 3 : PhysicalBits >= 15 ? 2 : 1; }

// ---- 1 bit --------------------------------------------------------------

void PutIndex1(int16_t x, int16_t y, uint16_t index) {
    uint32_t linear = WindowAddress(LineOffset(y) + (static_cast<uint16_t>(x) >> 3));
    uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    uint8_t old = ReadByte(linear);
    WriteByte(linear, (index & 1) ? (old | bit) : (old & ~bit));
}

uint16_t GetIndex1(int16_t x, int16_t y) {
    uint32_t linear = WindowAddress(LineOffset(y) + (static_cast<uint16_t>(x) >> 3));
    return ReadByte(linear) >> (7 - (x & 7)) & 1;
}

void SpanSolid1(int16_t x1, int16_t x2, int16_t y) {
    uint32_t first = static_cast<uint16_t>(x1) >> 3, last = static_cast<uint16_t>(x2) >> 3;
    FillMasked(LineOffset(y) + first, last - first + 1, CurrentColorIndex ? 0xFF : 0x00,
               FirstMask(x1), LastMask(x2));
}

void SpanPattern1(int16_t x1, int16_t x2, int16_t y) {
    EnsurePatternRows();
    uint32_t first = static_cast<uint16_t>(x1) >> 3, last = static_cast<uint16_t>(x2) >> 3;
    WriteMasked(LineOffset(y) + first, LineBuffers[y & 3] + first, last - first + 1, FirstMask(x1),
                LastMask(x2));
}

// ---- 4 bits, planar -----------------------------------------------------

void PutIndex4(int16_t x, int16_t y, uint16_t index) {
    uint32_t offset = LineOffset(y) + (static_cast<uint16_t>(x) >> 3);
    uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    for (uint8_t plane = 0; plane < 4; ++plane) {
        Drivers.SelectPlane(plane);
        MergeByte(offset, (index >> plane & 1) ? 0xFF : 0x00, bit);
    }
}

uint16_t GetIndex4(int16_t x, int16_t y) {
    uint32_t linear = WindowAddress(LineOffset(y) + (static_cast<uint16_t>(x) >> 3));
    int shift = 7 - (x & 7);
    uint16_t index = 0;
    for (int plane = 3; plane >= 0; --plane) {
        Drivers.SelectPlane(static_cast<uint8_t>(plane));
        index = static_cast<uint16_t>(index << 1 | (ReadByte(linear) >> shift & 1));
    }
    return index;
}

void SpanSolid4(int16_t x1, int16_t x2, int16_t y) {
    uint32_t first = static_cast<uint16_t>(x1) >> 3, last = static_cast<uint16_t>(x2) >> 3;
    for (uint8_t plane = 0; plane < 4; ++plane) {
        Drivers.SelectPlane(plane);
        FillMasked(LineOffset(y) + first, last - first + 1,
                   (CurrentColorIndex >> plane & 1) ? 0xFF : 0x00, FirstMask(x1), LastMask(x2));
    }
}

void SpanPattern4(int16_t x1, int16_t x2, int16_t y) {
    EnsurePatternRows();
    uint32_t first = static_cast<uint16_t>(x1) >> 3, last = static_cast<uint16_t>(x2) >> 3;
    for (uint8_t plane = 0; plane < 4; ++plane) {
        Drivers.SelectPlane(plane);
        WriteMasked(LineOffset(y) + first, LineBuffers[y & 3] + plane * LineBytes + first,
                    last - first + 1, FirstMask(x1), LastMask(x2));
    }
}

// The set/reset plot: one read loads the latches, one write stores the colour
// into the masked bit of all four planes.
void PlotPlanarFast(int16_t x, int16_t y) {
    uint32_t offset = LineOffset(y) + (static_cast<uint16_t>(x) >> 3);
    uint16_t bank = static_cast<uint16_t>(offset >> 16);
    if (bank != CurrentBank) {
        SwitchBank(bank);
        OutPort(GraphicsIndex, 0x08);  // a bank procedure may have moved the index
    }
    OutPort(GraphicsData, static_cast<uint8_t>(0x80 >> (x & 7)));
    uint32_t linear = FrameWindowLinear + (offset & 0xFFFF);
    ReadByte(linear);
    WriteByte(linear, 0xFF);
}

// ---- 8 bits -------------------------------------------------------------

void PutIndex8(int16_t x, int16_t y, uint16_t index) {
    WriteByte(WindowAddress(LineOffset(y) + static_cast<uint16_t>(x)), static_cast<uint8_t>(index));
}

uint16_t GetIndex8(int16_t x, int16_t y) {
    return ReadByte(WindowAddress(LineOffset(y) + static_cast<uint16_t>(x)));
}

void SpanSolid8(int16_t x1, int16_t x2, int16_t y) {
    FillFrameRun(LineOffset(y) + static_cast<uint16_t>(x1), static_cast<uint32_t>(x2 - x1 + 1),
                 static_cast<uint8_t>(CurrentColorIndex));
}

// ---- palette depths: colours through the dithering table ---------------

void PutRgbIndexed(int16_t x, int16_t y, Rgb rgb) {
    Drivers.PutIndex(x, y, static_cast<uint16_t>(DitheredPixel(x, y, rgb)));
}

void GetRgbIndexed(int16_t x, int16_t y, Rgb& rgb) { rgb = HardwarePalette[Drivers.GetIndex(x, y) & 255]; }

// ---- 15 and 16 bits -----------------------------------------------------

void WriteWordAt(uint32_t offset, uint16_t word) {
    if ((offset & 0xFFFF) != 0xFFFF) {
        WriteWord(WindowAddress(offset), word);
        return;
    }
    WriteByte(WindowAddress(offset), static_cast<uint8_t>(word));
    WriteByte(WindowAddress(offset + 1), static_cast<uint8_t>(word >> 8));
}

uint16_t ReadWordAt(uint32_t offset) {
    if ((offset & 0xFFFF) != 0xFFFF) return ReadWord(WindowAddress(offset));
    uint8_t low = ReadByte(WindowAddress(offset));
    return static_cast<uint16_t>(low | ReadByte(WindowAddress(offset + 1)) << 8);
}

inline uint32_t WordOffset(int16_t x, int16_t y) { return LineOffset(y) + 2u * static_cast<uint16_t>(x); }

void PutRgb16(int16_t x, int16_t y, Rgb rgb) {
    WriteWordAt(WordOffset(x, y), static_cast<uint16_t>(DitheredPixel(x, y, rgb)));
}

Rgb ExpandWord(uint16_t w) {
    if (PhysicalBits == 15)
        return {static_cast<uint8_t>((w >> 7) & 0xF8), static_cast<uint8_t>((w >> 2) & 0xF8),
                static_cast<uint8_t>(w << 3)};
    return {static_cast<uint8_t>((w >> 8) & 0xF8), static_cast<uint8_t>((w >> 3) & 0xF8),
            static_cast<uint8_t>(w << 3)};
}

void GetRgb16(int16_t x, int16_t y, Rgb& rgb) { rgb = ExpandWord(ReadWordAt(WordOffset(x, y))); }

// ---- 24 bits ------------------------------------------------------------

inline uint32_t TripleOffset(int16_t x, int16_t y) { return LineOffset(y) + 3u * static_cast<uint16_t>(x); }

void PutRgb24(int16_t x, int16_t y, Rgb rgb) {
    uint8_t bytes[3] = {rgb.r, rgb.g, rgb.b};
    if (BlueFirst) std::swap(bytes[0], bytes[2]);
    uint32_t offset = TripleOffset(x, y);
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
    for (int i = 0; i < 3; ++i) bytes[i] = ReadByte(WindowAddress(offset + i));
    if (BlueFirst) std::swap(bytes[0], bytes[2]);
    rgb = {bytes[0], bytes[1], bytes[2]};
}

// Direct-colour modes take indices through HardwarePalette.
void PutIndexDirect(int16_t x, int16_t y, uint16_t index) { Drivers.PutRGB(x, y, HardwarePalette[index & 255]); }

uint16_t GetIndexDirect(int16_t x, int16_t y) {
    Rgb rgb;
    Drivers.GetRGB(x, y, rgb);
    return NearestPaletteIndex(rgb, HardwarePalette, 0, MaxLogicalIndex);
}

// Pattern rows hold the pixels in memory format: copy the span's bytes.
void SpanPatternBytes(int16_t x1, int16_t x2, int16_t y) {
    EnsurePatternRows();
    uint32_t bytes = PixelBytes();
    uint32_t start = static_cast<uint16_t>(x1) * bytes;
    WriteFrameRun(LineOffset(y) + start, LineBuffers[y & 3] + start,
                  static_cast<uint32_t>(x2 - x1 + 1) * bytes);
}

// Four consecutive lines of pattern rows, back to back (FillWholeLines).
std::vector<uint8_t> PatternLines;

// The byte every pattern row repeats, or -1 (row 0 of a flat colour).
int RepeatedPatternByte() {
    uint8_t first = LineBuffers[0][0];
    for (const uint8_t* row : LineBuffers)
        for (uint32_t i = 0; i < LineBytes; ++i)
            if (row[i] != first) return -1;
    return first;
}

// ---- rows ---------------------------------------------------------------

// Colour of one physical pixel value.
Rgb PixelColor(uint32_t value) {
    if (PhysicalBits <= 8) return HardwarePalette[value & 255];
    if (PhysicalBits <= 16) return ExpandWord(static_cast<uint16_t>(value));
    uint8_t b0 = value & 0xFF, b1 = value >> 8 & 0xFF, b2 = value >> 16 & 0xFF;
    return BlueFirst ? Rgb{b2, b1, b0} : Rgb{b0, b1, b2};
}

constexpr int RowChunk = 64;

void PutRowDirect(int16_t x1, int16_t x2, int16_t y, const uint8_t* data) {
    if (LogicalBits <= 8 && PhysicalBits <= 8 && !DitherActive) {
        WritePixelRow(x1, x2, y, data);
        return;
    }
    const Rgb* palette = DitherActive ? LogicalPalette : HardwarePalette;
    uint32_t bytes = PixelBytes();
    uint8_t chunk[RowChunk * 3];
    for (int32_t x = x1; x <= x2; x += RowChunk) {
        int32_t n = std::min<int32_t>(RowChunk, x2 - x + 1);
        for (int32_t i = 0; i < n; ++i) {
            int32_t k = x - x1 + i;
            Rgb c = LogicalBits <= 8 ? palette[data[k]]
                                     : Rgb{data[3 * k], data[3 * k + 1], data[3 * k + 2]};
            uint32_t v = DitheredPixel(static_cast<int16_t>(x + i), y, c);
            for (uint32_t b = 0; b < bytes; ++b) chunk[i * bytes + b] = static_cast<uint8_t>(v >> (8 * b));
        }
        WritePixelRow(static_cast<int16_t>(x), static_cast<int16_t>(x + n - 1), y, chunk);
    }
}

void GetRowDirect(int16_t x1, int16_t x2, int16_t y, uint8_t* data) {
    if (LogicalBits <= 8 && PhysicalBits <= 8 && !DitherActive) {
        ReadPixelRow(x1, x2, y, data);
        return;
    }
    const Rgb* palette = DitherActive ? LogicalPalette : HardwarePalette;
    uint32_t bytes = PixelBytes();
    uint8_t chunk[RowChunk * 3];
    for (int32_t x = x1; x <= x2; x += RowChunk) {
        int32_t n = std::min<int32_t>(RowChunk, x2 - x + 1);
        ReadPixelRow(static_cast<int16_t>(x), static_cast<int16_t>(x + n - 1), y, chunk);
        for (int32_t i = 0; i < n; ++i) {
            uint32_t v = 0;
            for (uint32_t b = 0; b < bytes; ++b) v |= static_cast<uint32_t>(chunk[i * bytes + b]) << (8 * b);
            Rgb c = PixelColor(v);
            int32_t k = x - x1 + i;
            if (LogicalBits > 8) {
                data[3 * k] = c.r, data[3 * k + 1] = c.g, data[3 * k + 2] = c.b;
            } else {
                data[k] = static_cast<uint8_t>(NearestPaletteIndex(c, palette, 0, MaxLogicalIndex));
            }
        }
    }
}

}  // namespace

void FillPlanarConversionTable(uint32_t* table) {
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 256; ++b) {
            uint32_t entry = 0;
            int left = b >> 4, right = b & 15;
            for (int p = 0; p < 4; ++p) {
                if (left >> p & 1) entry |= (1u << (7 - 2 * i)) << (8 * p);
                if (right >> p & 1) entry |= (1u << (6 - 2 * i)) << (8 * p);
            }
            table[i * 256 + b] = entry;
        }
}

void SelectPlaneDirect(uint8_t plane) {
    OutPortWord(SequencerIndex, static_cast<uint16_t>((1u << plane) << 8 | 0x02));
    OutPortWord(GraphicsIndex, static_cast<uint16_t>(plane << 8 | 0x04));
}

void SelectPlaneNone(uint8_t) {}

void SwitchBank(uint16_t bank) {
    if (bank == CurrentBank) return;
    CurrentBank = bank;
    Drivers.SelectBankProc(bank);
}

void WriteFrameRun(uint32_t offset, const uint8_t* data, uint32_t count) {
    while (count > 0) {
        uint32_t position = offset & 0xFFFF;
        uint32_t part = std::min<uint32_t>(count, 0x10000 - position);
        SwitchBank(static_cast<uint16_t>(offset >> 16));
        CopyToMemory(FrameWindowLinear + position, data, part);
        offset += part, data += part, count -= part;
    }
}

void FillFrameRun(uint32_t offset, uint32_t count, uint8_t value) {
    while (count > 0) {
        uint32_t position = offset & 0xFFFF;
        uint32_t part = std::min<uint32_t>(count, 0x10000 - position);
        SwitchBank(static_cast<uint16_t>(offset >> 16));
        FillMemory(FrameWindowLinear + position, part, value);
        offset += part, count -= part;
    }
}

void ReadFrameRun(uint32_t offset, uint8_t* data, uint32_t count) {
    while (count > 0) {
        uint32_t position = offset & 0xFFFF;
        uint32_t part = std::min<uint32_t>(count, 0x10000 - position);
        SwitchBank(static_cast<uint16_t>(offset >> 16));
        CopyFromMemory(data, FrameWindowLinear + position, part);
        offset += part, data += part, count -= part;
    }
}

void PlotByIndex(int16_t x, int16_t y) { Drivers.PutIndex(x, y, CurrentColorIndex); }
void PlotByRGB(int16_t x, int16_t y) { Drivers.PutRGB(x, y, CurrentColorRGB); }

bool FillWholeLines(int16_t y1, int16_t y2) {
    if ((Drivers.Span != SpanPatternBytes && Drivers.Span != SpanSolid8) ||
        (static_cast<uint32_t>(MaxX) + 1) * PixelBytes() != LineBytes)
        return false;
    if (Drivers.Span == SpanSolid8) {
        FillFrameRun(LineOffset(y1), static_cast<uint32_t>(y2 - y1 + 1) * LineBytes,
                     static_cast<uint8_t>(CurrentColorIndex));
        return true;
    }
    uint32_t lines = static_cast<uint32_t>(y2 - y1 + 1);
    if (lines < 8) return false;  // not worth gathering the pattern lines
    EnsurePatternRows();
    uint32_t offset = LineOffset(y1);
    int flat = RepeatedPatternByte();
    if (flat >= 0) {
        FillFrameRun(offset, lines * LineBytes, static_cast<uint8_t>(flat));
        return true;
    }
    PatternLines.resize(4 * LineBytes);
    for (uint32_t j = 0; j < 4; ++j) std::copy_n(LineBuffers[j], LineBytes, PatternLines.data() + j * LineBytes);
    for (int32_t y = y1; y <= y2;) {
        uint32_t first = static_cast<uint32_t>(y & 3);
        uint32_t part = std::min<uint32_t>(4 - first, static_cast<uint32_t>(y2 - y + 1));
        WriteFrameRun(offset, PatternLines.data() + first * LineBytes, part * LineBytes);
        offset += part * LineBytes, y += static_cast<int32_t>(part);
    }
    return true;
}

bool DirectPackedIndexPlot() { return Drivers.PlotPixel == PlotByIndex && Drivers.PutIndex == PutIndex8; }

void InstallDirectDrivers() {
    LineBytes = CurrentMode.bytesPerLine;
    BlueFirst = CurrentMode.blueFirst != 0;
    bool pattern = LogicalBits > 8 || DitherActive;
    switch (PhysicalBits) {
    case 1:
        Drivers.PutIndex = PutIndex1, Drivers.GetIndex = GetIndex1;
        Drivers.PutRGB = PutRgbIndexed, Drivers.GetRGB = GetRgbIndexed;
        Drivers.Span = pattern ? SpanPattern1 : SpanSolid1;
        break;
    case 4:
        Drivers.PutIndex = PutIndex4, Drivers.GetIndex = GetIndex4;
        Drivers.PutRGB = PutRgbIndexed, Drivers.GetRGB = GetRgbIndexed;
        Drivers.Span = pattern ? SpanPattern4 : SpanSolid4;
        break;
    case 8:
        Drivers.PutIndex = PutIndex8, Drivers.GetIndex = GetIndex8;
        Drivers.PutRGB = PutRgbIndexed, Drivers.GetRGB = GetRgbIndexed;
        Drivers.Span = pattern ? SpanPatternBytes : SpanSolid8;
        break;
    case 15:
    case 16:
        Drivers.PutIndex = PutIndexDirect, Drivers.GetIndex = GetIndexDirect;
        Drivers.PutRGB = PutRgb16, Drivers.GetRGB = GetRgb16;
        Drivers.Span = SpanPatternBytes;
        break;
    default:
        Drivers.PutIndex = PutIndexDirect, Drivers.GetIndex = GetIndexDirect;
        Drivers.PutRGB = PutRgb24, Drivers.GetRGB = GetRgb24;
        Drivers.Span = SpanPatternBytes;
        break;
    }
    Drivers.PutRow = PutRowDirect;
    Drivers.GetRow = GetRowDirect;
    Drivers.PlotPixel = (PhysicalBits > 8 || PhysicalBits == 1) ? PlotByRGB : PlotByIndex;
    FastPathDepth = 0;
}

void SetPlanarFastPath(bool on) {
    if (on) {
        if (!PlanarFastPath || FastPathDepth++ > 0) return;
        SavedPlotPixel = Drivers.PlotPixel;
        Drivers.PlotPixel = PlotPlanarFast;
        OutPort(SequencerIndex, 0x02);
        SavedMapMask = InPort(SequencerData);
        OutPort(SequencerData, 0x0F);
        OutPortWord(GraphicsIndex, static_cast<uint16_t>((CurrentColorIndex & 0x0F) << 8 | 0x00));
        OutPortWord(GraphicsIndex, 0x0F01);  // enable set/reset on all planes
        OutPort(GraphicsIndex, 0x08);        // bit mask stays selected
        return;
    }
    if (FastPathDepth == 0 || --FastPathDepth > 0) return;
    OutPortWord(GraphicsIndex, 0xFF08);
    OutPortWord(GraphicsIndex, 0x0001);
    OutPortWord(SequencerIndex, static_cast<uint16_t>(SavedMapMask << 8 | 0x02));
    Drivers.PlotPixel = SavedPlotPixel;
}

void IndicesToPlanes(const uint8_t* indices, uint16_t count, uint8_t* planes, uint16_t planeStride) {
    uint32_t bytes = (count + 7u) / 8;
    for (uint32_t k = 0; k < bytes; ++k) {
        uint8_t pixels[8] = {};
        for (uint32_t i = 0; i < 8 && k * 8 + i < count; ++i) pixels[i] = indices[k * 8 + i];
        uint32_t v = PixelsToPlanes(pixels);
        for (int p = 0; p < 4; ++p) planes[p * planeStride + k] = static_cast<uint8_t>(v >> (8 * p));
    }
}

void WritePixelRow(int16_t x1, int16_t x2, int16_t y, const uint8_t* values) {
    uint32_t lineStart = LineOffset(y);
    if (PhysicalBits == 1 || PhysicalBits == 4) {
        int32_t firstByte = x1 >> 3, lastByte = x2 >> 3;
        // plane rows: the mode's planar line buffer, else pieces on the stack
        uint8_t stack[4][256];
        uint8_t* packed[4] = {stack[0], stack[1], stack[2], stack[3]};
        int32_t chunk = 256;
        if (PhysicalBits == 4 && PlanarLineBuffer) {
            for (int p = 0; p < 4; ++p) packed[p] = PlanarLineBuffer + p * LineBytes;
            chunk = static_cast<int32_t>(LineBytes);
        }
        for (int32_t bx = firstByte; bx <= lastByte; bx += chunk) {
            int32_t n = std::min<int32_t>(chunk, lastByte - bx + 1);
            for (int32_t i = 0; i < n; ++i) {
                uint8_t pixels[8] = {};
                for (int k = 0; k < 8; ++k) {
                    int32_t x = (bx + i) * 8 + k;
                    if (x >= x1 && x <= x2) pixels[k] = values[x - x1];
                }
                if (PhysicalBits == 1) {
                    uint8_t v = 0;
                    for (int k = 0; k < 8; ++k)
                        if (pixels[k] & 1) v |= static_cast<uint8_t>(0x80 >> k);
                    packed[0][i] = v;
                } else {
                    uint32_t v = PixelsToPlanes(pixels);
                    for (int p = 0; p < 4; ++p) packed[p][i] = static_cast<uint8_t>(v >> (8 * p));
                }
            }
            uint8_t firstMask = bx == firstByte ? FirstMask(x1) : 0xFF;
            uint8_t lastMask = bx + n - 1 == lastByte ? LastMask(x2) : 0xFF;
            if (PhysicalBits == 1) {
                WriteMasked(lineStart + bx, packed[0], n, firstMask, lastMask);
                continue;
            }
            for (uint8_t plane = 0; plane < 4; ++plane) {
                Drivers.SelectPlane(plane);
                WriteMasked(lineStart + bx, packed[plane], n, firstMask, lastMask);
            }
        }
        return;
    }
    uint32_t bytes = PixelBytes();
    WriteFrameRun(lineStart + static_cast<uint16_t>(x1) * bytes, values,
                  static_cast<uint32_t>(x2 - x1 + 1) * bytes);
}

void ReadPixelRow(int16_t x1, int16_t x2, int16_t y, uint8_t* values) {
    if (PhysicalBits == 1 || PhysicalBits == 4) {
        for (int32_t x = x1; x <= x2; ++x) {
            int16_t xx = static_cast<int16_t>(x);
            values[x - x1] = static_cast<uint8_t>(PhysicalBits == 1 ? GetIndex1(xx, y) : GetIndex4(xx, y));
        }
        return;
    }
    uint32_t bytes = PixelBytes();
    ReadFrameRun(LineOffset(y) + static_cast<uint16_t>(x1) * bytes, values,
                 static_cast<uint32_t>(x2 - x1 + 1) * bytes);
}
