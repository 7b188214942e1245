// scene_tinyobjloader_bench.cpp -- reading a mesh of about one million corners against
// tinyobjloader.
//
// The mesh: the torus of bench_mesh.h with 600 × 278 grid points and 333,600
// triangles, written once as a scene file (one body, "pa ls ls pe" per
// triangle) and once as an OBJ file (the grid points and one face per
// triangle). Ours: ReadScene with both passes and the whole model; the peer:
// tinyobj::ObjReader::ParseFromFile with its default configuration. Each
// iteration times one of each. Counters: "ratio_to_tinyobjloader" = our read
// / its load (target at most 0.5), "read_ms", "tinyobjloader_ms",
// "bytes_per_corner" = the scene's peak heap use / the corners read (target
// at most 16), "corners".
#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "bench_mesh.h"
#include "bench_reader.h"
#include "bench_support.h"
#include "scene/scene_model.h"
#include "scene/scene_reader.h"

namespace {

using Clock = BenchClock;

std::string TempPath(const char* extension) {
    static const unsigned tag = std::random_device{}();
    return (std::filesystem::temp_directory_path() /
            ("kubolux_mesh_bench_" + std::to_string(tag) + extension))
        .string();
}

void BM_ReadSceneVsTinyObjLoader(benchmark::State& state) {
    QuietSceneIo();
    const TorusMesh mesh{600, 278};
    const std::string scenePath = TempPath(".3dd"), objPath = TempPath(".obj");
    WriteTorus3dd(mesh, scenePath);
    WriteTorusObj(mesh, objPath);
    double ours = 0, theirs = 0;
    std::size_t peak = 0;
    int32_t corners = 0;
    std::size_t objCorners = 0;
    for (auto _ : state) {
        FreeScene();
        ResetSceneMemoryPeak();
        const std::size_t before = SceneMemoryInUse();
        std::string name = scenePath;
        const auto t0 = Clock::now();
        if (!ReadScene(name)) {
            state.SkipWithError("scene not read");
            break;
        }
        const auto t1 = Clock::now();
        tinyobj::ObjReader reader;
        if (!reader.ParseFromFile(objPath)) {
            state.SkipWithError("OBJ not read");
            break;
        }
        const auto t2 = Clock::now();
        peak = SceneMemoryPeak() - before;
        corners = CornersRead;
        objCorners = reader.GetShapes().empty() ? 0 : reader.GetShapes()[0].mesh.indices.size();
        ours += Seconds(t0, t1), theirs += Seconds(t1, t2);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["corners"] = corners;
    state.counters["obj_corners"] = static_cast<double>(objCorners);
    state.counters["read_ms"] = ours / n * 1e3;
    state.counters["tinyobjloader_ms"] = theirs / n * 1e3;
    state.counters["ratio_to_tinyobjloader"] = ours / theirs;
    state.counters["bytes_per_corner"] = corners > 0 ? static_cast<double>(peak) / corners : 0;
    FreeScene();
    std::filesystem::remove(scenePath);
    std::filesystem::remove(objPath);
}
BENCHMARK(BM_ReadSceneVsTinyObjLoader)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
