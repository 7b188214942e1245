// platform_dos_search_tests.cpp -- masks, directory search, attributes and packed times.
#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/dos/dos.h"
#include "platform_dos_temp_dir.h"

namespace fs = std::filesystem;

// Runs the DOS-style file functions against real files and checks their answers. Mask matching,
// time packing and path splitting are tested as pure functions, while the search tests work in a
// temporary directory that is also the current directory and is reached through the drive map.
// There, files are created first, a search is started with FindFirst, advanced with FindNext until
// it returns an error code, and ended with FindClose. The search position lives behind the
// SearchRec, and the drive map and current directory are process-wide, so the fixture sets them up
// before a test and puts them back afterwards.
TEST(MaskMatches, FollowsDosMasks) {
    struct Case {
        const char* mask;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "SCENE.3DD", true},
        {"*.*", "README", true},
        {"*.*", ".hidden", true},
        {"*.3DD", "scene.3dd", true},
        {"*.3dd", "CUBE.3DD", true},
        {"*.3DD", "scene.seq", false},
        {"*.3DD", "scene.3dd.bak", false},
        {"?.TXT", "A.TXT", true},
        {"?.TXT", "AB.TXT", false},
        {"?.TXT", ".TXT", false},
        {"*", "README", true},
        {"*", "A.B", true},
        {"README.*", "readme", true},  // ".*" also takes a name without extension
        {"README.*", "README.TXT", true},
        {"*.", "README", true},
        {"*.", "A.TXT", false},
        {"A*B?.C", "AxxBy.C", true},
        {"A*B?.C", "AB.C", false},
        {"scene.3dd", "SCENE.3DD", true},
        {"SCENE.3DD", "scene.3dx", false},
        {"\x84*",
         "\x8E"
         "RGER",
         true},  // code page 437 letters without case: ä, Ä
        {"", "A", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskMatches(c.mask, c.name), c.matches) << c.mask << " " << c.name;
}

// The fields from the top bit down are years since 1980, month, day, hour, minute and seconds
// halved, so 31 seconds are stored as 15 and odd seconds are lost.
TEST(PackDosTime, PacksFields) {
    // The earliest date still has month 1 and day 1, giving (1 << 21) | (1 << 16), which is
    // 0x00210000 and not zero.
    EXPECT_EQ(PackDosTime(1980, 1, 1, 0, 0, 0), 0x00210000);
    EXPECT_EQ(PackDosTime(1994, 3, 5, 14, 7, 31),
              (14 << 25) | (3 << 21) | (5 << 16) | (14 << 11) | (7 << 5) | 15);
    // 2050 is stored as 70, which needs the top bit of the seven-bit year field; that bit is the
    // sign bit of the result, so times from 2044 on compare as negative.
    EXPECT_LT(PackDosTime(2050, 1, 1, 0, 0, 0), 0);  // year bit 31 set
}

namespace {

class DosSearch : public DosTempDir {
protected:
    struct Entry {
        std::string name;
        uint8_t attr;
    };

    // Collects a whole search in the order it delivers. The loop ends on any nonzero code, so an
    // unknown path gives an empty list just as a mask without a match does, and FindClose runs in
    // both cases.
    std::vector<Entry> List(const std::string& pattern, uint8_t attrs) {
        std::vector<Entry> entries;
        SearchRec rec;
        for (uint16_t error = FindFirst(pattern, attrs, rec); error == 0; error = FindNext(rec))
            entries.push_back({rec.name, rec.attr});
        FindClose(rec);
        return entries;
    }

    std::vector<std::string> Names(const std::string& pattern, uint8_t attrs) {
        std::vector<std::string> names;
        for (const Entry& entry : List(pattern, attrs)) names.push_back(entry.name);
        return names;
    }

    // The names mix upper and lower case to show the sort order and the matching without case, and
    // the two names with a leading dot stand for hidden entries, one a file and one a directory.
    void MakeTree() {
        Touch("b.3dd");
        Touch("A.3DD");
        Touch("readme");
        Touch(".secret.3dd");
        fs::create_directory(Path("Sub"));
        fs::create_directory(Path(".cache"));
    }
};

using NameList = std::vector<std::string>;

}  // namespace

TEST_F(DosSearch, FindFirstFiltersByAttributes) {
    MakeTree();
    const std::string all = dir + "/*.*";
    // The attribute argument adds kinds of entries and does not narrow the result: plain files
    // come even with 0. The order is by character code, so capitals stand before small letters.
    EXPECT_EQ(Names(all, 0), (NameList{"A.3DD", "b.3dd", "readme"}));
    EXPECT_EQ(Names(all, AttrArchive | AttrReadOnly), (NameList{"A.3DD", "b.3dd", "readme"}));
    EXPECT_EQ(Names(all, AttrHidden), (NameList{".secret.3dd", "A.3DD", "b.3dd", "readme"}));
    EXPECT_EQ(Names(all, AttrDirectory), (NameList{".", "..", "A.3DD", "Sub", "b.3dd", "readme"}));
    // The hidden directory needs both bits: it is missing from the two lists above that ask for
    // AttrHidden or AttrDirectory alone.
    EXPECT_EQ(Names(all, AttrDirectory | AttrHidden | AttrSystem),
              (NameList{".", "..", ".cache", ".secret.3dd", "A.3DD", "Sub", "b.3dd", "readme"}));
    EXPECT_EQ(Names(dir + "/*.3dd", AttrArchive), (NameList{"A.3DD", "b.3dd"}));
    EXPECT_EQ(Names("*.3DD", 0), (NameList{"A.3DD", "b.3dd"}));  // relative: the current directory
    // A pattern without wildcards finds the entry itself, and the name comes back as stored on
    // disk, not as typed.
    EXPECT_EQ(Names("C:" + dir + "/SUB", AttrDirectory), (NameList{"Sub"}));
}

TEST_F(DosSearch, FindFirstReportsAttributesSizesAndTimes) {
    Touch("five.txt", "12345");
    fs::create_directory(Path("Dir"));
    // tm_year counts from 1900 and tm_mon from 0, so this is 5 March 1994. With tm_isdst at -1,
    // mktime works out daylight saving itself, and the packed time is expected in local time.
    struct tm when = {};
    when.tm_year = 94;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 14;
    when.tm_min = 7;
    when.tm_sec = 30;
    when.tm_isdst = -1;
    const std::time_t stamp = std::mktime(&when);
    fs::last_write_time(Path("five.txt"), std::chrono::file_clock::from_sys(
                                              std::chrono::system_clock::from_time_t(stamp)));

    SearchRec rec;
    ASSERT_EQ(FindFirst("FIVE.TXT", 0, rec), 0);
    EXPECT_EQ(rec.name, "five.txt");
    EXPECT_EQ(rec.attr, AttrArchive);
    EXPECT_EQ(rec.size, 5);
    EXPECT_EQ(rec.time, PackDosTime(1994, 3, 5, 14, 7, 30));
    // 18 is the DOS code for "no more files"; the exact name could match one entry only.
    EXPECT_EQ(FindNext(rec), 18);
    ASSERT_EQ(FindFirst("dir", AttrDirectory, rec), 0);
    EXPECT_EQ(rec.attr, AttrDirectory);
    EXPECT_EQ(rec.size, 0);
    FindClose(rec);
}

TEST_F(DosSearch, SizesAbove2GiBClamp) {
    Touch("big.dat", "");
    std::error_code error;
    // 3 << 30 is 3221225472 bytes, above the signed 32-bit limit of 2147483647. The braces make
    // the shift 64 bits wide; in a plain int it would overflow.
    fs::resize_file(Path("big.dat"), (std::uintmax_t{3} << 30), error);  // sparse
    if (error) GTEST_SKIP() << "no sparse file here: " << error.message();
    SearchRec rec;
    ASSERT_EQ(FindFirst("big.dat", 0, rec), 0);
    EXPECT_EQ(rec.size, INT32_MAX);
    DosFile file;
    ASSERT_EQ(DosOpen("big.dat", DosAccess::Read, file), 0);
    EXPECT_EQ(DosFileSize(file), static_cast<uint32_t>(INT32_MAX));
    DosClose(file);
}

// An existing directory without a match gives 18, while a missing directory or an unmapped drive
// gives 3, "path not found". After the failed search rec.name holds the mask.
TEST_F(DosSearch, FindFirstWithoutMatchKeepsTheMask) {
    Touch("a.txt");
    SearchRec rec;
    EXPECT_EQ(FindFirst("*.3DD", AttrArchive, rec), 18);
    EXPECT_EQ(rec.name, "*.3DD");
    EXPECT_EQ(FindNext(rec), 18);
    EXPECT_EQ(FindFirst(dir + "/missing/*.*", 0, rec), 3);
    EXPECT_EQ(FindFirst("Q:/*.*", 0, rec), 3);
}

TEST_F(DosSearch, DotEntriesOnlyOutsideDriveRoots) {
    MakeTree();
    std::string error;
    // The test directory is now the root of D: and also lies below C:. Being a drive root counts
    // even when the directory is named by its host path, so no dot entries appear there, while its
    // subdirectory Sub has them.
    ASSERT_TRUE(ConfigureDrives("C=/,D=" + dir, error)) << error;
    EXPECT_EQ(Names("D:/*.*", AttrDirectory), (NameList{"A.3DD", "Sub", "b.3dd", "readme"}));
    EXPECT_EQ(Names(dir + "/*.*", AttrDirectory).front(), "A.3DD");
    EXPECT_EQ(Names("D:/Sub/*.*", AttrDirectory), (NameList{".", ".."}));
    EXPECT_EQ(Names("D:/Sub/*.3DD", AttrDirectory), NameList{});
    const std::vector<std::string> root = Names("/*.*", AttrDirectory);
    ASSERT_FALSE(root.empty());
    EXPECT_NE(root.front(), ".");
}

TEST_F(DosSearch, FindCloseEndsOnlyItsOwnSearch) {
    Touch("1.txt");
    Touch("2.txt");
    SearchRec first, second;
    ASSERT_EQ(FindFirst("*.txt", 0, first), 0);
    // Copying a SearchRec does not start a second search: both records refer to the same one, so
    // closing either ends it for both.
    SearchRec copy = first;
    FindClose(first);
    EXPECT_EQ(FindNext(copy), 18);  // the copy's search ended with it
    ASSERT_EQ(FindFirst("*.txt", 0, second), 0);
    EXPECT_EQ(FindNext(second), 0);
    EXPECT_EQ(second.name, "2.txt");
    EXPECT_EQ(FindNext(second), 18);
}

// A drive letter makes every backslash a separator, even next to slashes. Without one, a path that
// contains a slash is taken as a host path and keeps its backslashes, since they are legal in host
// file names. "1:" is not a drive letter, so that path stays as it is.
TEST(DosSeparators, BackslashSeparatesWithADriveOrWithoutSlash) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\SZENEN\\UHR.3DD", "C:/SZENEN/UHR.3DD"},
        {"c:UHR\\X.3DD", "c:UHR/X.3DD"},
        {"SZENEN\\UHR.3DD", "SZENEN/UHR.3DD"},
        {"\\SZENEN\\", "/SZENEN/"},
        {"./a\\b.3dd", "./a\\b.3dd"},
        {"/tmp/a\\b", "/tmp/a\\b"},
        {"C:/x\\y", "C:/x/y"},
        {"1:/x\\y", "1:/x\\y"},
    };
    for (const auto& c : cases) EXPECT_EQ(DosSeparators(c.path), c.expected) << c.path;
}

// The result is the index of the first character after the last separator or the drive colon:
// "C:\SZ.D\UHR" gives 8. In "./x\y.z" the backslash belongs to the name, so the name starts at 2.
TEST(DosNameStart, FileNamePartFollowsTheSeparatorRule) {
    const struct {
        const char* path;
        std::size_t start;
    } cases[] = {
        {"UHR.3DD", 0},   {"C:UHR", 2},   {"C:\\SZ.D\\UHR", 8},
        {"SZ.D\\UHR", 5}, {"./a.b/c", 6}, {"./x\\y.z", 2},
        {"/", 1},         {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(DosNameStart(c.path), c.start) << c.path;
}

TEST_F(DosSearch, BackslashPatternsSearchThroughTheDriveMap) {
    MakeTree();
    Touch("Sub/inner.3dd");
    // dir begins with a slash, so this becomes a full DOS path from the root of C:, with
    // backslashes throughout.
    std::string dos = "C:" + dir;
    for (char& c : dos)
        if (c == '/') c = '\\';
    EXPECT_EQ(Names(dos + "\\*.3DD", 0), (NameList{"A.3DD", "b.3dd"}));
    EXPECT_EQ(Names("SUB\\*.*", 0), (NameList{"inner.3dd"}));
}
