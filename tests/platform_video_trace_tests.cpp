// Mode sets and the teletype's bell in the KUBOLUX_TRACE file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform_video_support.h"

namespace {

TEST(SetCardMode, TracesEveryModeSetAndNothingElse) {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("kubolux_video_trace_" + std::to_string(::getpid()) + ".txt");
    ::setenv("KUBOLUX_TRACE", path.c_str(), 1);
    ASSERT_TRUE(SelectEmulatedCard("speedstar24"));
    Video(0x0013);
    Video(0x00FE);          // unknown: not set, not traced
    Video(0x10E0, 0x002E);  // the 24-bit 2Eh
    Video(0x0003);
    Video(0x0E07, 7);  // BEL through the teletype
    ASSERT_TRUE(SelectEmulatedCard("vesa"));
    Video(0x4F02, 0x112);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "mode 13\nmode 2E\nmode 3\nbell\nmode 112\n");
    ::unsetenv("KUBOLUX_TRACE");
    std::filesystem::remove(path);
}

}  // namespace
