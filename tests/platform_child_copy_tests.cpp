// Large arrays read straight out of a child's memory, and sent by the child
// when that cannot be done; the emulated card's memory left out of a child.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/host/isolated_child.h"
#include "platform/machine/video.h"

namespace {

std::vector<uint32_t> Pattern() {
    std::vector<uint32_t> words(9 * 1024 * 1024 / 4 + 3);  // past the size copied in halves
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint32_t>(i * 2654435761u);
    return words;
}

// Says where its pattern is, then sends it when asked ('S').
int OfferPattern(void*) {
    const std::vector<uint32_t> words = Pattern();
    const uint64_t address = reinterpret_cast<uintptr_t>(words.data());
    char reply = 0;
    if (!ChildWrite(&address, sizeof address) || !ChildAwaitReply(reply)) return 1;
    if (reply == 'S' && !ChildWrite(words.data(), words.size() * 4)) return 2;
    return reply == 'D' || reply == 'S' ? 0 : 3;
}

TEST(ChildCopy, ReadsTheChildsArrayOrHasItSent) {
    for (const bool badAddress : {false, true}) {
        SCOPED_TRACE(badAddress ? "sent by the child" : "copied");
        ChildProcess child;
        ChildLimits limits;
        limits.wallMilliseconds = 20000;
        ASSERT_TRUE(StartChild(limits, OfferPattern, nullptr, child));
        uint64_t address = 0;
        ASSERT_TRUE(ReadFromChild(child, &address, sizeof address));
        std::vector<uint32_t> words(Pattern().size());
        if (badAddress) address ^= uint64_t{1} << 46;  // nothing mapped there
        const bool copied = CopyFromChild(child, address, words.data(), words.size() * 4);
        EXPECT_EQ(copied, !badAddress);
        ASSERT_TRUE(ReplyToChild(child, copied ? 'D' : 'S'));
        if (!copied) {
            ASSERT_TRUE(ReadFromChild(child, words.data(), words.size() * 4));
        }
        EXPECT_TRUE(words == Pattern());
        int code = -1;
        EXPECT_EQ(EndChild(child, code), ChildEnd::Exited);
        EXPECT_EQ(code, 0);
    }
}

// The emulated card's memory is not the child's: it starts zeroed there,
// and stays as it was in the parent.
int ReadVideoMemory(void*) {
    return VideoMemory()[VideoMemorySize / 2] + VideoMemory()[VideoMemorySize / 4];
}

TEST(ChildCopy, TheCardsMemoryIsLeftOutOfTheChild) {
    VideoMemory()[VideoMemorySize / 2] = 0x5A;
    VideoMemory()[VideoMemorySize / 4] = 0x11;
    ChildProcess child;
    ASSERT_TRUE(StartChild(ChildLimits{}, ReadVideoMemory, nullptr, child));
    int code = -1;
    EXPECT_EQ(EndChild(child, code), ChildEnd::Exited);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(VideoMemory()[VideoMemorySize / 2], 0x5A);
    // a child started otherwise than by StartChild still gets it as it is
    const pid_t pid = fork();
    if (pid == 0) _exit(ReadVideoMemory(nullptr));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 0x5A + 0x11);
    VideoMemory()[VideoMemorySize / 2] = 0;
    VideoMemory()[VideoMemorySize / 4] = 0;
}

}  // namespace
