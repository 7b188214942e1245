// render_draw_order_tests.cpp -- SortKeys against a stable sort by the same bits, for key
// counts and bit ranges that give digits of every width and every number of passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "render/draw_order.h"

namespace {

struct SortCase {
    std::size_t n;
    int low, high;
    int spread;  // random bits in the sorted range (the rest the same in every key)
};

// From one key to a few hundred thousand, up to 48 bits: one digit, several
// digits of a few bits, digits that are the same in every key, and keys whose
// bits below the range must come along unsorted (those above it are 0).
const SortCase Cases[] = {
    {0, 0, 20, 20},       {1, 0, 20, 20},      {2, 3, 9, 6},        {100, 0, 48, 48},
    {100, 10, 58, 48},    {255, 16, 30, 3},    {1000, 20, 50, 30},  {4097, 13, 43, 30},
    {5000, 0, 0, 0},      {20000, 5, 53, 48},  {70000, 19, 47, 28}, {70000, 19, 47, 8},
    {300000, 19, 47, 28}, {300000, 0, 14, 14},
};

TEST(SortKeys, SortsStablyByTheBitsInItsRange) {
    std::mt19937_64 random(11);
    for (const SortCase& c : Cases) {
        const uint64_t rangeMask =
            c.high - c.low == 64 ? ~uint64_t{0} : ((uint64_t{1} << (c.high - c.low)) - 1) << c.low;
        const uint64_t varying =
            c.spread == 0 ? 0 : ((uint64_t{1} << c.spread) - 1) << c.low;  // low bits of the range
        const uint64_t fixed = random() & rangeMask & ~varying;
        std::vector<uint64_t> keys(c.n), scratch(c.n);
        const uint64_t below = (uint64_t{1} << c.low) - 1;
        for (uint64_t& k : keys) k = (random() & below) | fixed | (random() & varying);
        std::vector<uint64_t> expected = keys;
        std::stable_sort(expected.begin(), expected.end(),
                         [&](uint64_t a, uint64_t b) { return (a & rangeMask) < (b & rangeMask); });
        const uint64_t* sorted = SortKeys(keys.data(), scratch.data(), c.n, c.low, c.high);
        ASSERT_TRUE(sorted == keys.data() || sorted == scratch.data());
        for (std::size_t i = 0; i < c.n; ++i)
            ASSERT_EQ(sorted[i], expected[i])
                << "n " << c.n << ", bits " << c.low << " to " << c.high << ", key " << i;
    }
}

}  // namespace
