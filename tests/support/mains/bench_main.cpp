// bench_main.cpp -- every benchmark program's main: the platform set up once, then the benchmarks.
#include <benchmark/benchmark.h>

#include "platform/host/platform_setup.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SetUpPlatform();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
