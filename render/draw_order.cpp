// draw_order.cpp -- the radix sorts that put the draw list far to near.
#include "render/draw_order.h"

#include <algorithm>
#include <utility>

namespace {

// The sort key as one ascending number: NearDepth, FarDepth and Extent, each
// descending (32767 → 0, -32768 → 65535), one 16-bit digit each.
uint64_t FarToNearKey(const DrawItem& d) {
    auto descending = [](int16_t v) {
        return static_cast<uint64_t>(static_cast<uint16_t>(32767 - v));
    };
    return descending(d.NearDepth) << 32 | descending(d.FarDepth) << 16 | descending(d.Extent);
}

constexpr int KeyBytes = 6;

}  // namespace

// Stable radix sort of items[0..n) by FarToNearKey, a byte at a time from the
// lowest, through scratch[0..n); among equal keys the later item comes first
// (the first pass that moves anything reads the items backwards). Bytes that
// are the same in every key are passed over. The result ends in items.
void SortFarToNear(DrawItem* items, DrawItem* scratch, std::size_t n) {
    if (n == 0) return;
    uint32_t counts[KeyBytes][256] = {};
    for (std::size_t i = 0; i < n; ++i) {
        const uint64_t key = FarToNearKey(items[i]);
        for (int b = 0; b < KeyBytes; ++b) ++counts[b][(key >> (8 * b)) & 0xFF];
    }
    DrawItem *from = items, *to = scratch;
    bool backwards = false;  // from holds the items in reverse order of insertion
    const uint64_t firstKey = FarToNearKey(items[0]);
    for (int b = 0; b < KeyBytes; ++b) {
        const int shift = 8 * b;
        if (counts[b][(firstKey >> shift) & 0xFF] == n)
            continue;  // one byte value: order unchanged
        uint32_t start[256];
        uint32_t sum = 0;
        for (int v = 0; v < 256; ++v) {
            start[v] = sum;
            sum += counts[b][v];
        }
        if (backwards) {
            for (std::size_t i = 0; i < n; ++i)
                to[start[(FarToNearKey(from[i]) >> shift) & 0xFF]++] = from[i];
        } else {
            for (std::size_t i = n; i-- > 0;)
                to[start[(FarToNearKey(from[i]) >> shift) & 0xFF]++] = from[i];
            backwards = true;
        }
        std::swap(from, to);
    }
    if (!backwards) std::reverse(from, from + n);  // all keys equal
    if (from != items) std::copy(from, from + n, items);
}

// Stable radix sort of keys[0..n) by their bits from `low` below `high`, in
// as few passes of at most 12 bits as that takes, through scratch[0..n);
// digits that are the same in every key are passed over. Returns where the
// sorted keys are (keys or scratch).
uint64_t* SortKeys(uint64_t* keys, uint64_t* scratch, std::size_t n, int low, int high) {
    constexpr int MaxDigitBits = 12, MaxPasses = 4;  // up to 48 bits
    static uint32_t counts[MaxPasses][1u << MaxDigitBits];
    const int passes = (high - low + MaxDigitBits - 1) / MaxDigitBits;
    if (passes == 0) return keys;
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
