// graphics_fill_bench.cpp -- FlushBuffer, FillPolygon and colour changes on the emulated cards.
// Counters: "ratio" = library time / reference time (targets: the 24-bit flush at most 3
// against memcpy of the same bytes, a new 24-bit colour at most 1 pattern-row rebuild),
// "ratio_to_plain_fill" = FillPolygon of small triangles / a host scan-line fill of the
// same triangles (target at most 2 for the small triangles; the tiny triangles of a new
// colour each in 24 bits, against a host fill of 24-bit pixels, are followed without
// one), "covered_ratio" (pixels FillPolygon sets / pixels the plain fill sets),
// "pixels_per_s", "triangles_per_s".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench_support.h"
#include "cardcfg/card_table.h"
#include "cardcfg/detection.h"
#include "graphics/buffered_drawing.h"
#include "graphics/colors.h"
#include "graphics/drivers.h"
#include "graphics/graphics_mode.h"
#include "graphics/graphics_state.h"
#include "graphics/polygon_fill.h"
#include "graphics/primitives.h"
#include "platform/machine/video.h"

namespace {

using Clock = BenchClock;

// A buffered picture: a grey backdrop and bands of colour.
void PaintBuffer() {
    SetDrawColor(ColorGrey);
    FillRectangle(0, 0, MaxX, MaxY);
    for (int16_t y = 0; y <= MaxY; y += 40) {
        SetDrawColor({static_cast<uint8_t>(y), static_cast<uint8_t>(255 - y / 3), 90});
        FillRectangle(0, y, MaxX, static_cast<int16_t>(y + 19));
    }
}

void BM_FlushBuffer_Vesa800x600x24(benchmark::State& state) {
    if (!EnterCardMode("vesa", 800, 600, 24, 24)) {
        state.SkipWithError("mode not available");
        return;
    }
    StartBufferedDrawing();
    PaintBuffer();
    const std::size_t bytes = 800u * 600u * 3u;
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    double flush = 0, reference = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        FlushBuffer();
        auto t1 = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        flush += Seconds(t0, t1), reference += Seconds(t1, t2);
    }
    benchmark::DoNotOptimize(to.data());
    state.counters["ratio"] = flush / reference;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    StopBufferedDrawing();
    LeaveGraphicsMode();
}

void BM_FlushBuffer_Et4000_800x600x256_Dithered(benchmark::State& state) {
    if (!EnterCardMode("et4000", 800, 600, 8, 24)) {
        state.SkipWithError("mode not available");
        return;
    }
    StartBufferedDrawing();
    PaintBuffer();
    for (auto _ : state) FlushBuffer();
    state.counters["pixels_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 800 * 600, benchmark::Counter::kIsRate);
    StopBufferedDrawing();
    LeaveGraphicsMode();
}

// 10,000 triangles of about 400 pixels each inside 640 × 480.
std::vector<int16_t> Triangles() {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> cx(20, 619), cy(20, 459), d(-14, 14);
    std::vector<int16_t> t;
    while (t.size() < 6 * 10000) {
        const int x = cx(random), y = cy(random);
        const int16_t p[6] = {
            static_cast<int16_t>(x - 14),        static_cast<int16_t>(y - 14 + d(random) / 2),
            static_cast<int16_t>(x + 14),        static_cast<int16_t>(y + d(random) / 2),
            static_cast<int16_t>(x + d(random)), static_cast<int16_t>(y + 14)};
        t.insert(t.end(), p, p + 6);
    }
    return t;
}

// The reference: a plain scan-line fill of one triangle, span(y, xa, xb) for
// each of its rows.
template <class Span>
void HostTriangleRows(const int16_t* p, Span span) {
    struct Vertex {
        int x, y;
    };
    Vertex v[3] = {{p[0], p[1]}, {p[2], p[3]}, {p[4], p[5]}};
    std::sort(std::begin(v), std::end(v),
              [](const Vertex& a, const Vertex& b) { return a.y < b.y; });
    for (int y = v[0].y; y <= v[2].y; ++y) {
        auto at = [y](const Vertex& a, const Vertex& b) {
            return a.y == b.y ? a.x : a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
        };
        int xa = at(v[0], v[2]);
        int xb = y < v[1].y ? at(v[0], v[1]) : at(v[1], v[2]);
        if (xa > xb) std::swap(xa, xb);
        span(y, xa, xb);
    }
}

// The same into a host picture of bytes.
void HostTriangle(uint8_t* picture, int width, const int16_t* p, uint8_t value) {
    HostTriangleRows(p, [=](int y, int xa, int xb) {
        std::memset(picture + y * width + xa, value, static_cast<std::size_t>(xb - xa + 1));
    });
}

// Pixels FillPolygon sets for the triangles / pixels the plain fill sets
// (drawn once through a counting span driver, before the timing).
long long CountedPixels = 0;
void (*CountedSpan)(int16_t, int16_t, int16_t) = nullptr;
void CountSpan(int16_t x1, int16_t x2, int16_t y) {
    CountedPixels += x2 - x1 + 1;
    CountedSpan(x1, x2, y);
}
double CoveredRatio(const std::vector<int16_t>& triangles) {
    long long plain = 0;
    for (std::size_t i = 0; i < triangles.size(); i += 6)
        HostTriangleRows(&triangles[i], [&](int, int xa, int xb) { plain += xb - xa + 1; });
    const DriverTable saved = Drivers;
    CountedSpan = Drivers.Span, Drivers.Span = CountSpan, Drivers.direct = 0;
    CountedPixels = 0;
    for (std::size_t i = 0; i < triangles.size(); i += 6) FillPolygon(3, &triangles[i]);
    Drivers = saved;
    return static_cast<double>(CountedPixels) / static_cast<double>(plain);
}

void BM_FillPolygon_Et4000_640x480x256_Triangles(benchmark::State& state) {
    if (!EnterCardMode("et4000", 640, 480, 8, 24)) {
        state.SkipWithError("mode not available");
        return;
    }
    const std::vector<int16_t> triangles = Triangles();
    state.counters["covered_ratio"] = CoveredRatio(triangles);
    std::vector<uint8_t> host(640 * 480);
    double fill = 0, reference = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (std::size_t i = 0; i < triangles.size(); i += 6) FillPolygon(3, &triangles[i]);
        auto t1 = Clock::now();
        for (std::size_t i = 0; i < triangles.size(); i += 6)
            HostTriangle(host.data(), 640, &triangles[i], static_cast<uint8_t>(i));
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        fill += Seconds(t0, t1), reference += Seconds(t1, t2);
    }
    benchmark::DoNotOptimize(host.data());
    state.counters["ratio_to_plain_fill"] = fill / reference;
    state.counters["triangles_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 10000 / fill);
    LeaveGraphicsMode();
}

// 50,000 tiny triangles (1 to 5 rows, a few pixels wide) inside 640 × 480,
// as a filled picture of a fine mesh draws them.
std::vector<int16_t> TinyTriangles() {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> cx(8, 631), cy(8, 471), d(-4, 4);
    std::vector<int16_t> t;
    while (t.size() < 6 * 50000) {
        const int x = cx(random), y = cy(random);
        for (int i = 0; i < 3; ++i) {
            t.push_back(static_cast<int16_t>(x + d(random)));
            t.push_back(static_cast<int16_t>(y + d(random) / 2));
        }
    }
    return t;
}

// The colour of triangle i: a new one almost every time.
Rgb TinyColour(std::size_t i) {
    return {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13 + 5),
            static_cast<uint8_t>(i / 3)};
}

// The reference: the same triangles filled into a host picture of 24-bit
// pixels, three bytes stored a pixel.
void HostTriangle24(uint8_t* picture, int width, const int16_t* p, Rgb c) {
    HostTriangleRows(p, [=](int y, int xa, int xb) {
        for (uint8_t* q = picture + 3 * (y * width + xa); q <= picture + 3 * (y * width + xb);
             q += 3)
            q[0] = c.b, q[1] = c.g, q[2] = c.r;
    });
}

void BM_FillPolygon_Vesa640x480x24_TinyTriangles(benchmark::State& state) {
    if (!EnterCardMode("vesa", 640, 480, 24, 24)) {
        state.SkipWithError("mode not available");
        return;
    }
    const std::vector<int16_t> triangles = TinyTriangles();
    state.counters["covered_ratio"] = CoveredRatio(triangles);
    std::vector<uint8_t> host(640 * 480 * 3);
    double fill = 0, reference = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (std::size_t i = 0; i < triangles.size(); i += 6) {
            SetDrawColor(TinyColour(i));
            FillPolygon(3, &triangles[i]);
        }
        auto t1 = Clock::now();
        for (std::size_t i = 0; i < triangles.size(); i += 6)
            HostTriangle24(host.data(), 640, &triangles[i], TinyColour(i));
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        fill += Seconds(t0, t1), reference += Seconds(t1, t2);
    }
    benchmark::DoNotOptimize(host.data());
    state.counters["ratio_to_plain_fill"] = fill / reference;
    state.counters["triangles_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 50000 / fill);
    LeaveGraphicsMode();
}

// A new colour and the span that makes the rows, against rebuilding the rows alone.
void BM_SetDrawColor_Vesa800x600x24_NewColour(benchmark::State& state) {
    if (!EnterCardMode("vesa", 800, 600, 24, 24)) {
        state.SkipWithError("mode not available");
        return;
    }
    double change = 0, rebuild = 0;
    uint8_t n = 0;
    for (auto _ : state) {
        ++n;
        auto t0 = Clock::now();
        SetDrawColor({n, static_cast<uint8_t>(n * 3), 77});
        EnsurePatternRows();
        auto t1 = Clock::now();
        RebuildPatternRows();
        auto t2 = Clock::now();
        change += Seconds(t0, t1), rebuild += Seconds(t1, t2);
    }
    state.counters["ratio"] = change / rebuild;
    LeaveGraphicsMode();
}

}  // namespace

BENCHMARK(BM_FlushBuffer_Vesa800x600x24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlushBuffer_Et4000_800x600x256_Dithered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPolygon_Et4000_640x480x256_Triangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPolygon_Vesa640x480x24_TinyTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetDrawColor_Vesa800x600x24_NewColour)->Unit(benchmark::kMicrosecond);
