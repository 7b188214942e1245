// graphics_primitives_bench.cpp -- FillRectangle against memset and LineTo against host
// stepping, on the emulated cards. Counters: "ratio" = library time / reference time
// (targets: fills at most 2, lines at most 3), "lines_per_s".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench_support.h"
#include "cardcfg/card_table.h"
#include "cardcfg/detection.h"
#include "graphics/colors.h"
#include "graphics/graphics_mode.h"
#include "graphics/graphics_state.h"
#include "graphics/primitives.h"
#include "platform/machine/video.h"

namespace {

using Clock = BenchClock;

// Times a full-screen library fill and a memset of the mode's byte count one after the other in
// each pass, so slow drift of the host hits both sums alike. Width, height and depth go straight
// to EnterCardMode; if it refuses, the benchmark is skipped before anything is drawn.
void FillAgainstMemset(benchmark::State& state, const char* name, int width, int height, int bits,
                       uint8_t logicalBits) {
    if (!EnterCardMode(name, width, height, bits, logicalBits)) {
        state.SkipWithError("mode not available");
        return;
    }
    // Read after the mode is entered, because the line length comes from CurrentMode.
    std::size_t bytes = static_cast<std::size_t>(CurrentMode.bytesPerLine) * height;
    std::vector<uint8_t> host(bytes);
    double fill = 0, reference = 0;
    int colour = 0;
    for (auto _ : state) {
        // Grey on even passes, white on odd ones, set before t0 so that the call itself is not
        // timed.
        SetDrawColor(colour++ & 1 ? ColorWhite : ColorGrey);
        auto t0 = Clock::now();
        FillRectangle(0, 0, MaxX, MaxY);
        auto t1 = Clock::now();
        // The value changes each pass, and ClobberMemory makes the compiler treat the bytes as
        // read, so the store is not dropped.
        std::memset(host.data(), colour, bytes);
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        fill += Seconds(t0, t1), reference += Seconds(t1, t2);
    }
    benchmark::DoNotOptimize(host.data());
    state.counters["ratio"] = fill / reference;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    LeaveGraphicsMode();
}

void BM_FillRectangle_Vesa800x600x24(benchmark::State& state) {
    FillAgainstMemset(state, "vesa", 800, 600, 24, 24);
}
void BM_FillRectangle_Et4000_640x480x256(benchmark::State& state) {
    FillAgainstMemset(state, "et4000", 640, 480, 8, 24);
}
// Same 8-bit mode as above, but with 8 logical bits instead of 24.
void BM_FillRectangle_Et4000_640x480x256_Indexed(benchmark::State& state) {
    FillAgainstMemset(state, "et4000", 640, 480, 8, 8);
}
// Planar: four plane writes per byte through the graphics controller.
void BM_FillRectangle_Vga640x480x16_Planar(benchmark::State& state) {
    FillAgainstMemset(state, "vga", 640, 480, 4, 4);
}

struct Segment {
    int16_t x0, y0, x1, y1;
};

// The fixed seed gives the same segments in every run. The remainders keep both ends inside 640 ×
// 480, which HostLine relies on, as it does not clip.
std::vector<Segment> RandomSegments(int count) {
    std::mt19937 random(1994);
    std::vector<Segment> segments(static_cast<std::size_t>(count));
    for (Segment& s : segments)
        s = {static_cast<int16_t>(random() % 640), static_cast<int16_t>(random() % 480),
             static_cast<int16_t>(random() % 640), static_cast<int16_t>(random() % 480)};
    return segments;
}

// The same stepping as LineTo, straight into a host array.
void HostLine(uint8_t* screen, const Segment& s, uint8_t value) {
    int dx = std::abs(s.x0 - s.x1), dy = std::abs(s.y0 - s.y1);
    // Both ends count, hence the + 1; a segment of a single point also ends here, as one byte.
    if (dy == 0) {
        int a = std::min(s.x0, s.x1), b = std::max(s.x0, s.x1);
        std::memset(screen + s.y0 * 640 + a, value, static_cast<std::size_t>(b - a + 1));
        return;
    }
    if (dx == 0) {
        for (int y = std::min(s.y0, s.y1); y <= std::max(s.y0, s.y1); ++y)
            screen[y * 640 + s.x0] = value;
        return;
    }
    int x = s.x0, y = s.y0, otherY = s.y1;
    // Start at the left end, so that x only ever grows and yStep alone carries the direction.
    if (s.x0 >= s.x1) x = s.x1, y = s.y1, otherY = s.y0;
    int yStep = otherY < y ? -1 : 1;
    // One pixel per step of the longer axis. From (0, 0) to (4, 2), n = 4 and err starts at 2: the
    // steps set (1, 1), (2, 1), (3, 2), (4, 2). When dy > dx, the first test fails on some steps
    // and x stays put.
    int n = std::max(dx, dy), err = n >> 1;
    screen[y * 640 + x] = value;
    for (int i = 0; i < n; ++i) {
        if (err < dx) err += dy, ++x;
        if (err >= dx) err -= dx, y += yStep;
        screen[y * 640 + x] = value;
    }
}

void BM_LineTo_Et4000_640x480x256(benchmark::State& state) {
    if (!EnterCardMode("et4000", 640, 480, 8, 24)) {
        state.SkipWithError("mode not available");
        return;
    }
    const std::vector<Segment> segments = RandomSegments(10000);
    // Must match the mode's size, the ranges in RandomSegments and the stride of 640 in HostLine.
    std::vector<uint8_t> host(640 * 480);
    double drawn = 0, reference = 0;
    int colour = 0;
    for (auto _ : state) {
        SetDrawColor(colour++ & 1 ? ColorWhite : ColorRed);
        auto t0 = Clock::now();
        for (const Segment& s : segments) {
            MoveTo(s.x0, s.y0);
            LineTo(s.x1, s.y1);
        }
        auto t1 = Clock::now();
        for (const Segment& s : segments) HostLine(host.data(), s, static_cast<uint8_t>(colour));
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        drawn += Seconds(t0, t1), reference += Seconds(t1, t2);
    }
    benchmark::DoNotOptimize(host.data());
    state.counters["ratio"] = drawn / reference;
    // Divided by the drawing time alone; 10000 is the segment count above.
    state.counters["lines_per_s"] = static_cast<double>(state.iterations()) * 10000 / drawn;
    LeaveGraphicsMode();
}

}  // namespace

// With no manual time set, the reported times span the whole loop body, reference included; the
// ratio counters come from the separate sums.
BENCHMARK(BM_FillRectangle_Vesa800x600x24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRectangle_Et4000_640x480x256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRectangle_Et4000_640x480x256_Indexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRectangle_Vga640x480x16_Planar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineTo_Et4000_640x480x256)->Unit(benchmark::kMillisecond);
