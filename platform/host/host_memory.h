// host_memory.h -- hints to the host about large arrays of the program.
#pragma once

#include <cstddef>

// The array at `data` of `bytes` is about to be filled from front to back:
// the host may back it with huge pages (fewer page faults). Small arrays and
// hosts without huge pages: nothing happens.
void AdviseLargeArray(void* data, size_t bytes);
