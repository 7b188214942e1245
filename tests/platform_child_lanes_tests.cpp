// Large arrays sent from a child over several pipes at once: they arrive
// whole and in order, and a child that dies halfway is a failed read, not a
// wait.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/host/isolated_child.h"

namespace {

constexpr size_t Words = 3 * 1024 * 1024 + 5;  // not a whole number of pages per lane

std::vector<uint32_t> Pattern() {
    std::vector<uint32_t> words(Words);
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint32_t>(i * 2654435761u);
    return words;
}

int SendTwice(void*) {
    const std::vector<uint32_t> words = Pattern();
    const uint32_t mark = 0x4B4F4E45;
    return ChildWriteSpread(words.data(), words.size() * 4) && ChildWrite(&mark, 4) &&
                   ChildWriteSpread(words.data(), 4096 * 3 + 1)
               ? 0
               : 1;
}

// Half of what the parent waits for is written before the child ends.
int DieHalfway(void*) {
    const std::vector<uint32_t> words = Pattern();
    ChildWriteSpread(words.data(), words.size() * 2);
    return 3;
}

ChildLimits Limits() {
    ChildLimits limits;
    limits.wallMilliseconds = 20000;
    return limits;
}

TEST(ChildLanes, LargeArraysArriveWholeAndInOrder) {
    ChildProcess child;
    ASSERT_TRUE(StartChild(Limits(), SendTwice, nullptr, child));
    std::vector<uint32_t> words(Words), head(4096 * 3 / 4 + 1);
    uint32_t mark = 0;
    EXPECT_TRUE(ReadSpreadFromChild(child, words.data(), words.size() * 4));
    EXPECT_TRUE(ReadFromChild(child, &mark, 4));
    EXPECT_TRUE(ReadSpreadFromChild(child, head.data(), 4096 * 3 + 1));
    EXPECT_EQ(mark, 0x4B4F4E45u);
    EXPECT_TRUE(words == Pattern());
    const std::vector<uint32_t> pattern = Pattern();
    EXPECT_TRUE(std::equal(head.begin(), head.end() - 1, pattern.begin()));
    int code = -1;
    EXPECT_EQ(EndChild(child, code), ChildEnd::Exited);
    EXPECT_EQ(code, 0);
}

TEST(ChildLanes, AChildEndingHalfwayIsAFailedRead) {
    ChildProcess child;
    ASSERT_TRUE(StartChild(Limits(), DieHalfway, nullptr, child));
    std::vector<uint32_t> words(Words);
    EXPECT_FALSE(ReadSpreadFromChild(child, words.data(), words.size() * 4));
    EXPECT_FALSE(child.timedOut);
    int code = -1;
    EXPECT_EQ(EndChild(child, code), ChildEnd::Exited);
}

}  // namespace
