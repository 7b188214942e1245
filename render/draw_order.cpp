// draw_order.cpp -- the radix sort that puts the draw list far to near.
#include "render/draw_order.h"

#include <algorithm>
#include <bit>
#include <utility>

// Stable radix sort of keys[0..n) by their bits from `low` below `high`, in
// as few passes of digits of at most 14 bits as that takes, through
// scratch[0..n); digits that are the same in every key are passed over.
// A digit has no more values than about n (each pass counts them all).
// Returns where the sorted keys are (keys or scratch).
uint64_t* SortKeys(uint64_t* keys, uint64_t* scratch, std::size_t n, int low, int high) {
    constexpr int MaxDigitBits = 14, MaxPasses = 4;  // up to 56 bits
    static uint32_t counts[MaxPasses][1u << MaxDigitBits];
    const int most = std::max(std::clamp(static_cast<int>(std::bit_width(n)) - 1, 8, MaxDigitBits),
                              (high - low + MaxPasses - 1) / MaxPasses);
    const int passes = (high - low + most - 1) / most;
    if (passes == 0 || n == 0) return keys;
    const int digitBits = (high - low + passes - 1) / passes;
    const uint32_t digits = 1u << digitBits;
    auto digit = [&](uint64_t key, int d) {
        return static_cast<uint32_t>(key >> (low + digitBits * d)) & (digits - 1);
    };
    for (int d = 0; d < passes; ++d) std::fill_n(counts[d], digits, 0u);
    for (std::size_t i = 0; i < n; ++i)
        for (int d = 0; d < passes; ++d) ++counts[d][digit(keys[i], d)];
    for (int d = 0; d < passes; ++d) {
        if (counts[d][digit(keys[0], d)] == n) continue;
        uint32_t sum = 0;
        for (uint32_t v = 0; v < digits; ++v) {
            const uint32_t here = counts[d][v];
            counts[d][v] = sum;
            sum += here;
        }
        for (std::size_t i = 0; i < n; ++i) scratch[counts[d][digit(keys[i], d)]++] = keys[i];
        std::swap(keys, scratch);
    }
    return keys;
}
