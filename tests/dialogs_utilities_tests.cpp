// Temporary file names and the small utilities.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "dialogs/utilities.h"
#include "graphics/graphics_state.h"
#include "platform/dos/cp437.h"

namespace fs = std::filesystem;

namespace {

// Checks how temporary file names are chosen from the environment and what happens when no
// directory can be used, along with the small file and number helpers. Each fixture test gets a
// fresh directory and starts with TEMP, TMP and TMPDIR unset, so the settings of the machine have
// no influence. The test then sets the variables it needs, asks for a name and examines the path
// and the directory.
class TempFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/kubolux-temp-XXXXXX";
        root = mkdtemp(pattern);
        unsetenv("TEMP");
        unsetenv("TMP");
        unsetenv("TMPDIR");
    }
    // The environment belongs to the whole process; a variable left set would point later tests at
    // a deleted directory.
    void TearDown() override {
        fs::remove_all(root);
        unsetenv("TEMP");
        unsetenv("TMP");
        unsetenv("TMPDIR");
    }
    std::string root;
};

// A tilde and seven digits fill the eight characters of a DOS name, as in ~0123456.TMP.
const std::regex TempName(R"(~[0-9]{7}\.TMP)");

// EXPECT_EXIT matches its pattern against stderr, and the pattern is UTF-8, so the line is sent
// there and converted.
void WriteLineToStderr(std::string_view line) {
    std::fprintf(stderr, "%s\n", Cp437ToUtf8(line).c_str());
}

}  // namespace

TEST_F(TempFiles, NameInTempDirectoryWithOrWithoutSeparator) {
    for (std::string value : {root, root + "/"}) {
        setenv("TEMP", value.c_str(), 1);
        std::string name;
        CreateTempFile(name, 0);
        // Both spellings must give one slash: a doubled one would pass here but leave "/~..." for
        // the pattern below, which then fails.
        ASSERT_EQ(name.substr(0, root.size() + 1), root + "/") << value;
        EXPECT_TRUE(std::regex_match(name.substr(root.size() + 1), TempName)) << name;
        EXPECT_FALSE(fs::exists(name));  // created as a test and deleted again
    }
}

TEST_F(TempFiles, BackslashIsNoSeparatorHere) {
    std::string dir = root + "/b\\";  // a directory whose name ends in a backslash
    fs::create_directory(dir);
    setenv("TEMP", dir.c_str(), 1);
    std::string name;
    CreateTempFile(name, 0);
    EXPECT_EQ(name.substr(0, dir.size() + 1), dir + "/");
}

TEST_F(TempFiles, TmpWhenTempIsEmpty) {
    // Set but empty is not the same as unset: the variable exists, yet TMP has to be used.
    setenv("TEMP", "", 1);
    setenv("TMP", root.c_str(), 1);
    std::string name;
    CreateTempFile(name, 0);
    EXPECT_EQ(name.substr(0, root.size() + 1), root + "/");
}

TEST_F(TempFiles, CurrentDirectoryWhenUnset) {
    fs::path old = fs::current_path();
    fs::current_path(root);
    std::string name;
    CreateTempFile(name, 0);
    // Restored before the check, since the working directory is process-wide and TearDown removes
    // root.
    fs::current_path(old);
    EXPECT_TRUE(std::regex_match(name, TempName)) << name;
}

TEST_F(TempFiles, MissingDirectoryIsCreated) {
    std::string dir = root + "/neu";
    setenv("TEMP", dir.c_str(), 1);
    std::string name;
    CreateTempFile(name, 0);
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(name.substr(0, dir.size() + 1), dir + "/");
}

TEST_F(TempFiles, ExistingFilesAreNeverTouched) {
    // a directory full of names the generator could draw: all stay as they are
    setenv("TEMP", root.c_str(), 1);
    std::string name;
    CreateTempFile(name, 0);
    // CreateTempFile leaves no file behind, so the test puts one under the returned name; its four
    // bytes show later that it was not truncated.
    std::FILE* f = std::fopen(name.c_str(), "w");
    std::fputs("keep", f);
    std::fclose(f);
    for (int i = 0; i < 20; ++i) {
        std::string other;
        CreateTempFile(other, 0);
        EXPECT_NE(other, name);
    }
    EXPECT_EQ(fs::file_size(name), 4u);
}

TEST_F(TempFiles, NoUsablePlaceEndsWithTheFiveLines) {
    std::string file = root + "/datei";
    std::fclose(std::fopen(file.c_str(), "w"));
    std::string bad = file + "/temp";  // a path through a plain file cannot be made
    setenv("TEMP", bad.c_str(), 1);
    setenv("TMPDIR", bad.c_str(), 1);
    // The block runs in a child process, so neither the exit nor the changed WriteLineHook reaches
    // the other tests.
    EXPECT_EXIT(
        {
            WriteLineHook = WriteLineToStderr;
            std::string name;
            CreateTempFile(name, 0);
        },
        ::testing::ExitedWithCode(1),
        "Fehler Nr. 3 beim Anlegen der temporären Datei im Verzeichnis\n.*/datei/temp/\n"
        "Mögliche Ursachen:\nDOS-Environment Variable TEMP auf ungültiges Verzeichnis gesetzt "
        "oder\n"
        "zuwenig Speicherplatz / Laufwerk schreibgeschützt.");
}

TEST(FileExists, FilesOnly) {
    char pattern[] = "/tmp/kubolux-exists-XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::string file = dir + "/a.3dd";
    std::fclose(std::fopen(file.c_str(), "w"));
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(dir));
    EXPECT_FALSE(FileExists(dir + "/fehlt.3dd"));
    fs::remove_all(dir);
}

TEST(MinLong, SignedComparison) {
    // An unsigned comparison would take -1 for 4294967295 and return 1.
    EXPECT_EQ(MinLong(-1, 1), -1);
    EXPECT_EQ(MaxLong(-5, -7), -5);
    // Written as a difference because 2147483648 does not fit an int, so its negation would have a
    // wider type.
    EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(IntToStr(512), "512");
}
