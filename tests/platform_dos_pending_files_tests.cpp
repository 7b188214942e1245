// platform_dos_pending_files_tests.cpp -- new files erased at the program's end unless released.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos/pending_files.h"
#include "platform/host/system.h"
#include "platform_dos_temp_dir.h"

namespace fs = std::filesystem;

namespace {

using PendingFiles = DosTempDir;

// Creates "A.NEW" and "B.NEW", both tracked, releases `released` (when not
// null) and ends the program as Ctrl-Break does.
void CreateTwoAndBreak(const char* released) {
    for (const char* name : {"A.NEW", "B.NEW"}) {
        DosFile file;
        if (DosCreateNew(name, file) != 0) Halt(3);
        TrackPendingFile(file, name);
    }
    if (released) ReleasePendingFile(released);
    Halt(255);
}

TEST_F(PendingFiles, TrackedFilesAreErasedAtTheEnd) {
    Touch("OLD.CFG");
    EXPECT_EXIT(CreateTwoAndBreak(nullptr), testing::ExitedWithCode(255), "");
    EXPECT_FALSE(fs::exists(Path("A.NEW")));
    EXPECT_FALSE(fs::exists(Path("B.NEW")));
    EXPECT_TRUE(fs::exists(Path("OLD.CFG")));
}

TEST_F(PendingFiles, ReleasedFileStays) {
    EXPECT_EXIT(CreateTwoAndBreak("A.NEW"), testing::ExitedWithCode(255), "");
    EXPECT_TRUE(fs::exists(Path("A.NEW")));
    EXPECT_FALSE(fs::exists(Path("B.NEW")));
}

}  // namespace
