// Reading a scene of about one million corners, against merely tokenizing the same file.
//
// The scene: 70 bodies of 100 × 32 quads each (a grid whose rows share their
// points through the window) and one body of three spheres at precision 32.
// "tokenize" reads the file with the scene reader's own tokenizer in a plain
// loop -- every keyword, every number -- without building anything; "scan" is
// a bare byte loop over the file's blocks converting every digit run, for
// scale; "read" is ReadScene with both passes and the whole model. Counters:
// ratio = read / tokenize (target at most 4), ratio_scan = read / scan,
// bytes_per_corner = the scene's peak heap use divided by the corners read
// (target at most 48), first_pass_ms = ReadScene's remark and estimate pass.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench_reader.h"
#include "platform/dos/dos.h"
#include "scene/scene_io.h"
#include "scene/scene_model.h"
#include "scene/scene_reader.h"
#include "scene/scene_text.h"

namespace {

constexpr int MeshBodies = 70;
constexpr int MeshColumns = 100;
constexpr int MeshRows = 32;
constexpr int Spheres = 3;

// Writes the benchmark scene with CR LF line ends; returns its path.
std::string WriteScene() {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("kubolux_scene_bench_" + std::to_string(std::random_device{}()) + ".3dd");
    std::ofstream out(path, std::ios::binary);
    out << "rm Benchmark: Gitter aus Vierecken und Kugeln\r\n";
    for (int b = 0; b < MeshBodies; ++b) {
        out << "ka\r\ntm 1 0 0 0 0.5 0.25 0 -0.25 0.5\r\nof " << b * 10 << " -300 " << b
            << "\r\nco " << b % 256 << "\r\n";
        for (int r = 0; r < MeshRows; ++r)
            for (int c = 0; c < MeshColumns; ++c) {
                const int x = c * 17 - 850, y = r * 13 - 200, z = (c * r) % 97;
                out << "pa " << x << ' ' << y << ' ' << z << "\r\n";
                out << "ls " << x + 17 << ' ' << y << ' ' << ((c + 1) * r) % 97 << "\r\n";
                out << "ls " << x + 17 << ' ' << y + 13 << ' ' << ((c + 1) * (r + 1)) % 97
                    << "\r\n";
                out << "lu " << x << ' ' << y + 13 << ' ' << (c * (r + 1)) % 97 << "\r\npe\r\n";
            }
        out << "ke\r\n";
    }
    out << "ka\r\ntm 1 0 0 0 1 0 0 0 1\r\nof 0 0 0\r\nco 255 128 0\r\n";
    for (int s = 0; s < Spheres; ++s) out << "ba " << 2000 + 500 * s << " 1 1\r\n";
    out << "ke\r\n";
    return path.string();
}

// Every keyword and number of the file through the reader's tokenizer.
double Tokenize(const std::string& path) {
    DosFile file;
    if (DosOpen(path, DosAccess::Read, file) != 0) std::abort();
    OpenSceneFile(file);
    double sum = 0;
    for (NextKeyword(); !SceneKeyword().empty(); NextKeyword()) {
        const std::string_view k = SceneKeyword();
        const bool reals = k == "tm" || k == "ba";
        int numbers =
            k == "tm" ? 9 : (k == "ka" || k == "pe" || k == "ke" ? 0 : (k == "co" ? 1 : 3));
        for (int n = 0; n < numbers; ++n) {
            if (reals) {
                float r = 0;
                if (!ReadSceneReal(r)) std::abort();
                sum += r;
            } else {
                int16_t i = 0;
                if (!ReadSceneInteger(i)) std::abort();
                sum += i;
                if (k == "co" && n == 0 && !SceneEoln()) numbers = 3;
            }
        }
        if (k == "co") SkipSceneLine();
    }
    CloseSceneText();
    DosClose(file);
    return sum;
}

// Every digit run of the file, converted with a bare loop over its blocks.
int64_t Scan(const std::string& path) {
    static char block[64 * 1024];
    DosFile file;
    if (DosOpen(path, DosAccess::Read, file) != 0) std::abort();
    int64_t sum = 0;
    int32_t value = 0;
    bool inNumber = false, negative = false;
    uint32_t got = 0;
    while (DosRead(file, block, sizeof block, got) == 0 && got > 0) {
        for (uint32_t i = 0; i < got; ++i) {
            const char c = block[i];
            if (c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
                inNumber = true;
            } else {
                if (inNumber) sum += negative ? -value : value;
                negative = c == '-';
                inNumber = false;
                value = 0;
            }
        }
    }
    DosClose(file);
    return sum;
}

std::chrono::steady_clock::time_point firstPassEnd;
void Quiet() {
    SceneNumberHook = [] { firstPassEnd = std::chrono::steady_clock::now(); };
    QuietSceneIo();
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_ReadSceneVsTokenize(benchmark::State& state) {
    Quiet();
    PrecisionFactor = 32;
    const std::string path = WriteScene();
    double readTime = 0, tokenizeTime = 0, scanTime = 0, firstTime = 0;
    std::size_t peak = 0;
    int32_t corners = 0;
    for (auto _ : state) {
        auto s0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Scan(path));
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Tokenize(path));
        auto t1 = std::chrono::steady_clock::now();
        FreeScene();
        ResetSceneMemoryPeak();
        const std::size_t before = SceneMemoryInUse();
        std::string name = path;
        auto t2 = std::chrono::steady_clock::now();
        if (!ReadScene(name)) std::abort();
        auto t3 = std::chrono::steady_clock::now();
        peak = SceneMemoryPeak() - before;
        corners = CornersRead;
        tokenizeTime += Seconds(t1 - t0);
        scanTime += Seconds(t0 - s0);
        firstTime += Seconds(firstPassEnd - t2);
        readTime += Seconds(t3 - t2);
        state.SetIterationTime(Seconds(t3 - t2));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["corners"] = corners;
    state.counters["points"] = CornersRead - RepeatedCorners;
    state.counters["tokenize_ms"] = tokenizeTime / n * 1e3;
    state.counters["read_ms"] = readTime / n * 1e3;
    state.counters["scan_ms"] = scanTime / n * 1e3;
    state.counters["first_pass_ms"] = firstTime / n * 1e3;
    state.counters["ratio"] = readTime / tokenizeTime;
    state.counters["ratio_scan"] = readTime / scanTime;
    state.counters["bytes_per_corner"] = static_cast<double>(peak) / corners;
    state.counters["file_mb"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    FreeScene();
    std::filesystem::remove(path);
}

BENCHMARK(BM_ReadSceneVsTokenize)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
