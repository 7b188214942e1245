// bench_support.h -- entering an emulated card's mode and timing, for the benchmarks.
#pragma once

#include <chrono>
#include <cstdint>

#include "cardcfg/card_table.h"
#include "cardcfg/detection.h"
#include "graphics/graphics_mode.h"
#include "platform/video.h"

using BenchClock = std::chrono::steady_clock;

// Enters the row of `card` (emulated as `name`) with this geometry and depth.
inline bool EnterMode(const char* name, int card, int width, int height, int bits, uint8_t logicalBits) {
    if (!SelectEmulatedCard(name)) return false;
    DetectCard();
    SelectCard(card);
    for (int row = 0; row < CurrentCard.modeCount; ++row) {
        const ModeRecord& m = CurrentCard.modes[row];
        if (m.width == width && m.height == height && PhysicalBitsOf(m) == bits) {
            CurrentMode = m;
            return EnterGraphicsMode(logicalBits);
        }
    }
    return false;
}

inline double Seconds(BenchClock::time_point from, BenchClock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}
