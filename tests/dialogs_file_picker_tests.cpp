// The file picker's listing: ParseFileSpec, ReadDirectory, drives, sorting, display lines, marks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/directory_listing.h"
#include "dialogs/file_entries.h"
#include "dialogs/mark_list.h"
#include "dialogs/text/keyboard.h"
#include "dialogs/utilities.h"
#include "platform/dos/dos.h"
#include "platform/dos/heap.h"
#include "platform/machine/interrupts.h"
#include "platform/machine/memory.h"
#include "platform_dos_temp_dir.h"

namespace fs = std::filesystem;

namespace {

int32_t Packed(int year, int month, int day, int hour, int minute) {
    return PackDosTime(year, month, day, hour, minute, 0);
}

// The list's names in order.
std::vector<std::string> Names() {
    // The names are copied into strings, so a result stays usable after the entries are freed or
    // read anew.
    std::vector<std::string> names;
    for (int32_t i = 0; i < Entries.count; ++i) names.emplace_back(EntryName(Entries.slots[i]));
    return names;
}

// The parentheses of the call keep the commas of a name list from splitting the arguments of the
// test macros, which bare braces would not do.
std::vector<std::string> V(std::initializer_list<const char*> names) {
    return {names.begin(), names.end()};
}

// A list of drive, directory and file entries made by hand.
struct ListOf {
    // Entries is global, so an older list is freed first and one ListOf may live at a time. The
    // order drives, directories, files must be kept: each count is taken right after its group has
    // been added, and dirCount is the difference.
    ListOf(std::vector<std::string> drives, std::vector<std::string> dirs,
           std::vector<std::pair<std::string, int32_t>> files) {
        FreeEntries();
        AllocateEntrySlots();
        for (const auto& d : drives) AddEntry(AttrVolume, 0, 0, d);
        Entries.driveCount = Entries.count;
        for (const auto& d : dirs) AddEntry(AttrDirectory, 0, 0, d);
        Entries.dirCount = Entries.count - Entries.driveCount;
        // Size and time get the same number, so sorting by size (ascending) and by time (newest
        // first) gives opposite orders.
        for (const auto& [name, size] : files) AddEntry(AttrArchive, size, size, name);
    }
    ~ListOf() { FreeEntries(); }
};

// Binary mode keeps the CR LF pairs that the mark list tests compare. A file that cannot be opened
// reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The listing, the remembered index and the mark list are global, so they are set up and cleared
// around each test. The mark list goes to a TEMP directory outside the listed one, where it cannot
// turn up among the names.
class Listing : public DosTempDir {
protected:
    void SetUp() override {
        DosTempDir::SetUp();
        RememberedIndex = 32767;
        temp = dir + ".tmp";  // beside the listed directory
        fs::create_directory(temp);
        setenv("TEMP", temp.c_str(), 1);
    }
    void TearDown() override {
        FreeEntries();
        // The list file lies in temp, so it is given up before that directory is removed.
        DeleteMarkList();
        unsetenv("TEMP");
        fs::remove_all(temp);
        DosTempDir::TearDown();
    }
    // Reads directory `path` with the masks of fileSpec "*.*"-style text.
    void Read(const std::string& path, const std::string& maskSpec = "*.*", bool hidden = false) {
        // ParseFileSpec fills in the directory, the masks and their count. The old list is freed
        // before ReadDirectory builds a new one, and the directory is kept in its completed form,
        // with the closing slash, because ToggleMark and FileExists calls put it before a bare
        // entry name.
        std::string fileSpec = path + "/" + maskSpec, d;
        FileMasks masks;
        int count = 0;
        ParseFileSpec(fileSpec, d, masks, count);
        FreeEntries();
        ReadDirectory(d, masks, count, hidden);
        listedDir = d;
    }
    std::string temp, listedDir;
};

}  // namespace

// --- ParseFileSpec ---

TEST_F(Listing, ParseFileSpecTheThreeCases) {
    fs::create_directory(Path("DATA"));
    fs::create_directory(Path("a,b"));
    fs::current_path(Path("DATA"));
    // ParseFileSpec rewrites its argument, so wantSpec is the completed text afterwards. An
    // existing directory or an empty text gets "*.*", and a last part without extension gets ".*",
    // so "x" becomes "x.*".
    struct Case {
        std::string fileSpec, wantSpec, wantDir;
        std::vector<std::string> masks;
    } cases[] = {
        {"*.3DD", Path("DATA/*.3DD"), Path("DATA/"), {"*.3DD"}},
        {Path("DATA"), Path("DATA/*.*"), Path("DATA/"), {"*.*"}},
        {Path("DATA/*.3DD,*.SEQ"), Path("DATA/*.3DD,*.SEQ"), Path("DATA/"), {"*.3DD", "*.SEQ"}},
        {"", Path("DATA/*.*"), Path("DATA/"), {"*.*"}},
        {"..", dir + "/*.*", dir + "/", {"*.*"}},
        {"../data/x",
         Path("DATA/x.*"),
         Path("DATA/"),
         {"x.*"}},  // the directory as the host spells it
        {"DATA\\..\\*.3DD",
         dir + "/DATA/*.3DD",
         dir + "/DATA/",
         {"*.3DD"}},  // no '/': "\" separates
        {"scene_*.3dd",
         Path("DATA/scene_*.3dd"),
         Path("DATA/"),
         {"scene_*.3dd"}},  // long masks kept
        {Path("a,b/*.3DD,*.SEQ"), Path("a,b/*.3DD,*.SEQ"), Path("a,b/"), {"*.3DD", "*.SEQ"}},
    };
    fs::current_path(Path("DATA"));
    for (const Case& c : cases) {
        std::string fileSpec = c.fileSpec, d;
        FileMasks masks;
        int count = 0;
        ParseFileSpec(fileSpec, d, masks, count);
        EXPECT_EQ(fileSpec, c.wantSpec) << c.fileSpec;
        EXPECT_EQ(d, c.wantDir) << c.fileSpec;
        // A wrong count ends the test here, before the loop reads masks that were not filled in.
        ASSERT_EQ(count, static_cast<int>(c.masks.size())) << c.fileSpec;
        for (int i = 0; i < count; ++i) EXPECT_EQ(masks[i], c.masks[i]) << c.fileSpec;
    }
}

TEST_F(Listing, ParseFileSpecKeepsTheFirstThirteenMasks) {
    // "*.A" and the letters B to P make 16 masks. The last three are dropped from the array and
    // from the rewritten text as well.
    std::string fileSpec = Path("*.A");
    for (char c = 'B'; c <= 'P'; ++c) fileSpec += std::string(",*.") + c;  // 16 masks
    std::string d;
    FileMasks masks;
    int count = 0;
    ParseFileSpec(fileSpec, d, masks, count);
    ASSERT_EQ(count, 13);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(masks[i], std::string("*.") + static_cast<char>('A' + i));
    EXPECT_EQ(fileSpec, Path("*.A,*.B,*.C,*.D,*.E,*.F,*.G,*.H,*.I,*.J,*.K,*.L,*.M"));
}

// --- ReadDirectory and the drives ---

TEST_F(Listing, DrivesThenDirectoriesThenFilesOfEachMask) {
    fs::create_directory(Path("sub"));
    Touch("b.3dd");
    Touch("A.3DD");
    Touch("c.seq");
    Touch("notes.txt");
    // Files are collected mask by mask without regard to case, and a file that fits two masks is
    // listed twice, as A.3DD is for "*.3dd" and "A*". Directories are not filtered: sub fits none
    // of the masks.
    Read(dir, "*.3dd,*.SEQ,A*");
    EXPECT_EQ(Names(), V({"C:", ".", "..", "sub", "A.3DD", "b.3dd", "c.seq", "A.3DD"}));
    EXPECT_EQ(Entries.driveCount, 1);
    EXPECT_EQ(Entries.dirCount, 3);
    // no directory is at or above the capacity: the last directory is remembered
    EXPECT_EQ(RememberedIndex, 3);
}

TEST_F(Listing, RootHasNoDotEntries) {
    std::string error;
    // With C: mapped to the test directory itself, that directory is a drive root and has no way
    // up. Its subdirectory sub still gets "." and "..".
    ASSERT_TRUE(ConfigureDrives("C=" + dir + ",D=/", error)) << error;
    fs::create_directory(Path("sub"));
    Touch("x.3dd");
    Read(dir);
    EXPECT_EQ(Names(), V({"C:", "D:", "sub", "x.3dd"}));
    Read(Path("sub"));
    EXPECT_EQ(Names(), V({"C:", "D:", ".", ".."}));
}

TEST_F(Listing, ADirectoryThatCannotBeReadStillGetsTheWayUp) {
    fs::create_directory(Path("gone"));
    std::string fileSpec = Path("gone/*.*"), d;
    FileMasks masks;
    int count = 0;
    ParseFileSpec(fileSpec, d, masks, count);
    // Parsing must come before the removal, since it is the reading that has to meet the missing
    // directory.
    fs::remove(Path("gone"));  // vanished between parsing and reading
    FreeEntries();
    ReadDirectory(d, masks, count, false);
    EXPECT_EQ(Names(), V({"C:", ".", ".."}));
    EXPECT_EQ(EntryTime(Entries.slots[1]), 0);  // made up by the listing

    fs::create_directory(Path("locked"));
    std::ofstream(Path("locked/x.3dd")) << "x";
    chmod(Path("locked").c_str(), 0);
    // Root can read a directory whatever its mode is. This is checked while the mode is still 0,
    // and the result decides below whether the case can be tested at all.
    const bool root = access(Path("locked").c_str(), R_OK) == 0;
    Read(Path("locked"));
    // The mode is restored before the skip leaves the function, so that the directory can be
    // cleaned up in either case.
    chmod(Path("locked").c_str(), 0700);
    if (root) GTEST_SKIP() << "running as root: every directory can be read";
    EXPECT_EQ(Names(), V({"C:", ".", ".."}));
}

TEST_F(Listing, NamesOutsideTheCodePageShowAReplacementAndStillOpen) {
    Touch("\u65E5\u672C.3dd");  // two characters code page 437 has not
    Touch("Gr\u00FC\u00DFe.3dd");
    Read(dir);
    std::vector<std::string> shown;
    for (const std::string& name : Names()) shown.push_back(DosShownName(name));
    // The two unknown characters take six bytes in UTF-8 but show as two question marks, one each.
    // The string is split after \xE1 because the "e" that follows would be read as another
    // hexadecimal digit.
    ASSERT_EQ(shown, V({"C:", ".", "..", "??.3dd",
                        "Gr\x81\xE1"
                        "e.3dd"}));
    EXPECT_EQ(FormatEntryLine(Entries.slots[3]).substr(0, 12), "??       3dd");
    // The first three entries are the drive and the dots. For the files the stored name, unlike
    // the shown one, must still lead to the file on the host.
    for (int32_t i = 3; i < Entries.count; ++i)
        EXPECT_TRUE(FileExists(listedDir + std::string(EntryName(Entries.slots[i])))) << i;
}

TEST_F(Listing, NamesWithKeptHostBytesSortAsTheyAreShown) {
    // The byte FFh shows as "?" (3Fh), which sorts after "0" (30h) and before the letters. So
    // q?.3dd stands between q0.3dd and qa.3dd; by its raw byte it would come last of the three.
    for (const char* name : {"qa.3dd", "q\xFF.3dd", "q0.3dd", "\xFE.txt", "b.txt"}) Touch(name);
    Read(dir);
    for (const char key : {'N', 'E'}) {
        SortEntries(key);
        std::vector<std::string> shown;
        for (const std::string& name : Names()) shown.push_back(DosShownName(name));
        EXPECT_EQ(shown, key == 'N'
                             ? V({"C:", ".", "..", "?.txt", "b.txt", "q0.3dd", "q?.3dd", "qa.3dd"})
                             : V({"C:", ".", "..", "q0.3dd", "q?.3dd", "qa.3dd", "?.txt", "b.txt"}))
            << key;
    }
}

// Hidden means a name that begins with a dot, for files and directories alike. The entries "." and
// ".." are listed in both cases.
TEST_F(Listing, HiddenEntriesOnlyWhenAsked) {
    Touch(".secret.3dd");
    Touch("open.3dd");
    fs::create_directory(Path(".hiddendir"));
    Read(dir);
    EXPECT_EQ(Names(), V({"C:", ".", "..", "open.3dd"}));
    Read(dir, "*.*", true);
    EXPECT_EQ(Names(), V({"C:", ".", "..", ".hiddendir", ".secret.3dd", "open.3dd"}));
}

TEST_F(Listing, EntriesCostTheirNameAndTenBytes) {
    Touch("abc.3dd");
    Touch("a-much-longer-host-name.3dd");
    Read(dir);
    // Long names are stored whole: abc.3dd costs 7 + 10 = 17 bytes and the longer name 27 + 10 =
    // 37. The cut to eight and three characters belongs to the display line.
    for (int32_t i = 0; i < Entries.count; ++i)
        EXPECT_EQ(EntryBytes(Entries.slots[i]), EntryName(Entries.slots[i]).size() + 10);
    const std::size_t before = HeapInUse();
    FreeEntries();
    EXPECT_LT(HeapInUse(), before);
}

// The limit leaves room for two slots, so the listing stops after C: and "."; the ".." entry and
// the four files no longer fit.
TEST_F(Listing, CapacityFollowsTheLargestFreeBlock) {
    const std::size_t inUse = HeapInUse();
    SetHeapLimit(inUse + 28 * (1024 + 2));  // two slots
    for (int i = 0; i < 4; ++i) Touch("f" + std::to_string(i) + ".3dd");
    // The message box waits for a key, so Enter (scan code 1Ch, character 0Dh) has to be in the
    // buffer before Read starts.
    PushKey(0x1C0D);  // answers "Nicht genügend Speicher"
    Read(dir);
    // The limit applies to the whole program and would also restrict the tests that follow.
    SetHeapLimit(SIZE_MAX);
    EXPECT_EQ(Entries.capacity, 2);
    EXPECT_EQ(Names(), V({"C:", "."}));
    EXPECT_EQ(KbdPeekKey(), 0);  // the message box took the key
}

namespace {

// An interrupt handler is a plain function without data of its own, so the table's address and the
// previous handler are passed to it in these two variables.
uint32_t tableAddress = 0;
InterruptHandler dosService = nullptr;

// A network shell answering EF01h with its drive flag table at tableAddress.
void NetworkShell(Registers& r) {
    // All other calls go on to the previous handler; the listing still needs the rest of the DOS
    // services while this one is installed.
    if (r.ax != 0xEF01 || r.si != 0xFFFF) return dosService(r);
    r.ax = 0;
    // The linear address is split into a segment of 16-byte paragraphs and the offset left over:
    // 12345h becomes 1234h:0005h, and 1234h × 16 + 5 gives the address back.
    r.es = static_cast<uint16_t>(tableAddress >> 4);
    r.si = static_cast<uint16_t>(tableAddress & 0xF);
}

}  // namespace

TEST_F(Listing, DrivesFromTheNetworkTableWhenOneAnswers) {
    uint16_t selector = 0, segment = 0;
    // Two paragraphs are 32 bytes, one flag for each of the 32 table places written below.
    ASSERT_TRUE(AllocateDosBlock(2, selector, segment));
    tableAddress = RealAddress(segment, 0);
    // The place in the table is the drive number counted from A:, so 0, 3 and 25 become A:, D: and
    // Z:.
    for (int d = 0; d < 32; ++d) WriteByte(tableAddress + d, d == 0 || d == 3 || d == 25 ? 1 : 0);
    // The previous handler must be stored before the new one is installed, since NetworkShell
    // calls it for whatever it does not answer.
    dosService = GetInterruptVector(0x21);
    SetInterruptVector(0x21, NetworkShell);
    FreeEntries();
    AllocateEntrySlots();
    AddDriveEntries();
    // The vector is put back before the block is freed, so no call can be answered with the
    // address of released memory.
    SetInterruptVector(0x21, dosService);
    FreeDosBlock(selector);
    EXPECT_EQ(Names(), V({"A:", "D:", "Z:"}));
}

// No network shell answers here, so the drives are found by selecting each one. Afterwards the
// directory and the current drive must be as before; drive 2 is C:, counting from A: as 0.
TEST_F(Listing, DrivesBySelectingEachKeepTheCurrentDirectory) {
    std::string error;
    ASSERT_TRUE(ConfigureDrives("C=/,E=" + temp + ",H=" + temp, error)) << error;
    FreeEntries();
    AllocateEntrySlots();
    AddDriveEntries();
    EXPECT_EQ(Names(), V({"C:", "E:", "H:"}));
    EXPECT_EQ(fs::current_path().string(), dir);
    EXPECT_EQ(CurrentDrive(), 2);
}

// --- SortEntries ---

TEST(SortEntries, ExtensionKeyPutsNamesWithoutExtensionFirst) {
    // README has no extension and comes first, then BAT before COM. Within BAT the name decides,
    // so A.BAT precedes B.BAT. The lower-case key works like the upper-case one.
    ListOf list({"C:"}, {}, {{"B.BAT", 1}, {"A.COM", 2}, {"README", 3}, {"A.BAT", 4}});
    SortEntries('e');
    EXPECT_EQ(Names(), V({"C:", "README", "A.BAT", "B.BAT", "A.COM"}));
}

TEST(SortEntries, EveryKeyAndDirectoriesApartFromFiles) {
    // Sizes and times are 30, 10 and 20, so 'S' gives C, a, b and 'T' gives b, a, C. 'U' and a
    // blank leave the order as added. The drives stay D:, C: under all the keys, and directories
    // are sorted among themselves.
    const std::vector<std::pair<std::string, int32_t>> files = {
        {"b.3dd", 30}, {"C.3DD", 10}, {"a.3DD", 20}};
    struct Case {
        char key;
        std::vector<std::string> want;
    } cases[] = {
        {'N', {"D:", "C:", "Alt", "zeta", "a.3DD", "b.3dd", "C.3DD"}},  // folded: a < B < c
        {'S', {"D:", "C:", "Alt", "zeta", "C.3DD", "a.3DD", "b.3dd"}},
        {'T', {"D:", "C:", "Alt", "zeta", "b.3dd", "a.3DD", "C.3DD"}},  // newest first
        {'U', {"D:", "C:", "zeta", "Alt", "b.3dd", "C.3DD", "a.3DD"}},
        {' ', {"D:", "C:", "zeta", "Alt", "b.3dd", "C.3DD", "a.3DD"}},
    };
    for (const Case& c : cases) {
        ListOf list({"D:", "C:"}, {"zeta", "Alt"}, files);
        SortEntries(c.key);
        EXPECT_EQ(Names(), c.want) << c.key;
    }
}

// The sort is not stable, and this test pins the order it yields. A quicksort that takes the
// middle element as pivot and also exchanges equal ones turns a b c d e into e d c b a, then swaps
// each outer pair again: d e c a b. Another algorithm would order equal entries differently.
TEST(SortEntries, EqualKeysComeInTheQuicksortsOrder) {
    ListOf list({}, {}, {{"a", 5}, {"b", 5}, {"c", 5}, {"d", 5}, {"e", 5}});
    SortEntries('S');
    EXPECT_EQ(Names(), V({"d", "e", "c", "a", "b"}));
}

TEST(SortEntries, SortsManyEntriesInOrder) {
    std::vector<std::pair<std::string, int32_t>> files;
    // 7919 and 3000 have no common factor, so the products modulo 3000 run through each number
    // from 0 to 2999 once, in scattered order.
    for (int i = 0; i < 3000; ++i) files.push_back({"F" + std::to_string((i * 7919) % 3000), i});
    ListOf list({}, {}, files);
    SortEntries('N');
    // The names are text, so F10 comes before F2. They differ in digits alone, which is why a
    // plain string comparison agrees with the sort's folded one.
    for (int32_t i = 1; i < Entries.count; ++i)
        EXPECT_LE(std::string(EntryName(Entries.slots[i - 1])),
                  std::string(EntryName(Entries.slots[i])));
}

TEST(SortEntries, AnUnknownKeyEndsTheProgram) {
    ListOf list({}, {}, {{"a", 1}});
    // The sort runs in a child process of the test framework, so its exit does not end the test
    // program.
    EXPECT_EXIT(SortEntries('X'), ::testing::ExitedWithCode(1), "");
}

// --- FormatEntryLine and FormatSize ---

TEST(FormatEntryLine, ColumnsOfEveryKind) {
    // A full line has 34 characters: name 8, blank, extension 3, mark 1, size 6, blank, date 8,
    // blank, time 5. With time 0 files and directories stop after the size, at 19, while drives
    // are padded to 34. A leading dot belongs to the name, so ".profile" has no extension. Parts
    // that are too long end in AFh in their last place.
    struct Case {
        uint8_t attributes;
        int32_t time, size;
        std::string name, want;
    } cases[] = {
        {AttrArchive, Packed(1994, 3, 5, 14, 7), 4465, "SCENE.3DD",
         "SCENE    3DD   4465  5-03-94 14:07"},
        {AttrArchive | EntryMarked, Packed(2026, 12, 24, 9, 30), 1234567, "a.b",
         "a        b  \xFB"
         "1205 K 24-12-26  9:30"},
        {AttrArchive, 0, 999999, "README", "README       999999"},
        {AttrDirectory, 0, 0, "SUB", "SUB          <DIR> "},
        {AttrDirectory, 0, 0, "..", "..           <DIR> "},
        {AttrDirectory, Packed(1980, 1, 1, 0, 0), 0, ".", ".            <DIR>   1-01-80  0:00"},
        {AttrVolume, 0, 0, "C:", "C:           <DISK>               "},
        {AttrArchive, 0, 7, "verylongname.3dd", "verylon\xAF 3dd      7"},
        {AttrArchive, 0, 7, "file.jpeg", "file     jp\xAF      7"},
        {AttrArchive, 0, 7, "averyverylongname", "averyve\xAF          7"},
        {AttrArchive, 0, 7, ".profile", ".profile          7"},
        {AttrArchive, 0, 7, ".bashrc_old", ".bashrc\xAF          7"},
    };
    for (const Case& c : cases) {
        // The empty list provides the slots, so the one entry added next is slot 0.
        ListOf list({}, {}, {});
        AddEntry(c.attributes, c.time, c.size, c.name);
        EXPECT_EQ(FormatEntryLine(Entries.slots[0]), c.want) << c.name;
    }
}

TEST(FormatSize, PlainThenKilobytesThenMegabytes) {
    // Divisions by 1024 drop the remainder. 1000000 has seven digits and becomes 976 K. 10240000
    // would be 10000 K, too wide for six places with its unit, so it is divided once more and
    // gives 9 M.
    struct Case {
        int32_t value;
        int width;
        std::string want;
    } cases[] = {
        {0, 6, "     0"},          {999999, 6, "999999"},  {1000000, 6, " 976 K"},
        {1234567, 6, "1205 K"},    {9999999, 6, "9765 K"}, {10240000, 6, "   9 M"},
        {2147483647, 6, "2047 M"}, {5, 3, "  5"},          {14, 3, " 14"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatSize(c.value, c.width), c.want) << c.value;
}

// --- marks ---

TEST_F(Listing, MarksSurviveChangingDirectories) {
    fs::create_directory(Path("A"));
    fs::create_directory(Path("B"));
    std::ofstream(Path("A/x.3dd")) << "x";
    std::ofstream(Path("A/y.3dd")) << "y";
    std::ofstream(Path("B/x.3dd")) << "x";
    StartMarkList();
    Read(Path("A"));
    ASSERT_EQ(Names(), V({"C:", ".", "..", "x.3dd", "y.3dd"}));
    ToggleMark(listedDir, Entries.slots[3]);
    EXPECT_EQ(MarkedCount, 1);
    EXPECT_EQ(ReadFile(MarkListFile), Path("A/x.3dd") + "\r\n");
    // Reading another directory discards the entries together with their mark bits. When A is read
    // again the bits are set from the list file, which holds full paths; that is why the x.3dd in
    // B stays unmarked.
    Read(Path("B"));
    EXPECT_FALSE(EntryAttributes(Entries.slots[3]) & EntryMarked);  // another directory's x.3dd
    Read(Path("A"));
    EXPECT_TRUE(EntryAttributes(Entries.slots[3]) & EntryMarked);
    EXPECT_FALSE(EntryAttributes(Entries.slots[4]) & EntryMarked);
    EXPECT_EQ(FormatEntryLine(Entries.slots[3])[12], '\xFB');
}

TEST_F(Listing, UnmarkingRewritesTheListAndTheLastOneDeletesIt) {
    for (const char* name : {"a.3dd", "b.3dd", "c.3dd"}) Touch(name);
    StartMarkList();
    Read(dir);
    // Slots 3, 4 and 5 are a, b and c. The list keeps the order of marking, c, a, b, and not that
    // of the listing; taking a.3dd out leaves the others in their order.
    for (int i : {5, 3, 4}) ToggleMark(listedDir, Entries.slots[i]);
    EXPECT_EQ(MarkedCount, 3);
    EXPECT_EQ(ReadFile(MarkListFile),
              Path("c.3dd") + "\r\n" + Path("a.3dd") + "\r\n" + Path("b.3dd") + "\r\n");
    ToggleMark(listedDir, Entries.slots[3]);
    EXPECT_EQ(MarkedCount, 2);
    EXPECT_FALSE(EntryAttributes(Entries.slots[3]) & EntryMarked);
    EXPECT_EQ(ReadFile(MarkListFile), Path("c.3dd") + "\r\n" + Path("b.3dd") + "\r\n");
    ToggleMark(listedDir, Entries.slots[4]);
    ToggleMark(listedDir, Entries.slots[5]);
    EXPECT_EQ(MarkedCount, 0);
    EXPECT_FALSE(fs::exists(MarkListFile));
    EXPECT_EQ(std::distance(fs::directory_iterator(temp), fs::directory_iterator()),
              0);  // no copy left
}

TEST_F(Listing, TheListNeverTakesAFileThatAppearedUnderItsName) {
    Touch("a.3dd");
    StartMarkList();
    // The name is copied because MarkListFile changes below. The other file appears after the name
    // was chosen but before the first mark is written, so ToggleMark has to move to a new name and
    // leave that file's contents alone.
    const std::string taken = MarkListFile;
    std::ofstream(taken) << "someone else's";
    Read(dir);
    ToggleMark(listedDir, Entries.slots[3]);
    EXPECT_NE(MarkListFile, taken);
    EXPECT_EQ(ReadFile(taken), "someone else's");
    EXPECT_EQ(ReadFile(MarkListFile), Path("a.3dd") + "\r\n");
    fs::remove(taken);
}
