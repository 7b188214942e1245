// Block transfers over the A000h window in a packed-pixel mode, against plain memset/memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"
#include "platform/machine/video.h"

namespace {

// Times bulk and byte-by-byte writes to the emulated card's 64 KB window, next to memset on an
// ordinary buffer of equal size. The window benchmarks set the video mode before their timed
// loops, so the switch is not in the figures.
constexpr uint32_t Window = 0xA0000;
constexpr uint32_t Size = 0x10000;

void EnterPackedMode() {
    SelectEmulatedCard("vesa");
    Registers r;
    // VESA function 4F02h sets mode 101h, 640 × 480 at one byte per pixel: the window holds 102
    // whole rows and 256 bytes.
    r.ax = 0x4F02;
    r.bx = 0x101;
    Interrupt(0x10, r);
}

void BM_FillMemoryWindow(benchmark::State& state) {
    EnterPackedMode();
    uint8_t v = 0;
    for (auto _ : state) {
        // A new value each pass, so no fill repeats the bytes already there.
        FillMemory(Window, Size, ++v);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * Size);
}
BENCHMARK(BM_FillMemoryWindow);

void BM_MemsetReference(benchmark::State& state) {
    std::vector<uint8_t> buffer(Size);
    uint8_t v = 0;
    for (auto _ : state) {
        std::memset(buffer.data(), ++v, Size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * Size);
}
BENCHMARK(BM_MemsetReference);

void BM_CopyToMemoryWindow(benchmark::State& state) {
    EnterPackedMode();
    std::vector<uint8_t> row(Size, 3);
    for (auto _ : state) {
        CopyToMemory(Window, row.data(), Size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * Size);
}
BENCHMARK(BM_CopyToMemoryWindow);

void BM_MoveMemoryWindow(benchmark::State& state) {
    EnterPackedMode();
    for (auto _ : state) {
        // The ranges overlap, one 640-byte row apart; the shorter length ends the farther one
        // exactly at the window's end: 640 + 64896 = 65536.
        MoveMemory(Window + 640, Window, Size - 640);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (Size - 640));
}
BENCHMARK(BM_MoveMemoryWindow);

void BM_WriteBytePixels(benchmark::State& state) {
    EnterPackedMode();
    for (auto _ : state) {
        // The odd step alternates even and odd addresses; the last write is at 65534.
        for (uint32_t i = 0; i < Size; i += 7) WriteByte(Window + i, static_cast<uint8_t>(i));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (Size / 7));
}
BENCHMARK(BM_WriteBytePixels);

}  // namespace
