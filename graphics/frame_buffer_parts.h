// frame_buffer_parts.h -- what the frame-buffer driver files share, for graphics/ only:
// the installed mode's geometry, bank-paged addresses and the per-family installers.
//
// frame_buffer.cpp installs the drivers and converts rows; bank_switching.cpp
// pages banks and splits transfers; planar_drivers.cpp serves the 1- and 4-bit
// modes (eight pixels a byte, 4 bits in planes); packed_drivers.cpp the 8-,
// 15/16- and 24-bit modes (whole bytes a pixel).
#pragma once

#include <cstdint>
#include <cstring>

#include "graphics/frame_buffer.h"
#include "graphics/graphics_state.h"
#include "platform/memory.h"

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
            std::memcpy(window + (offset & 0xFFFF), data, count);
            return;
        }
    }
    WriteFrameRun(offset, data, count);
}
inline void FillSpanBytes(uint32_t offset, uint32_t count, uint8_t value) {
    if ((offset & 0xFFFF) + count <= 0x10000) {
        SwitchBank(static_cast<uint16_t>(offset >> 16));
        if (uint8_t* window = WriteWindow()) {
            std::memset(window + (offset & 0xFFFF), value, count);
            return;
        }
    }
    FillFrameRun(offset, count, value);
}

// Palette depths: PutRGB dithers to an index, GetRGB looks the index up (frame_buffer.cpp).
void PutRgbIndexed(int16_t x, int16_t y, Rgb rgb);
void GetRgbIndexed(int16_t x, int16_t y, Rgb& rgb);

// planar_drivers.cpp: PutIndex, GetIndex, PutRGB, GetRGB and Span for 1 and 4
// bits; the rows of WritePixelRow / ReadPixelRow; the fast path's nesting
// count back to 0 (a new mode).
void InstallPlanarDrivers(bool pattern);
void WritePlanarRow(int16_t x1, int16_t x2, int16_t y, const uint8_t* values);
void ReadPlanarRow(int16_t x1, int16_t x2, int16_t y, uint8_t* values);
void ResetPlanarFastPath();

// packed_drivers.cpp: the same slots for 8, 15, 16 and 24 bits; the colour of
// a 15- or 16-bit word.
void InstallPackedDrivers(bool pattern);
Rgb ExpandWord(uint16_t word);
