// Scenes out: a 1,000,000-polygon scene as .glb against writing it as .3DD; pictures as video.
//
// BM_ExportGlb: the quad scene of bench_scene.h (1,000,000 quads in 245
// bodies) written by ExportScene as .glb (triangulated, with the camera) and
// by WriteSceneFile as .3DD, each run of the one followed by one of the other,
// into the temporary directory. Counters: ratio_to_3dd_write = median glb /
// median 3dd (target at most 1.5), glb_ms, write_3dd_ms (medians).
//
// BM_Video: 200 filled 800 × 600 × 24 pictures of the 10,000-quad scene,
// turning, captured beforehand and encoded by the video writer on one thread
// at its settings (the fastest presets). Counter pictures_per_s (target at
// least 100).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "bench_support.h"
#include "export/scene_export.h"
#include "import/scene_writer.h"
#include "platform/host/video_file.h"
#include "platform/machine/video.h"
#include "render/filled_picture.h"
#include "render/view_state.h"

namespace {

std::string TempPath(const char* extension) {
    return (std::filesystem::temp_directory_path() /
            ("kubolux_export_bench_" + std::to_string(std::random_device{}()) + extension))
        .string();
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

void BM_ExportGlb(benchmark::State& state) {
    BuildQuadScene(1000000);
    const std::string glb = TempPath(".glb"), scene = TempPath(".3dd");
    const SequenceView view{IdentityMatrix, DefaultViewDistance, DefaultFocalLength};
    std::vector<double> glbTimes, sceneTimes;
    for (auto _ : state) {
        const auto t0 = BenchClock::now();
        if (ExportScene(glb, ExportFormat::Glb, view, nullptr, 10).error != 0) std::abort();
        const auto t1 = BenchClock::now();
        if (WriteSceneFile(scene, {}) != 0) std::abort();
        const auto t2 = BenchClock::now();
        glbTimes.push_back(Seconds(t0, t1));
        sceneTimes.push_back(Seconds(t1, t2));
        state.SetIterationTime(Seconds(t0, t1));
    }
    std::filesystem::remove(glb);
    std::filesystem::remove(scene);
    state.counters["ratio_to_3dd_write"] = Median(glbTimes) / Median(sceneTimes);
    state.counters["glb_ms"] = Median(glbTimes) * 1e3;
    state.counters["write_3dd_ms"] = Median(sceneTimes) * 1e3;
}
BENCHMARK(BM_ExportGlb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Video(benchmark::State& state, const char* extension) {
    if (!EnterVesa800x600x24()) {
        state.SkipWithError("no 800x600x24 mode");
        return;
    }
    BuildQuadScene(10000);
    ViewMatrix = IdentityMatrix;
    std::vector<ScreenImage> pictures(200);
    for (ScreenImage& picture : pictures) {
        RotateY(ViewMatrix, 0.03f);
        DrawFilledPicture();
        CaptureScreen(picture);
    }
    const std::string path = TempPath(extension);
    for (auto _ : state) {
        std::string error;
        const auto t0 = BenchClock::now();
        VideoWriter* video = OpenVideo(path, 800, 600, 25, 1, error);
        if (video == nullptr) std::abort();
        for (const ScreenImage& picture : pictures)
            if (!AddVideoFrame(*video, picture)) std::abort();
        if (!FinishVideo(video)) std::abort();
        state.SetIterationTime(Seconds(t0, BenchClock::now()));
        state.counters["pictures_per_s"] = benchmark::Counter(
            static_cast<double>(pictures.size()), benchmark::Counter::kIsIterationInvariantRate);
    }
    state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(path)) / 1024;
    std::filesystem::remove(path);
}
BENCHMARK_CAPTURE(BM_Video, h264_mp4, ".mp4")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Video, vp9_webm, ".webm")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
