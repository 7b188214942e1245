// heap.cpp -- the program heap: blocks counted against a limit.
#include "platform/dos/heap.h"

#include <unistd.h>

#include <cstdlib>

namespace {

struct HeapState {
    std::size_t inUse = 0;         // bytes of the blocks handed out
    std::size_t limit = SIZE_MAX;  // SetHeapLimit; SIZE_MAX: the host's memory
};
HeapState heap;

// The host's physical memory: what "no limit" can offer at most.
std::size_t HostMemory() {
    static const std::size_t bytes = [] {
        const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
        if (pages <= 0 || pageSize <= 0) return static_cast<std::size_t>(1) << 30;
        return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
    }();
    return bytes;
}

}  // namespace

void* HeapAllocate(std::size_t size) {
    if (size > HeapMaxAvail()) return nullptr;
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) return nullptr;
    heap.inUse += size;
    return block;
}

void HeapFree(void* block, std::size_t size) {
    if (!block) return;
    std::free(block);
    heap.inUse = size > heap.inUse ? 0 : heap.inUse - size;
}

std::size_t HeapMaxAvail() {
    const std::size_t limit = heap.limit < HostMemory() ? heap.limit : HostMemory();
    return heap.inUse >= limit ? 0 : limit - heap.inUse;
}

std::size_t HeapInUse() {
    return heap.inUse;
}

void SetHeapLimit(std::size_t bytes) {
    heap.limit = bytes;
}
