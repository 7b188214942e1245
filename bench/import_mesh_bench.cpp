// Importing a mesh of 1,000,000 triangles, against the mesh library's own ReadFile of it.
//
// The mesh: a wavy grid of 500 × 1000 quads, each split into two triangles,
// written once as an indexed OBJ and once as a binary STL (every triangle
// with its own three corners). "library" is Assimp::Importer::ReadFile with
// the import's post-processing (none) and its default file access; "import"
// is ImportMesh into the scene model with every message, reading the file
// through the DOS file services. The library's runs are timed on their own,
// before and after the import's. Counters: ratio_to_assimp = median import /
// median library for each format (target for the OBJ at most 1.0),
// import_ms and library_ms (medians), bytes_per_triangle = the rise of the
// process's peak resident memory over one import, before any library run,
// per triangle, with the peak of the reading child added (target for the OBJ
// at most 150). The import reads through the isolation; BM_IsolationObj
// measures what that costs.
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_reader.h"
#include "bench_support.h"
#include "import/isolated_read.h"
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
        for (int c = 0; c <= Columns; ++c)
            out << "v " << c << ' ' << r << ' ' << Height(c, r) << '\n';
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
            const int corners[2][3][2] = {{{c, r}, {c + 1, r}, {c + 1, r + 1}},
                                          {{c, r}, {c + 1, r + 1}, {c, r + 1}}};
            for (const auto& triangle : corners) {
                for (int k = 0; k < 3; ++k) PutFloat(data, 0.0f);  // normal
                for (const auto& p : triangle) corner(p[0], p[1]);
                data.append(2, '\0');
            }
        }
    std::ofstream(path, std::ios::binary) << data;
    return path.string();
}

// One ReadFile of the file with the importer freed, in seconds.
double LibraryReadSeconds(const std::string& path) {
    const auto t0 = BenchClock::now();
    {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, 0);
        if (scene == nullptr) std::abort();
        benchmark::DoNotOptimize(scene->mNumMeshes);
    }
    return Seconds(t0, BenchClock::now());
}

// "VmRSS" or "VmHWM" of /proc/self/status, in bytes.
double StatusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) * 1024;
    return 0;
}

// The largest peak resident memory of a child of this process so far, in bytes.
double ChildrenPeakBytes() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024;
}

// The rise of the peak resident memory over one import, per triangle: freed
// memory handed back first, the peak set back to what is resident now; the
// reading child's peak beyond what it had from this process at its start is
// added (it is reaped in the background: waited for here, at most 2 s).
double ImportBytesPerTriangle(const std::string& path) {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = StatusBytes("VmRSS");
    const double childrenBefore = ChildrenPeakBytes();
    std::string name = path;
    if (!ImportMesh(name)) std::abort();
    const double peak = StatusBytes("VmHWM");
    double child = ChildrenPeakBytes();
    for (int i = 0; i < 2000 && child == childrenBefore; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        child = ChildrenPeakBytes();
    }
    FreeScene();
    const double childRise = child > childrenBefore ? std::max(0.0, child - before) : 0.0;
    return (peak - before + childRise) / (2.0 * Columns * Rows);
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

// The library's runs are timed apart from the import's, half before and half
// after them, so that no thread or freed memory of an import is around while
// ReadFile runs; the counters compare medians.
void ImportAgainstLibrary(benchmark::State& state, std::string (*write)()) {
    constexpr int LibraryRuns = 6;
    QuietSceneIo();
    const std::string path = write();
    const double bytesPerTriangle = ImportBytesPerTriangle(path);
    std::vector<double> libraryTimes, importTimes;
    for (int i = 0; i < LibraryRuns / 2; ++i) libraryTimes.push_back(LibraryReadSeconds(path));
    for (auto _ : state) {
        std::string name = path;
        const auto t0 = BenchClock::now();
        if (!ImportMesh(name)) std::abort();
        const auto t1 = BenchClock::now();
        FreeScene();
        importTimes.push_back(Seconds(t0, t1));
        state.SetIterationTime(Seconds(t0, t1));
    }
    for (int i = 0; i < LibraryRuns / 2; ++i) libraryTimes.push_back(LibraryReadSeconds(path));
    const double library = Median(libraryTimes), import = Median(importTimes);
    state.counters["library_ms"] = library * 1e3;
    state.counters["import_ms"] = import * 1e3;
    state.counters["ratio_to_assimp"] = import / library;
    state.counters["bytes_per_triangle"] = bytesPerTriangle;
    std::filesystem::remove(path);
}

void BM_ImportObj(benchmark::State& state) {
    ImportAgainstLibrary(state, WriteObj);
}
void BM_ImportBinaryStl(benchmark::State& state) {
    ImportAgainstLibrary(state, WriteStl);
}

// ReadMesh in the calling process against ReadMeshIsolated (a child process
// under limits, the bodies copied back out of it), in pairs of runs taken in
// turn, then whole imports (which read through the isolation). Each starts as
// the viewer's one import does, with no freed memory of an earlier run kept
// in the process (which the direct read would reuse and the child would have
// to copy page by page). Counters: isolation_ratio = median isolated read /
// median direct read (target at most 1.1); isolation_share_of_import = what
// the isolation adds / the import without it.
void BM_IsolationObj(benchmark::State& state) {
    QuietSceneIo();
    const std::string path = WriteObj();
    std::vector<double> directTimes, isolatedTimes, importTimes;
    for (auto _ : state) {
        MeshScene mesh;
        std::string detail, reason;
        malloc_trim(0);
        auto t0 = BenchClock::now();
        if (ReadMesh(path, MeshReadOptions{}, mesh, detail) != MeshError::None) std::abort();
        directTimes.push_back(Seconds(t0, BenchClock::now()));
        FinishMeshRead();  // the library's data freed: not counted (the child's is not either)
        mesh = MeshScene{};
        malloc_trim(0);
        t0 = BenchClock::now();
        if (ReadMeshIsolated(path, MeshReadOptions{}, mesh, detail, reason) != MeshError::None)
            std::abort();
        const double isolated = Seconds(t0, BenchClock::now());
        isolatedTimes.push_back(isolated);
        state.SetIterationTime(isolated);
    }
    for (int i = 0; i < 3; ++i) {  // after the pairs: the scene's memory is not around them
        malloc_trim(0);
        std::string name = path;
        const auto t0 = BenchClock::now();
        if (!ImportMesh(name)) std::abort();
        importTimes.push_back(Seconds(t0, BenchClock::now()));
        FreeScene();
    }
    const double direct = Median(directTimes), isolated = Median(isolatedTimes);
    const double added = isolated - direct, import = Median(importTimes);
    state.counters["direct_ms"] = direct * 1e3;
    state.counters["isolated_ms"] = isolated * 1e3;
    state.counters["isolation_ratio"] = isolated / direct;
    state.counters["isolation_share_of_import"] = added / (import - added);
    std::filesystem::remove(path);
}

BENCHMARK(BM_ImportObj)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_IsolationObj)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_ImportBinaryStl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
