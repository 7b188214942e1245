// Importing a mesh of 1,000,000 triangles, against the mesh library's own ReadFile of it.
//
// The mesh: a wavy grid of 500 × 1000 quads, each split into two triangles,
// written once as an indexed OBJ and once as a binary STL (every triangle
// with its own three corners). "library" is Assimp::Importer::ReadFile with
// the importer's flags and its default file access; "import" is ImportMesh
// into the scene model with every message, reading the file through the DOS
// file services. Counters: ratio = import / library for each format (target
// at most 1.5), import_ms and library_ms.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench_reader.h"
#include "bench_support.h"
#include "import/mesh_import.h"
#include "scene/scene_model.h"

namespace {

constexpr int Columns = 500, Rows = 1000;  // 2 · 500 · 1000 triangles

float Height(int c, int r) {
    return static_cast<float>(std::sin(c * 0.05) * std::cos(r * 0.03) * 20.0);
}

std::filesystem::path TempPath(const char* extension) {
    return std::filesystem::temp_directory_path() /
           ("kubolux_import_bench_" + std::to_string(std::random_device{}()) + extension);
}

std::string WriteObj() {
    const std::filesystem::path path = TempPath(".obj");
    std::ofstream out(path, std::ios::binary);
    for (int r = 0; r <= Rows; ++r)
        for (int c = 0; c <= Columns; ++c) out << "v " << c << ' ' << r << ' ' << Height(c, r) << '\n';
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c) {
            const int a = r * (Columns + 1) + c + 1, b = a + 1, d = a + Columns + 1, e = d + 1;
            out << "f " << a << ' ' << b << ' ' << e << "\nf " << a << ' ' << e << ' ' << d << '\n';
        }
    return path.string();
}

void PutFloat(std::string& out, float value) {
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    out.append(bytes, 4);
}

std::string WriteStl() {
    const std::filesystem::path path = TempPath(".stl");
    std::string data(80, '\0');
    const uint32_t count = 2u * Columns * Rows;
    data.append(reinterpret_cast<const char*>(&count), 4);
    auto corner = [&](int c, int r) {
        PutFloat(data, static_cast<float>(c));
        PutFloat(data, static_cast<float>(r));
        PutFloat(data, Height(c, r));
    };
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c) {
            const int corners[2][3][2] = {{{c, r}, {c + 1, r}, {c + 1, r + 1}}, {{c, r}, {c + 1, r + 1}, {c, r + 1}}};
            for (const auto& triangle : corners) {
                for (int k = 0; k < 3; ++k) PutFloat(data, 0.0f);  // normal
                for (const auto& p : triangle) corner(p[0], p[1]);
                data.append(2, '\0');
            }
        }
    std::ofstream(path, std::ios::binary) << data;
    return path.string();
}

void ImportAgainstLibrary(benchmark::State& state, std::string (*write)()) {
    QuietSceneIo();
    const std::string path = write();
    double importTime = 0, libraryTime = 0;
    for (auto _ : state) {
        auto t0 = BenchClock::now();
        {
            Assimp::Importer importer;
            const aiScene* scene = importer.ReadFile(path, 0);
            if (scene == nullptr) std::abort();
            benchmark::DoNotOptimize(scene->mNumMeshes);
        }
        auto t1 = BenchClock::now();
        std::string name = path;
        if (!ImportMesh(name)) std::abort();
        auto t2 = BenchClock::now();
        FreeScene();
        libraryTime += Seconds(t0, t1);
        importTime += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["library_ms"] = libraryTime / n * 1e3;
    state.counters["import_ms"] = importTime / n * 1e3;
    state.counters["ratio"] = importTime / libraryTime;
    std::filesystem::remove(path);
}

void BM_ImportObj(benchmark::State& state) { ImportAgainstLibrary(state, WriteObj); }
void BM_ImportBinaryStl(benchmark::State& state) { ImportAgainstLibrary(state, WriteStl); }

BENCHMARK(BM_ImportObj)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportBinaryStl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
