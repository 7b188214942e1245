// bank_switching.cpp -- paging 64 KiB banks into the window and transfers split at bank edges.
#include <algorithm>
#include <cstring>

#include "graphics/drivers.h"
#include "graphics/frame_buffer_parts.h"
#include "graphics/graphics_state.h"
#include "platform/machine/memory.h"

uint32_t FrameWindowLinear = 0xA0000;
uint8_t* CachedWindow = nullptr;  // linear 0 is no window: nullptr whatever the epoch
uint32_t CachedWindowLinear = 0;
uint32_t CachedWindowEpoch = 0;

uint8_t* FetchWriteWindow() {
    CachedWindow = VideoWindowPointer(FrameWindowLinear, 0x10000, true);
    CachedWindowLinear = FrameWindowLinear;
    CachedWindowEpoch = VideoWindowEpoch;
    return CachedWindow;
}

namespace {

// Calls piece(window address, bytes done so far, length) for each part of the
// run of `count` bytes at `offset` that lies in one bank, that bank paged in.
template <class Piece>
void SplitAtBanks(uint32_t offset, uint32_t count, Piece piece) {
    for (uint32_t done = 0; done < count;) {
        const uint32_t position = offset & 0xFFFF;
        const uint32_t part = std::min<uint32_t>(count - done, 0x10000 - position);
        SwitchBank(static_cast<uint16_t>(offset >> 16));
        piece(FrameWindowLinear + position, done, part);
        offset += part, done += part;
    }
}

}  // namespace

void WriteFrameRun(uint32_t offset, const uint8_t* data, uint32_t count) {
    SplitAtBanks(offset, count, [data](uint32_t linear, uint32_t done, uint32_t part) {
        if (uint8_t* window = WriteWindow())
            std::memcpy(window + (linear - FrameWindowLinear), data + done, part);
        else
            CopyToMemory(linear, data + done, part);
    });
}

void FillFrameRun(uint32_t offset, uint32_t count, uint8_t value) {
    SplitAtBanks(offset, count, [value](uint32_t linear, uint32_t, uint32_t part) {
        if (uint8_t* window = WriteWindow())
            std::memset(window + (linear - FrameWindowLinear), value, part);
        else
            FillMemory(linear, part, value);
    });
}

void ReadFrameRun(uint32_t offset, uint8_t* data, uint32_t count) {
    SplitAtBanks(offset, count, [data](uint32_t linear, uint32_t done, uint32_t part) {
        CopyFromMemory(data + done, linear, part);
    });
}
