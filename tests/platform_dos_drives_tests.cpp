// platform_dos_drives_tests.cpp -- drive map, current drive and directory, int 21h, path expansion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/dos/dos.h"
#include "platform/machine/interrupts.h"
#include "platform_dos_temp_dir.h"

namespace fs = std::filesystem;

// Checks how drive letters map to host directories and how paths, the current drive and the int
// 21h services follow from that map. Drives are numbered from 0 for A:, so C: is 2. The map
// belongs to the whole process and outlives a test, so tests install the one they need with
// ConfigureDrives, and those about its first use run in a new process. The current drive is worked
// out from the process's working directory, which SelectDrive and DosChDir move.
TEST(ConfigureDrives, RejectsBadMaps) {
    // Among them a missing '=', a letter that is none, an empty or relative directory, empty
    // entries at either end, and a letter given twice without regard to case.
    const char* bad[] = {"C",    "C:/",  "=/tmp",      "1=/tmp",  "C=",  "C=relative/dir",
                         "C=/,", ",C=/", "C=/,c=/tmp", "CD=/tmp", " C=/"};
    for (const char* map : bad) {
        std::string error;
        EXPECT_FALSE(ConfigureDrives(map, error)) << map;
        EXPECT_NE(error.find("KUBOLUX_DRIVES"), std::string::npos) << map;
    }
}

TEST(ConfigureDrives, MapsLettersToDirectories) {
    std::string error;
    // A small letter is accepted, and the directory is normalized as text: "/tmp//x/../y/" becomes
    // "/tmp/y", without the slash at its end.
    ASSERT_TRUE(ConfigureDrives("c=/,E=/tmp//x/../y/", error)) << error;
    EXPECT_TRUE(DriveExists(2));
    EXPECT_FALSE(DriveExists(3));
    EXPECT_TRUE(DriveExists(4));
    EXPECT_EQ(DriveRoot(2), "/");
    EXPECT_EQ(DriveRoot(4), "/tmp/y");
    EXPECT_EQ(DriveRoot(3), "");
    ASSERT_TRUE(ConfigureDrives("", error));  // the default
    EXPECT_TRUE(DriveExists(2));
    // A map that is accepted replaces the whole previous one, so the E: from above is gone.
    EXPECT_FALSE(DriveExists(4));
    EXPECT_FALSE(ConfigureDrives("C=/,C=/tmp", error));
    EXPECT_TRUE(DriveExists(2));  // a bad map leaves the previous one
}

TEST(CurrentDrive, ReadsTheDriveMapWhenNotConfigured) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no map yet
    EXPECT_EXIT(
        {
            unsetenv("KUBOLUX_DRIVES");
            std::exit(CurrentDrive() == 2 && DriveRoot(2) == "/" && !DriveExists(3) ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            setenv("KUBOLUX_DRIVES", "C=/,D=/tmp", 1);
            std::exit(DriveExists(3) ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            setenv("KUBOLUX_DRIVES", "C=here", 1);
            CurrentDrive();
        },
        testing::ExitedWithCode(1), "KUBOLUX_DRIVES: Eintrag \"C=here\"");
}

namespace {

class DosDrives : public DosTempDir {
protected:
    void SetUp() override {
        DosTempDir::SetUp();
        // Mixed case, so that tests can ask for "WORK" or "data/deep" and see the host's spelling
        // come back.
        fs::create_directories(Path("c/Work"));
        fs::create_directories(Path("d/Data/Deep"));
        std::string error;
        ASSERT_TRUE(ConfigureDrives("C=" + Path("c") + ",D=" + Path("d"), error)) << error;
    }
};

// Makes one int 21h call, with the function number in the high byte of ax, and returns the
// registers as the call left them.
Registers DosCall(uint16_t ax, uint16_t dx = 0, uint16_t si = 0) {
    Registers regs;
    regs.ax = ax;
    regs.dx = dx;
    regs.si = si;
    Interrupt(0x21, regs);
    return regs;
}

}  // namespace

TEST_F(DosDrives, EachDriveKeepsItsDirectory) {
    // the test's directory lies in no drive: the first mapped drive is current
    EXPECT_EQ(CurrentDrive(), 2);
    EXPECT_EQ(SelectDrive(3), 5);  // LASTDRIVE at least E:
    EXPECT_EQ(CurrentDrive(), 3);
    EXPECT_EQ(DosCurrentDir(), Path("d"));
    ASSERT_EQ(DosChDir("data/deep"), 0);
    EXPECT_EQ(DosCurrentDir(), Path("d/Data/Deep"));
    SelectDrive(2);
    EXPECT_EQ(CurrentDrive(), 2);
    EXPECT_EQ(DosCurrentDir(), Path("c"));
    ASSERT_EQ(DosChDir("WORK"), 0);
    // Asked while C: is current: each drive's directory is kept apart from the working directory.
    EXPECT_EQ(DriveDirectory(3), Path("d/Data/Deep"));
    EXPECT_EQ(DriveDirectory(2), Path("c/Work"));
    SelectDrive(3);
    EXPECT_EQ(DosCurrentDir(), Path("d/Data/Deep"));
    SelectDrive(2);
    EXPECT_EQ(DosCurrentDir(), Path("c/Work"));
    SelectDrive(7);  // unmapped: nothing changes
    EXPECT_EQ(CurrentDrive(), 2);
    EXPECT_EQ(DosCurrentDir(), Path("c/Work"));
}

TEST_F(DosDrives, CurrentDriveIsTheLongestPrefix) {
    std::string error;
    ASSERT_TRUE(ConfigureDrives("C=/,E=" + Path("d"), error)) << error;
    EXPECT_EQ(CurrentDrive(), 2);
    // This directory lies below both roots, "/" and d; the longer one, E:, wins.
    fs::current_path(Path("d/Data"));
    EXPECT_EQ(CurrentDrive(), 4);
    fs::current_path(dir);
    EXPECT_EQ(CurrentDrive(), 2);
    ASSERT_TRUE(ConfigureDrives("C=/,F=/", error)) << error;  // equal roots: the selected one
    SelectDrive(5);
    EXPECT_EQ(CurrentDrive(), 5);
    // The count reaches up to the highest mapped letter, F: (5), so it is 6 here, above the
    // minimum of 5.
    EXPECT_EQ(SelectDrive(2), 6);
    EXPECT_EQ(CurrentDrive(), 2);
}

// Files are reached as DosExpandPath names them: ".." of a relative path
// never leaves the drive.
TEST_F(DosDrives, RelativeDotDotStopsAtTheDriveRootForFilesToo) {
    // Two files of one name, told apart by their contents: reading "root" proves that ".." stopped
    // at the drive's root and did not reach the directory above it.
    std::ofstream(Path("outside.txt")) << "outside";
    std::ofstream(Path("d/outside.txt")) << "root";
    SelectDrive(3);
    DosFile file;
    ASSERT_EQ(DosOpen("../outside.txt", DosAccess::Read, file), 0);
    char text[8] = {};
    uint32_t got = 0;
    EXPECT_EQ(DosRead(file, text, 7, got), 0);
    DosClose(file);
    EXPECT_EQ(std::string(text, got), "root");
    SearchRec rec;
    ASSERT_EQ(FindFirst("../../*.txt", 0, rec), 0);
    EXPECT_EQ(rec.name, "outside.txt");
    EXPECT_EQ(FindNext(rec), 18);  // the drive's own root only
    // Going up from the root succeeds and changes nothing.
    ASSERT_EQ(DosChDir(".."), 0);
    EXPECT_EQ(DosCurrentDir(), Path("d"));
    EXPECT_EQ(CurrentDrive(), 3);
}

TEST_F(DosDrives, DriveThroughASymbolicLink) {
    fs::create_directory_symlink(Path("d/Data"), Path("link"));
    std::string error;
    ASSERT_TRUE(ConfigureDrives("C=/,L=" + Path("link"), error)) << error;
    // The root is the link's target. The system reports the working directory with links resolved,
    // so a root kept as the link's path would not be a prefix of it and C: would win.
    EXPECT_EQ(DriveRoot(11), Path("d/Data"));
    SelectDrive(11);
    EXPECT_EQ(CurrentDrive(), 11);
    EXPECT_EQ(DosExpandPath("L:/Deep/.."), Path("d/Data"));
}

TEST_F(DosDrives, DriveServicesOfInt21) {
    const Registers select = DosCall(0x0E00, 3);
    // AL is the drive count that SelectDrive returns.
    EXPECT_EQ(select.al(), 5);
    EXPECT_EQ(DosCall(0x1900).al(), 3);
    DosCall(0x0E00, 9);  // no such drive
    EXPECT_EQ(DosCall(0x1900).al(), 3);
    // This call must come back with AX and SI as they went in.
    const Registers network = DosCall(0xEF01, 0, 0xFFFF);
    EXPECT_EQ(network.ax, 0xEF01);
    EXPECT_EQ(network.si, 0xFFFF);
    // An unsupported function: error 1 in AX and the carry flag set.
    const Registers other = DosCall(0x3D00);
    EXPECT_EQ(other.ax, 1);
    EXPECT_TRUE(other.flags & FlagCarry);
}

TEST_F(DosDrives, DosExpandPathMakesAbsolutePaths) {
    SelectDrive(3);
    ASSERT_EQ(DosChDir("Data"), 0);
    // D:, in its directory Data, is current. A drive letter without a slash starts from that
    // drive's own directory, "C:Work/a" giving c/Work/a. A path starting with a slash and no
    // letter is a host path, so it is not held inside D:. A slash at the end is kept, once.
    struct Case {
        std::string path, expected;
    } cases[] = {
        {"x.3dd", Path("d/Data/x.3dd")},
        {"./Deep/../y.3dd", Path("d/Data/y.3dd")},
        {"..", Path("d")},
        {"../../..", Path("d")},  // never above the drive's root
        {"Deep//", Path("d/Data/Deep/")},
        {"Deep/.", Path("d/Data/Deep")},
        {"", Path("d/Data")},
        {"C:", Path("c")},
        {"C:Work/a", Path("c/Work/a")},
        {"c:/Work/../b", Path("c/b")},
        {"C:/..", Path("c")},
        {"D:/", Path("d") + "/"},
        {"/usr//lib/../bin/", "/usr/bin/"},
        {"/..", "/"},
        {"Q:/x", "Q:/x"},  // unmapped drive: unchanged
    };
    for (const Case& c : cases) EXPECT_EQ(DosExpandPath(c.path), c.expected) << c.path;
}
