// heap.h -- the program heap with its limit, so "largest free block" means something.
//
// The system's records (scene corners and points, draw items, line nodes,
// buffers) come from here. `HeapMaxAvail` is what the run-time library's
// MaxAvail returned: the largest block that can still be had. The limit is the
// host's memory by default; tests lower it with `SetHeapLimit` to provoke
// "Nicht genügend Speicher".
#pragma once

#include <cstddef>
#include <cstdint>

void* HeapAllocate(std::size_t size);  // nullptr when the limit would be passed
void HeapFree(void* block, std::size_t size);
std::size_t HeapMaxAvail();
std::size_t HeapInUse();
void SetHeapLimit(std::size_t bytes);  // SIZE_MAX: no limit
