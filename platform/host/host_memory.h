// host_memory.h -- large arrays of the program, on huge pages where the host has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Memory for an array: from 2 MiB on, aligned to and backed by huge pages
// where the host has them (far fewer page faults while it is filled).
void* AllocateLargeArray(size_t bytes);
void FreeLargeArray(void* data, size_t bytes) noexcept;

// Allocator of arrays that may grow large (AllocateLargeArray).
template <typename T>
struct LargeArrayAllocator {
    using value_type = T;
    LargeArrayAllocator() = default;
    template <typename U>
    LargeArrayAllocator(const LargeArrayAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateLargeArray(n * sizeof(T)));
    }
    void deallocate(T* items, size_t n) noexcept { FreeLargeArray(items, n * sizeof(T)); }
    friend bool operator==(LargeArrayAllocator, LargeArrayAllocator) { return true; }
};

template <typename T>
using LargeVector = std::vector<T, LargeArrayAllocator<T>>;

// Allocator of large arrays that are filled right after they grow: resize(n)
// leaves the new elements' bytes as they come (no zeroing pass before a bulk read).
template <typename T>
struct FilledLaterAllocator : LargeArrayAllocator<T> {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    template <typename U>
    struct rebind {
        using other = FilledLaterAllocator<U>;
    };
    FilledLaterAllocator() = default;
    template <typename U>
    FilledLaterAllocator(const FilledLaterAllocator<U>&) noexcept {}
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
