// viewer_manual_bench.cpp -- manual control's keys on a 100,000-polygon scene at 800 × 600 × 24.
//
// Counters: TurnKey "ratio_to_picture" = one ↑ in manual control (the turn by
// RotationStep, the filled picture, the status lines) / one filled picture
// alone (target at most 1.2); the key's time is that of a run of 14 keys
// (↑ and ↓ in turn, so the view stays within 6° of straight on) less a run
// without keys (entry and exit), per key. GroupTurn: 50 bodies of
// 2,000 points turned about their fixpoint; "ratio_to_one_pass" = its time /
// one TransformPoint of every point (target about 1: each point once).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench_scene.h"
#include "bench_support.h"
#include "dialogs/text/keyboard.h"
#include "render/filled_picture.h"
#include "render/picture.h"
#include "render/view_state.h"
#include "scene/scene_reader.h"
#include "scene/transform.h"
#include "viewer/groups.h"
#include "viewer/manual_control.h"

namespace {

using Clock = BenchClock;

constexpr int KeysPerRun = 14;  // the BIOS ring holds 15 keystrokes: the keys and Esc
constexpr uint16_t KeyUp = 0x4800, KeyDown = 0x5000, KeyEsc = 0x011B;

// One run of manual control, started directly, with `keys` ↑ and ↓ and then Esc queued.
double ManualRunSeconds(int keys) {
    KbdFlush();
    ViewMatrix = IdentityMatrix;
    for (int i = 0; i < keys; ++i) PushKey(i % 2 == 0 ? KeyUp : KeyDown);
    PushKey(KeyEsc);
    const Clock::time_point start = Clock::now();
    ManualControl();
    return Seconds(start, Clock::now());
}

void BM_TurnKey(benchmark::State& state) {
    if (!EnterVesa800x600x24()) {
        state.SkipWithError("800 x 600 x 24 not available");
        return;
    }
    BuildQuadScene(100000);
    if (!SurfaceMode) ToggleSurfaceMode();
    DirectStart = true;  // no help screen, no type-ahead dropped
    StatusFieldOn = true;
    double withKeys = 0, without = 0;
    for (auto _ : state) {
        withKeys += ManualRunSeconds(KeysPerRun);
        without += ManualRunSeconds(0);
    }
    const double perKey =
        (withKeys - without) / (static_cast<double>(state.iterations()) * KeysPerRun);
    StatusFieldOn = false;
    ViewMatrix = IdentityMatrix;
    const int pictures = 5;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < pictures; ++i) DrawFilledPicture();
    const double perPicture = Seconds(start, Clock::now()) / pictures;
    DirectStart = false;
    state.counters["key_ms"] = perKey * 1e3;
    state.counters["picture_ms"] = perPicture * 1e3;
    state.counters["ratio_to_picture"] = perKey / perPicture;
}
BENCHMARK(BM_TurnKey)->Unit(benchmark::kMillisecond)->Iterations(3);

// 50 bodies of 500 quads with 2,000 distinct points each.
void BuildGroupScene() {
    FreeScene();
    for (int b = 0; b < 50; ++b) {
        StartBody();
        Bodies[BodyCount].Offset = {static_cast<int16_t>(100 * b - 2500),
                                    static_cast<int16_t>(37 * b), 0};
        for (int q = 0; q < 500; ++q) {
            const int16_t x = static_cast<int16_t>(8 * (q % 25)),
                          y = static_cast<int16_t>(8 * (q / 25));
            AddCorner(CornerStart, {x, y, 0});
            AddCorner(CornerVisibleEdge, {x, static_cast<int16_t>(y + 3), 1});
            AddCorner(CornerVisibleEdge,
                      {static_cast<int16_t>(x + 3), static_cast<int16_t>(y + 3), 2});
            AddCorner(CornerVisibleEdge | CornerLast, {static_cast<int16_t>(x + 3), y, 3});
            ++Bodies[BodyCount].PolygonCount;
        }
    }
}

void BM_GroupTurn(benchmark::State& state) {
    BuildGroupScene();
    auto manual = std::make_unique<ManualState>();
    for (uint16_t b = 1; b <= BodyCount; ++b) manual->Selected[b] = true;
    ComputeFixpoint(*manual);
    int64_t points = 0;
    for (uint16_t b = 1; b <= BodyCount; ++b) points += Bodies[b].PointCount;
    const float step = DegToRad(6);
    for (auto _ : state) RotateGroup(*manual, step, 0, 0);
    // one pass over every point with its body's transform, for comparison
    const int passes = 20;
    Clock::time_point start = Clock::now();
    for (int i = 0; i < passes; ++i)
        for (uint16_t b = 1; b <= BodyCount; ++b) {
            const Body& body = Bodies[b];
            for (int32_t p = 0; p < body.PointCount; ++p) {
                ScenePoint& point = PointAt(body.Points + static_cast<uint32_t>(p));
                point.World = TransformPoint(body.Matrix, body.Offset, point.Local);
            }
        }
    const double onePass = Seconds(start, Clock::now()) / passes;
    start = Clock::now();
    for (int i = 0; i < passes; ++i) RotateGroup(*manual, step, 0, 0);
    const double turn = Seconds(start, Clock::now()) / passes;
    state.counters["points"] = static_cast<double>(points);
    state.counters["ratio_to_one_pass"] = turn / onePass;
    FreeScene();
}
BENCHMARK(BM_GroupTurn)->Unit(benchmark::kMillisecond);

}  // namespace
