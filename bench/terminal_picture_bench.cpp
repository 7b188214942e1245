// terminal_picture_bench.cpp -- an 800 × 600 true-colour picture converted for a terminal in block
// characters, against drawing a filled picture of 10,000 triangles.
//
// The picture: the torus of bench_mesh.h with 10,000 triangles, filled and lit
// at 800 × 600 × 24, and the same torus turned by 2°, so every conversion has
// a new picture (both taken by CaptureScreen as the terminal display takes
// them). Counters: FilledPicture10k "pictures_per_s"; TerminalPicture/80x25
// and /200x60 "pictures_per_s" and "ratio_to_filled" = one conversion / one
// filled picture (target at most 1), "bytes" = what one picture writes. Times
// are real time: the cell rows convert on a thread for each core.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_mesh.h"
#include "bench_scene.h"
#include "bench_support.h"
#include "platform/host/terminal_picture.h"
#include "platform/machine/video.h"
#include "render/filled_picture.h"
#include "render/picture.h"
#include "render/view_state.h"
#include "scene/transform.h"

namespace {

using Clock = BenchClock;

const TorusMesh Mesh{100, 50};  // 10,000 triangles
double FilledSeconds = 0;       // one filled picture of the torus

bool Prepare(benchmark::State& state) {
    static bool built = false;
    if (!EnterVesa800x600x24()) {
        state.SkipWithError("800 x 600 x 24 not available");
        return false;
    }
    if (!built) BuildTorusScene(Mesh, {200, 160, 90});
    built = true;
    if (!SurfaceMode) ToggleSurfaceMode();
    return true;
}

void BM_FilledPicture10k(benchmark::State& state) {
    if (!Prepare(state)) return;
    ViewMatrix = IdentityMatrix;
    int64_t pictures = 0;
    Clock::time_point start = Clock::now();
    for (auto _ : state) {
        DrawFilledPicture();
        ++pictures;
    }
    FilledSeconds = Seconds(start, Clock::now()) / static_cast<double>(pictures);
    state.counters["triangles"] = Mesh.Triangles();
    state.counters["pictures_per_s"] =
        benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilledPicture10k)->Unit(benchmark::kMillisecond);

void BM_TerminalPicture(benchmark::State& state) {
    if (!Prepare(state)) return;
    ScreenImage pictures[2];
    for (int i = 0; i < 2; ++i) {
        ViewMatrix = IdentityMatrix;
        if (i == 1) RotateY(ViewMatrix, 2.0f);
        DrawFilledPicture();
        CaptureScreen(pictures[i]);
    }
    TerminalPicture picture;
    picture.columns = static_cast<int>(state.range(0));
    picture.rows = static_cast<int>(state.range(1));
    std::string out;
    out.reserve(1 << 20);
    int64_t conversions = 0;
    size_t bytes = 0;
    Clock::time_point start = Clock::now();
    for (auto _ : state) {
        out.clear();
        ConvertPicture(picture, pictures[conversions & 1], out);
        bytes += out.size();
        ++conversions;
    }
    const double perPicture = Seconds(start, Clock::now()) / static_cast<double>(conversions);
    FreePicture(picture);
    state.counters["pictures_per_s"] =
        benchmark::Counter(static_cast<double>(conversions), benchmark::Counter::kIsRate);
    state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(conversions);
    if (FilledSeconds > 0) state.counters["ratio_to_filled"] = perPicture / FilledSeconds;
}
BENCHMARK(BM_TerminalPicture)
    ->Args({80, 25})
    ->Args({200, 60})
    ->ArgNames({"columns", "rows"})
    ->UseRealTime()  // the cell rows convert on threads
    ->Unit(benchmark::kMillisecond);

}  // namespace
