// draw_order.h -- the radix sort of the draw list.
#pragma once

#include <cstddef>
#include <cstdint>

// Stable radix sort of keys[0..n) by their bits from `low` below `high` (at
// most 48 of them; the bits from `high` up are 0 in every key), through
// scratch[0..n); returns where the sorted keys are (keys or scratch).
uint64_t* SortKeys(uint64_t* keys, uint64_t* scratch, std::size_t n, int low, int high);
