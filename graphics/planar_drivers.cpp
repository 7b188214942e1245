// planar_drivers.cpp -- the drivers of the modes with eight pixels a byte: 2 colours in one
// bit row, 16 colours in four planes (map mask and read map choose the plane), and
// the set/reset fast path of the planar plot.
#include <algorithm>

#include "graphics/colors.h"
#include "graphics/drivers.h"
#include "graphics/frame_buffer_parts.h"
#include "graphics/graphics_state.h"
#include "platform/machine/memory.h"
#include "platform/machine/ports.h"

// Plots, reads and fills pixels that lie eight to a byte, the leftmost in the top bit.
// InstallPlanarDrivers enters the functions in Drivers; spans and rows become a byte range with a
// mask for each end, which MaskedRun splits into merged edge bytes and a plain run. With 16
// colours the same work is repeated for each plane after Drivers.SelectPlane. SetPlanarFastPath
// swaps in a quicker plot and changes the card's registers until the matching call turns it off.
// Without a conversion table, pixels are turned into plane bits by a loop.
uint32_t* PlanarConversionTable = nullptr;
// When set, it holds four plane rows, each FrameLineBytes long, as scratch space for
// WritePlanarRow.
uint8_t* PlanarLineBuffer = nullptr;

namespace {

// A word written to an index port puts the low byte into the index and the high byte into the data
// port after it, so one write both selects and sets a register.
constexpr uint16_t SequencerIndex = 0x3C4;
constexpr uint16_t SequencerData = 0x3C5;
constexpr uint16_t GraphicsIndex = 0x3CE;
constexpr uint16_t GraphicsData = 0x3CF;

// Planar fast path state.
int FastPathDepth = 0;
// The plot to put back when the fast path ends; it has a meaning only while FastPathDepth is above
// 0.
void (*SavedPlotPixel)(int16_t, int16_t) = nullptr;
uint8_t SavedMapMask = 0x0F;

// One byte merged under a bit mask (read, then write; in planar modes the
// selected plane).
void MergeByte(uint32_t offset, uint8_t value, uint8_t mask) {
    uint32_t linear = WindowAddress(offset);
    uint8_t old = ReadByte(linear);
    WriteByte(linear, static_cast<uint8_t>((old & ~mask) | (value & mask)));
}

// `count` bytes at offset, byteAt(i) the i-th; the first and last are merged
// under their masks, run(begin, n) writes the n whole bytes from begin on.
template <class ByteAt, class Run>
void MaskedRun(uint32_t offset, uint32_t count, uint8_t firstMask, uint8_t lastMask, ByteAt byteAt,
               Run run) {
    // Both ends lie in one byte, so both masks apply at once: pixels 2 to 5 give 0x3F & 0xFC =
    // 0x3C. The count must be at least 1.
    if (count == 1) {
        MergeByte(offset, byteAt(0), firstMask & lastMask);
        return;
    }
    uint32_t begin = 0, end = count;
    // An edge byte that is fully covered stays in the run and needs no read. Two partly covered
    // bytes leave the run empty.
    if (firstMask != 0xFF) MergeByte(offset, byteAt(0), firstMask), begin = 1;
    if (lastMask != 0xFF)
        MergeByte(offset + count - 1, byteAt(count - 1), lastMask), end = count - 1;
    if (end > begin) run(begin, end - begin);
}

void WriteMasked(uint32_t offset, const uint8_t* bytes, uint32_t count, uint8_t firstMask,
                 uint8_t lastMask) {
    MaskedRun(
        offset, count, firstMask, lastMask, [bytes](uint32_t i) { return bytes[i]; },
        [offset, bytes](uint32_t begin, uint32_t n) {
            WriteFrameRun(offset + begin, bytes + begin, n);
        });
}

void FillMasked(uint32_t offset, uint32_t count, uint8_t value, uint8_t firstMask,
                uint8_t lastMask) {
    MaskedRun(
        offset, count, firstMask, lastMask, [value](uint32_t) { return value; },
        [offset, value](uint32_t begin, uint32_t n) { FillFrameRun(offset + begin, n, value); });
}

// Keeps the pixels from x1 to the end of its byte: x1 = 3 gives 0x1F.
inline uint8_t FirstMask(int16_t x1) {
    return static_cast<uint8_t>(0xFF >> (x1 & 7));
}
// Keeps the pixels from the start of the byte up to x2: x2 = 3 gives 0xF0.
inline uint8_t LastMask(int16_t x2) {
    return static_cast<uint8_t>(0xFF << (7 - (x2 & 7)));
}

// Eight 4-bit pixels -> one byte per plane (plane p in bits 8p..8p+7).
uint32_t PixelsToPlanes(const uint8_t (&pixels)[8]) {
    uint32_t planes = 0;
    // The table has a block of 256 entries for each pair of pixels, indexed by the left pixel in
    // the high nibble and the right one in the low. Pixels 5 and 0 in the first pair read entry
    // 0x50, which is 0x00800080: the top bit in planes 0 and 2.
    if (PlanarConversionTable) {
        for (int i = 0; i < 4; ++i) {
            uint8_t packed =
                static_cast<uint8_t>((pixels[2 * i] & 15) << 4 | (pixels[2 * i + 1] & 15));
            planes |= PlanarConversionTable[i * 256 + packed];
        }
        return planes;
    }
    for (int k = 0; k < 8; ++k)
        for (int p = 0; p < 4; ++p)
            if (pixels[k] >> p & 1) planes |= (0x80u >> k) << (8 * p);
    return planes;
}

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
    // The rows must be up to date before LineBuffers is read. They are indexed by y & 3 and by the
    // byte's place in the line, so the pattern stays fixed to the screen wherever a span starts.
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
        // MergeByte reads before it writes, so the plane has to be selected for both beforehand.
        // Plane 3 is left selected.
        Drivers.SelectPlane(plane);
        MergeByte(offset, (index >> plane & 1) ? 0xFF : 0x00, bit);
    }
}

uint16_t GetIndex4(int16_t x, int16_t y) {
    uint32_t linear = WindowAddress(LineOffset(y) + (static_cast<uint16_t>(x) >> 3));
    int shift = 7 - (x & 7);
    uint16_t index = 0;
    // Going down from plane 3 leaves each plane's bit at its own place: bits 1, 0, 1, 0 from
    // planes 3 to 0 make 10.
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
        // Planes whose colour bit is 0 are written as well, or old bits would show through: index
        // 5 sets planes 0 and 2 and clears 1 and 3.
        FillMasked(LineOffset(y) + first, last - first + 1,
                   (CurrentColorIndex >> plane & 1) ? 0xFF : 0x00, FirstMask(x1), LastMask(x2));
    }
}

void SpanPattern4(int16_t x1, int16_t x2, int16_t y) {
    EnsurePatternRows();
    uint32_t first = static_cast<uint16_t>(x1) >> 3, last = static_cast<uint16_t>(x2) >> 3;
    for (uint8_t plane = 0; plane < 4; ++plane) {
        Drivers.SelectPlane(plane);
        // A pattern row holds its four plane rows one after another, FrameLineBytes apart.
        WriteMasked(LineOffset(y) + first, LineBuffers[y & 3] + plane * FrameLineBytes + first,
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
    // Only the data port is written, which relies on the bit mask register still being selected
    // from SetPlanarFastPath or the bank switch above.
    OutPort(GraphicsData, static_cast<uint8_t>(0x80 >> (x & 7)));
    uint32_t linear = FrameWindowLinear + (offset & 0xFFFF);
    // The value is dropped but the read is needed: the seven pixels outside the bit mask are
    // written back from the latches.
    ReadByte(linear);
    // With set/reset enabled on all planes, the colour comes from the set/reset register and not
    // from this byte.
    WriteByte(linear, 0xFF);
}

}  // namespace

// The table needs room for 1024 entries. Block i places its two pixels at bits 7 - 2i and 6 - 2i
// of each plane byte, so 0x50 in block 1 becomes 0x00200020.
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

// Writes follow the map mask, a bit per plane, and reads follow the read map, a plane number; both
// are set so that a merge stays in one plane. Plane 2 sends 0x0402 and 0x0204.
void SelectPlaneDirect(uint8_t plane) {
    OutPortWord(SequencerIndex, static_cast<uint16_t>((1u << plane) << 8 | 0x02));
    OutPortWord(GraphicsIndex, static_cast<uint16_t>(plane << 8 | 0x04));
}

void SelectPlaneNone(uint8_t) {}

void SetPlanarFastPath(bool on) {
    if (on) {
        // Calls nest, and only the outermost one touches the registers. When the path is not
        // available the depth stays 0, so the matching off call does nothing either.
        if (!PlanarFastPath || FastPathDepth++ > 0) return;
        SavedPlotPixel = Drivers.PlotPixel;
        Drivers.PlotPixel = PlotPlanarFast;
        OutPort(SequencerIndex, 0x02);
        // The mask is read back before it is overwritten, so that turning off can restore the
        // planes that were selected.
        SavedMapMask = InPort(SequencerData);
        OutPort(SequencerData, 0x0F);
        // The colour is loaded here once; a nested call does not load it again.
        OutPortWord(GraphicsIndex, static_cast<uint16_t>((CurrentColorIndex & 0x0F) << 8 | 0x00));
        OutPortWord(GraphicsIndex, 0x0F01);  // enable set/reset on all planes
        OutPort(GraphicsIndex, 0x08);        // bit mask stays selected
        return;
    }
    if (FastPathDepth == 0 || --FastPathDepth > 0) return;
    // The bit mask is opened fully and set/reset disabled, so that bytes written by the processor
    // reach the planes again.
    OutPortWord(GraphicsIndex, 0xFF08);
    OutPortWord(GraphicsIndex, 0x0001);
    OutPortWord(SequencerIndex, static_cast<uint16_t>(SavedMapMask << 8 | 0x02));
    Drivers.PlotPixel = SavedPlotPixel;
}

// Drops the nesting without touching registers or Drivers.PlotPixel, so a later off call does
// nothing. The plot must be installed anew before the next on call, which saves whatever it finds
// there.
void ResetPlanarFastPath() {
    FastPathDepth = 0;
}

void IndicesToPlanes(const uint8_t* indices, uint16_t count, uint8_t* planes,
                     uint16_t planeStride) {
    uint32_t bytes = (count + 7u) / 8;
    for (uint32_t k = 0; k < bytes; ++k) {
        uint8_t pixels[8] = {};
        // Pixels past the end count as 0: ten indices make two bytes a plane, the last with its
        // low six bits clear.
        for (uint32_t i = 0; i < 8 && k * 8 + i < count; ++i) pixels[i] = indices[k * 8 + i];
        uint32_t v = PixelsToPlanes(pixels);
        for (int p = 0; p < 4; ++p)
            planes[p * planeStride + k] = static_cast<uint8_t>(v >> (8 * p));
    }
}

// Only Span depends on the pattern flag. Drivers.SelectPlane is not set here, though the 4-bit
// functions call it.
void InstallPlanarDrivers(bool pattern) {
    Drivers.PutRGB = PutRgbIndexed, Drivers.GetRGB = GetRgbIndexed;
    Drivers.direct = 0;
    if (PhysicalBits == 1) {
        Drivers.PutIndex = PutIndex1, Drivers.GetIndex = GetIndex1;
        Drivers.Span = pattern ? SpanPattern1 : SpanSolid1;
        Drivers.PlotPixel = PlotByRGB;
        return;
    }
    Drivers.PutIndex = PutIndex4, Drivers.GetIndex = GetIndex4;
    Drivers.Span = pattern ? SpanPattern4 : SpanSolid4;
    Drivers.PlotPixel = PlotByIndex;
}

void WritePlanarRow(int16_t x1, int16_t x2, int16_t y, const uint8_t* values) {
    uint32_t lineStart = LineOffset(y);
    int32_t firstByte = x1 >> 3, lastByte = x2 >> 3;
    // plane rows: the mode's planar line buffer, else pieces on the stack
    uint8_t stack[4][256];
    uint8_t* packed[4] = {stack[0], stack[1], stack[2], stack[3]};
    // A stack piece covers 256 bytes, or 2048 pixels; longer rows go through the loop in several
    // pieces.
    int32_t chunk = 256;
    if (PhysicalBits == 4 && PlanarLineBuffer) {
        for (int p = 0; p < 4; ++p) packed[p] = PlanarLineBuffer + p * FrameLineBytes;
        chunk = static_cast<int32_t>(FrameLineBytes);
    }
    for (int32_t bx = firstByte; bx <= lastByte; bx += chunk) {
        int32_t n = std::min<int32_t>(chunk, lastByte - bx + 1);
        for (int32_t i = 0; i < n; ++i) {
            uint8_t pixels[8] = {};
            for (int k = 0; k < 8; ++k) {
                int32_t x = (bx + i) * 8 + k;
                // Pixels of an edge byte outside x1..x2 stay 0, and the masks keep them from
                // reaching the screen.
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
        // The masks belong to the ends of the row, not of a piece. For x1 = 5 and x2 = 20 the
        // bytes are 0 to 2, with masks 0x07 and 0xF8.
        uint8_t firstMask = bx == firstByte ? FirstMask(x1) : 0xFF;
        uint8_t lastMask = bx + n - 1 == lastByte ? LastMask(x2) : 0xFF;
        if (PhysicalBits == 1) {
            WriteMasked(lineStart + bx, packed[0], n, firstMask, lastMask);
            continue;
        }
        // The piece is converted for all planes first, so each plane is selected once a piece and
        // not once a byte.
        for (uint8_t plane = 0; plane < 4; ++plane) {
            Drivers.SelectPlane(plane);
            WriteMasked(lineStart + bx, packed[plane], n, firstMask, lastMask);
        }
    }
}

void ReadPlanarRow(int16_t x1, int16_t x2, int16_t y, uint8_t* values) {
    // The counter is wider than the coordinates, so the loop also ends when x2 is 32767.
    for (int32_t x = x1; x <= x2; ++x) {
        int16_t xx = static_cast<int16_t>(x);
        values[x - x1] =
            static_cast<uint8_t>(PhysicalBits == 1 ? GetIndex1(xx, y) : GetIndex4(xx, y));
    }
}
