// torus_picture.cpp -- the filled picture of the 70,000-triangle torus (bench_mesh.h) at
// 640 × 480 × 24, timed by the same program natively (build/bench/torus_picture) and in the
// browser (build-web/bench.html; bench/web-bench.sh runs both).
// Prints "torus_picture_ms MIN MEDIAN" over 30 pictures after 3 that are not counted.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_mesh.h"
#include "bench_scene.h"
#include "bench_support.h"
#include "platform/host/platform_setup.h"
#include "render/filled_picture.h"

int main() {
    SetUpPlatform();
    if (!EnterVesaView(640, 480)) {
        std::fprintf(stderr, "torus_picture: the 640 x 480 x 24 mode cannot be entered\n");
        return 1;
    }
    BuildTorusScene(TorusMesh{}, Rgb{230, 160, 60});
    for (int i = 0; i < 3; ++i) DrawFilledPicture();  // working sizes reached
    std::vector<double> ms;
    for (int i = 0; i < 30; ++i) {
        const auto from = BenchClock::now();
        DrawFilledPicture();
        ms.push_back(Seconds(from, BenchClock::now()) * 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("torus_picture_ms %.2f %.2f\n", ms.front(), ms[ms.size() / 2]);
    return 0;
}
