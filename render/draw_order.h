// draw_order.h -- the radix sorts of the draw list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/filled_picture.h"

// Stable radix sort of items[0..n) far to near (FarToNearKey: NearDepth,
// FarDepth, Extent descending) through scratch[0..n); among equal keys the
// later item comes first. The result ends in items.
void SortFarToNear(DrawItem* items, DrawItem* scratch, std::size_t n);

// Stable radix sort of keys[0..n) by their bits from `low` below `high`,
// through scratch[0..n); returns where the sorted keys are (keys or scratch).
uint64_t* SortKeys(uint64_t* keys, uint64_t* scratch, std::size_t n, int low, int high);
