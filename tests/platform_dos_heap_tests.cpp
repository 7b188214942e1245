// platform_dos_heap_tests.cpp -- the heap's limit and its accounting.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/dos/heap.h"

// Checks that allocations count against a settable limit and that HeapFree gives back the size its
// caller passes. The counters belong to the whole process, so the sums start from what is already
// in use.
TEST(HeapAllocate, StaysWithinTheLimit) {
    const std::size_t base = HeapInUse();
    SetHeapLimit(base + 1000);
    EXPECT_EQ(HeapMaxAvail(), 1000u);
    void* first = HeapAllocate(600);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(HeapInUse(), base + 600);
    EXPECT_EQ(HeapMaxAvail(), 400u);
    // One byte more than the 400 left: refused, with nothing counted.
    EXPECT_EQ(HeapAllocate(401), nullptr);
    EXPECT_EQ(HeapInUse(), base + 600);
    void* second = HeapAllocate(400);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(HeapMaxAvail(), 0u);
    HeapFree(first, 600);
    HeapFree(second, 400);
    EXPECT_EQ(HeapInUse(), base);
    EXPECT_EQ(HeapMaxAvail(), 1000u);
    SetHeapLimit(base / 2);  // below what is in use: nothing left
    EXPECT_EQ(HeapMaxAvail(), 0u);
    SetHeapLimit(SIZE_MAX);
}

TEST(HeapMaxAvail, WithoutLimitIsTheHostsMemory) {
    SetHeapLimit(SIZE_MAX);
    const std::size_t avail = HeapMaxAvail();
    EXPECT_GT(avail, std::size_t{1} << 20);
    EXPECT_LT(avail, SIZE_MAX / 2);
    EXPECT_EQ(HeapAllocate(SIZE_MAX / 2), nullptr);
    // A block of size 0 is still a real pointer, distinct from failure.
    void* block = HeapAllocate(0);
    EXPECT_NE(block, nullptr);
    HeapFree(block, 0);
}
