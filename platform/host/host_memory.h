// host_memory.h -- hints to the host about large arrays of the program.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// The array at `data` of `bytes` is about to be filled from front to back:
// the host may back it with huge pages (fewer page faults). Small arrays and
// hosts without huge pages: nothing happens.
void AdviseLargeArray(void* data, size_t bytes);

// Allocator of arrays that are filled right after they grow: resize(n) leaves
// the new elements' bytes as they come (no zeroing pass before a bulk read).
template <typename T>
struct FilledLaterAllocator {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    using value_type = T;
    FilledLaterAllocator() = default;
    template <typename U>
    FilledLaterAllocator(const FilledLaterAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return std::allocator<T>{}.allocate(n); }
    void deallocate(T* items, size_t n) noexcept { std::allocator<T>{}.deallocate(items, n); }
    template <typename U>
    void construct(U*) noexcept {}
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(FilledLaterAllocator, FilledLaterAllocator) { return true; }
};

// A vector whose resize to a larger size leaves the new elements unset.
template <typename T>
using FilledLaterVector = std::vector<T, FilledLaterAllocator<T>>;
