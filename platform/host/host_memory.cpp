// host_memory.cpp -- large arrays aligned to and backed by huge pages.
#include "platform/host/host_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace {

constexpr uintptr_t HugePage = uintptr_t{2} << 20;
constexpr uintptr_t SmallPage = 4096;
constexpr size_t LargeArrayBytes = HugePage;  // from one huge page on

// The array at `data` of `bytes` backed by huge pages where the host has them
// (fewer page faults while it is filled); arrays without one inside: nothing.
void AdviseLargeArray(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + SmallPage - 1) & ~(SmallPage - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(data) + bytes;
    if (end < start + HugePage) return;  // not even one huge page inside
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace

void* AllocateLargeArray(size_t bytes) {
    if (bytes < LargeArrayBytes) return ::operator new(bytes);
    void* data = ::operator new (bytes, std::align_val_t{HugePage});
    AdviseLargeArray(data, bytes);
    return data;
}

void FreeLargeArray(void* data, size_t bytes) noexcept {
    if (bytes < LargeArrayBytes)
        ::operator delete(data);
    else
        ::operator delete (data, std::align_val_t{HugePage});
}
