// render_pictures_bench.cpp -- draw lists, filled and wire-frame pictures of large scenes at 800 ×
// 600 × 24.
//
// The scene: BuildQuadScene (bench_scene.h) on the emulated VESA card.
// Counters: DrawList/100000 "ratio_to_10k" = its time per list / the time for
// 10,000 polygons (target at most 15); FilledPicture "pictures_per_s" and
// "ratio_to_fill" = one picture / filling its polygons alone (target at most
// 3; "rest_to_fill" = projection, lighting and sorting / fill, at most 2);
// WireFramePicture "pictures_per_s"; FillOnly "pictures_per_s"; both pictures
// "allocations" = heap allocations per picture (filled: the draw items and
// the pixel buffer); ExportPictures: 100 filled pictures of the 100,000-quad
// scene turning, drawn alone and as scene-render takes them (the screen
// captured after each and written as a PNG, or kept and written as one GIF at
// the end): "ratio_png" and "ratio_gif" = export / drawing (target at most 1.3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "bench_support.h"
#include "cardcfg/card_table.h"
#include "cardcfg/detection.h"
#include "graphics/colors.h"
#include "graphics/graphics_mode.h"
#include "graphics/polygon_fill.h"
#include "graphics/primitives.h"
#include "platform/host/gif.h"
#include "platform/machine/video.h"
#include "render/filled_picture.h"
#include "render/picture.h"
#include "render/projection.h"
#include "render/view_state.h"
#include "render/wire_frame.h"
#include "scene/scene_model.h"
#include "scene/sphere.h"
#include "scene/transform.h"
#include "shell/startup.h"

namespace {
uint64_t Allocations = 0;  // operator new calls so far
}  // namespace

// the replacements pair malloc with free; GCC sees only the new-expressions
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++Allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using Clock = BenchClock;

bool Prepare(benchmark::State& state, int polygons) {
    if (!EnterVesa800x600x24()) {
        state.SkipWithError("800 x 600 x 24 not available");
        return false;
    }
    BuildQuadScene(polygons);
    return true;
}

double DrawListSeconds10k = 0;  // time per list of the 10,000-polygon run

void BM_DrawList(benchmark::State& state) {
    const int polygons = static_cast<int>(state.range(0));
    if (!Prepare(state, polygons)) return;
    std::vector<DrawItem> items;
    int64_t lists = 0;
    Clock::time_point start = Clock::now();
    for (auto _ : state) {
        BuildDrawList(items);
        benchmark::DoNotOptimize(items.data());
        ++lists;
    }
    const double perList = Seconds(start, Clock::now()) / static_cast<double>(lists);
    state.counters["items"] = static_cast<double>(items.size());
    state.counters["lists_per_s"] =
        benchmark::Counter(static_cast<double>(lists), benchmark::Counter::kIsRate);
    if (polygons == 10000) DrawListSeconds10k = perList;
    if (polygons == 100000 && DrawListSeconds10k > 0)
        state.counters["ratio_to_10k"] = perList / DrawListSeconds10k;
}
BENCHMARK(BM_DrawList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The fill of one picture alone: its polygons in list order, colours and pixels ready.
struct FillJob {
    std::vector<Rgb> colours;
    std::vector<uint16_t> counts;
    std::vector<int16_t> pixels;
};

FillJob PrepareFill() {
    FillJob job;
    std::vector<DrawItem> items;
    BuildDrawList(items);
    for (const DrawItem& item : items) {
        const Rgb c = Bodies[item.BodyNumber].Colour;
        job.colours.push_back({static_cast<uint8_t>(item.Brightness * c.r / 255),
                               static_cast<uint8_t>(item.Brightness * c.g / 255),
                               static_cast<uint8_t>(item.Brightness * c.b / 255)});
        job.counts.push_back(item.CornerTotal);
        for (uint16_t k = 0; k < item.CornerTotal; ++k) {
            const Point& s = PointAt(CornerAt(item.FirstCorner + k).Vertex).Screen;
            int16_t x, y;
            PictureToPixel(s.x, s.y, x, y);
            job.pixels.push_back(x);
            job.pixels.push_back(y);
        }
    }
    return job;
}

void Fill(const FillJob& job) {
    SavedDrawing saved;
    UsePictureWindow(saved);
    const int16_t* p = job.pixels.data();
    for (size_t i = 0; i < job.counts.size(); ++i) {
        SetDrawColor(job.colours[i]);
        FillPolygon(job.counts[i], p);
        p += 2 * job.counts[i];
    }
    RestoreWindow(saved);
}

double FillSeconds(const FillJob& job, int repeats) {
    Clock::time_point start = Clock::now();
    for (int i = 0; i < repeats; ++i) Fill(job);
    return Seconds(start, Clock::now()) / repeats;
}

void BM_FillOnly(benchmark::State& state) {
    if (!Prepare(state, 100000)) return;
    const FillJob job = PrepareFill();
    for (auto _ : state) Fill(job);
    state.counters["pictures_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillOnly)->Unit(benchmark::kMillisecond);

void BM_FilledPicture(benchmark::State& state) {
    if (!Prepare(state, 100000)) return;
    if (!SurfaceMode) ToggleSurfaceMode();
    int64_t pictures = 0;
    const uint64_t allocationsBefore = Allocations;
    Clock::time_point start = Clock::now();
    for (auto _ : state) {
        DrawFilledPicture();
        ++pictures;
    }
    const double perPicture = Seconds(start, Clock::now()) / static_cast<double>(pictures);
    state.counters["allocations"] =
        static_cast<double>(Allocations - allocationsBefore) / static_cast<double>(pictures);
    const double fill = FillSeconds(PrepareFill(), 3);
    state.counters["pictures_per_s"] =
        benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
    state.counters["ratio_to_fill"] = perPicture / fill;
    state.counters["rest_to_fill"] = (perPicture - fill) / fill;
}
BENCHMARK(BM_FilledPicture)->Unit(benchmark::kMillisecond);

void BM_WireFramePicture(benchmark::State& state) {
    if (!Prepare(state, 100000)) return;
    if (SurfaceMode) ToggleSurfaceMode();
    DrawWireFramePicture();  // the line lists reach their size
    const uint64_t allocationsBefore = Allocations;
    for (auto _ : state) DrawWireFramePicture();
    state.counters["allocations"] = static_cast<double>(Allocations - allocationsBefore) /
                                    static_cast<double>(state.iterations());
    state.counters["pictures_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WireFramePicture)->Unit(benchmark::kMillisecond);

// 100 filled pictures, each after a turn of the view; `shown` runs after each.
double HundredPictures(void (*shown)()) {
    ViewMatrix = IdentityMatrix;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 100; ++i) {
        RotateY(ViewMatrix, 0.05f);
        DrawFilledPicture();
        if (shown) shown();
    }
    return Seconds(start, Clock::now());
}

std::string exportDir;
int exported = 0;
std::vector<ScreenImage> kept;

void ExportPng() {
    ScreenImage image;
    CaptureScreen(image);
    if (!WritePng(exportDir + "/bild" + std::to_string(++exported) + ".png", image)) std::abort();
}

void KeepFrame() {
    kept.emplace_back();
    CaptureScreen(kept.back());
}

void BM_ExportPictures(benchmark::State& state) {
    if (!Prepare(state, 100000)) return;
    if (!SurfaceMode) ToggleSurfaceMode();
    exportDir =
        (std::filesystem::temp_directory_path() / ("kubolux_export_" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(exportDir);
    double draw = 0, png = 0, gif = 0;
    for (auto _ : state) {
        draw += HundredPictures(nullptr);
        png += HundredPictures(ExportPng);
        kept.clear();
        const Clock::time_point start = Clock::now();
        HundredPictures(KeepFrame);
        if (!WriteAnimatedGif(exportDir + "/bilder.gif", kept, 10)) std::abort();
        gif += Seconds(start, Clock::now());
        state.SetIterationTime(draw);
    }
    kept.clear();
    std::filesystem::remove_all(exportDir);
    state.counters["draw_ms"] = draw / static_cast<double>(state.iterations()) * 1e3;
    state.counters["ratio_png"] = png / draw;
    state.counters["ratio_gif"] = gif / draw;
}
BENCHMARK(BM_ExportPictures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
