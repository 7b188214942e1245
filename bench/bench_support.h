// bench_support.h -- timing for the benchmarks; modes are entered with support/card_mode.h.
#pragma once

#include <chrono>
#include <cstdint>

#include "support/card_mode.h"  // EnterCardMode

using BenchClock = std::chrono::steady_clock;

inline double Seconds(BenchClock::time_point from, BenchClock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}
