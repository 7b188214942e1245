// sequence_files_bench.cpp -- playing, recording, prepending and deleting in sequence files.
//
// The scene: 99 bodies of 200 points each. The sequence: 1,000 pictures in
// which one body moves per picture (the others keep their last transform).
// Counters: Playback "bodies_recomputed_per_picture" (target 1: only the body
// that moved has its points transformed again) and "points_per_picture";
// Append "ratio_1000_to_10" = one append to a file of 1,000 pictures / one to
// a file of 10 (target about 1: appending is O(bodies)); Prepend and Delete
// "ratio_to_copy" = the operation on 1,000 pictures / copying that file once
// in 64 KiB pieces (target about 1: the file is copied once, never record by
// record).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/dos/dos.h"
#include "render/view_state.h"
#include "scene/scene_model.h"
#include "scene/sphere.h"
#include "scene/transform.h"
#include "viewer/sequence_file.h"
#include "viewer/sequence_playback.h"
#include "viewer/sequence_store.h"

namespace {

constexpr int Pictures = 1000;
constexpr int PointsPerBody = 200;
bool Changed[MaxBodies + 1] = {};

// A scratch directory made the current one, once per program.
void EnterScratchDirectory() {
    static bool entered = false;
    if (entered) return;
    std::string templ = (std::filesystem::temp_directory_path() / "kubolux-bench-XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    std::filesystem::current_path(templ);
    std::atexit([] {
        std::error_code ignored;
        const std::filesystem::path here = std::filesystem::current_path();
        std::filesystem::current_path(here.parent_path());
        std::filesystem::remove_all(here, ignored);
    });
    entered = true;
}

// 99 bodies of PointsPerBody distinct points (as a strip of triangles).
void BuildScene() {
    if (BodyCount == MaxBodies) return;
    FreeScene();
    for (int b = 0; b < MaxBodies; ++b) {
        StartBody();
        for (int p = 0; p < PointsPerBody; ++p) {
            const uint8_t kind = p % 3 == 0 ? CornerStart : CornerVisibleEdge;
            AddCorner(kind, Point{static_cast<int16_t>(b * 50 + p), static_cast<int16_t>(p * 7),
                                  static_cast<int16_t>(b)});
            if (p % 3 == 2) CornerAt(SceneCornerTotal - 1).Kind |= CornerLast;
        }
        TransformBody(BodyCount, 0, 0, 0, UnitScale, ZeroPoint);
    }
    ViewMatrix = IdentityMatrix;
    ViewDistance = DefaultViewDistance;
    FocalLength = DefaultFocalLength;
}

void ResetBodies() {
    for (uint16_t b = 1; b <= MaxBodies; ++b) {
        Bodies[b].Offset = ZeroPoint;
        TransformBody(b, 0, 0, 0, UnitScale, ZeroPoint);
    }
}

// The whole sequence in memory: picture i moves body i mod 99 + 1 by one unit.
const std::vector<uint8_t>& SequenceBytes() {
    static std::vector<uint8_t> bytes;
    if (!bytes.empty()) return bytes;
    BuildScene();
    std::vector<Point> offsets(MaxBodies + 1);
    std::vector<uint8_t> picture;
    for (int i = 0; i < Pictures; ++i) {
        const uint16_t moving = static_cast<uint16_t>(i % MaxBodies + 1);
        ++offsets[moving].x;
        for (uint16_t b = 1; b <= MaxBodies; ++b) Bodies[b].Offset = offsets[b];
        EncodeCurrentPicture(Changed, picture);
        bytes.insert(bytes.end(), picture.begin(), picture.end());
    }
    ResetBodies();
    return bytes;
}

void WriteFile(const std::string& name, const uint8_t* bytes, size_t count) {
    DosFile file;
    uint32_t written = 0;
    if (DosCreate(name, file) != 0 ||
        DosWrite(file, bytes, static_cast<uint32_t>(count), written) != 0)
        std::abort();
    DosClose(file);
}

// Copies a file once in 64 KiB pieces: the yardstick of prepending and deleting.
void CopyOnce(const std::string& from, const std::string& to) {
    DosFile in, out;
    if (DosOpen(from, DosAccess::Read, in) != 0 || DosCreate(to, out) != 0) std::abort();
    std::vector<uint8_t> buffer(65536);
    uint32_t got = 0, written = 0;
    while (DosRead(in, buffer.data(), static_cast<uint32_t>(buffer.size()), got) == 0 && got > 0)
        DosWrite(out, buffer.data(), got, written);
    DosClose(in);
    DosClose(out);
}

// Plays the file of 1,000 pictures: reads a picture at a time and takes it.
void BM_Playback(benchmark::State& state) {
    EnterScratchDirectory();
    const std::vector<uint8_t>& bytes = SequenceBytes();
    WriteFile("play.seq", bytes.data(), bytes.size());
    const uint32_t pictureBytes = PictureBytes(BodyCount);
    std::vector<uint8_t> buffer(pictureBytes);
    int64_t recomputed = 0, points = 0, pictures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetBodies();  // the scene as before the first picture
        state.ResumeTiming();
        DosFile file;
        if (DosOpen("play.seq", DosAccess::Read, file) != 0) std::abort();
        uint32_t got = 0;
        while (DosRead(file, buffer.data(), pictureBytes, got) == 0 && got == pictureBytes) {
            TakePictureView(DecodePictureRecord(buffer.data()));
            const uint16_t n = TakePictureBodies(buffer.data() + SequenceRecordSize);
            recomputed += n;
            points += static_cast<int64_t>(n) * PointsPerBody;
            ++pictures;
        }
        DosClose(file);
    }
    state.counters["bodies_recomputed_per_picture"] =
        static_cast<double>(recomputed) / static_cast<double>(pictures);
    state.counters["points_per_picture"] =
        static_cast<double>(points) / static_cast<double>(pictures);
}
BENCHMARK(BM_Playback)->Unit(benchmark::kMillisecond);

// Time of `runs` appends to a file that starts with `pictures` pictures.
double AppendSeconds(int pictures, int runs) {
    const std::vector<uint8_t>& bytes = SequenceBytes();
    WriteFile("append.seq", bytes.data(), static_cast<size_t>(pictures) * PictureBytes(BodyCount));
    const auto from = BenchClock::now();
    for (int i = 0; i < runs; ++i)
        if (AppendToSequence("append.seq", Changed) != SequenceResult::Ok) std::abort();
    return Seconds(from, BenchClock::now());
}

void BM_Append(benchmark::State& state) {
    EnterScratchDirectory();
    SequenceBytes();
    double small = 0, large = 0;
    for (auto _ : state) {
        small += AppendSeconds(10, 50);
        large += AppendSeconds(Pictures, 50);
    }
    state.counters["ratio_1000_to_10"] = large / small;
}
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond);

// One operation on the file of 1,000 pictures against one copy of it.
template <typename Operation>
void RatioToCopy(benchmark::State& state, Operation operation) {
    EnterScratchDirectory();
    const std::vector<uint8_t>& bytes = SequenceBytes();
    double work = 0, copy = 0;
    for (auto _ : state) {
        WriteFile("edit.seq", bytes.data(), bytes.size());
        auto from = BenchClock::now();
        if (operation() != SequenceResult::Ok) std::abort();
        work += Seconds(from, BenchClock::now());
        from = BenchClock::now();
        CopyOnce("edit.seq", "copy.seq");
        copy += Seconds(from, BenchClock::now());
    }
    state.counters["ratio_to_copy"] = work / copy;
}

void BM_Prepend(benchmark::State& state) {
    RatioToCopy(state, [] { return PrependToSequence("edit.seq", Changed); });
}
BENCHMARK(BM_Prepend)->Unit(benchmark::kMillisecond);

void BM_Delete(benchmark::State& state) {
    RatioToCopy(state, [] { return DeleteSequencePicture("edit.seq", Pictures / 2); });
}
BENCHMARK(BM_Delete)->Unit(benchmark::kMillisecond);

}  // namespace
