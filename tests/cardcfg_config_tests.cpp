// cardcfg_config_tests.cpp -- reading and writing GRAFCARD.CFG.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "cardcfg/config_file.h"
#include "platform/host/system.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// Checks reading and writing of the card configuration against real files. The fixture gives each
// test its own directory, with target naming GRAFCARD.CFG inside it. Put and Get move raw bytes
// without the code under test, so line ends count, and Names reveals leftover or renamed files.
// Where the code is expected to end the program, the call runs as a death test in a child process,
// and the parent checks its exit code. TearDown has to lift any write protection before it can
// delete the directory.
class ConfigFile : public testing::Test {
protected:
    void SetUp() override {
        // Process id and random number together keep test runs going on at the same time out of
        // each other's files.
        std::random_device random;
        dir = fs::path(testing::TempDir()) /
              ("cardcfg_" + std::to_string(getpid()) + "_" + std::to_string(random()));
        fs::create_directories(dir);
        target = (dir / "GRAFCARD.CFG").string();
    }
    void TearDown() override {
        // Comes first: while the immutable flag is set, neither the permissions nor the entries of
        // the directory can be changed.
        if (immutable) Chattr("-i");
        std::error_code ignored;
        // remove_all needs write permission on the directory. Errors go into a code that is not
        // looked at, so cleaning up never fails a test.
        fs::permissions(dir, fs::perms::owner_all, ignored);
        fs::remove_all(dir, ignored);
    }
    void Put(const std::string& name, const std::string& content) const {
        // Binary mode keeps "\r\n" as given. The temporary stream closes at the end of the
        // statement, so the file is complete when Put returns.
        std::ofstream(dir / name, std::ios::binary) << content;
    }
    std::string Get(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(dir))
            names.insert(e.path().filename().string());
        return names;
    }
    bool Chattr(const char* flag) const {
        return RunProgram({"chattr", flag, dir.string()}).exitCode == 0;
    }
    // Makes the directory write-protected, for root too (immutable where chmod is not enough).
    bool WriteProtect() {
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        // Trying to create a file is the real test, since root passes over permission bits. A
        // probe that did get created is removed before the directory becomes immutable.
        if (!std::ofstream(dir / "probe")) return true;
        fs::remove(dir / "probe");
        // Remembered in the fixture so that TearDown knows to take the flag off again.
        immutable = Chattr("+i");
        return immutable && !std::ofstream(dir / "probe");
    }
    fs::path dir;
    std::string target;
    bool immutable = false;
};

TEST_F(ConfigFile, ReaderCases) {
    struct Case {
        const char* what;
        const char* content;
        ConfigStatus status;
        // Compared only when the status is Ok; the zeros in the other rows are fillers.
        int16_t card, mode;
    };
    // The signature has to match to the byte, while the number lines are read leniently: leading
    // blanks and empty lines are skipped and text after the digits is ignored, so "14xyz 3" gives
    // 14.
    const Case cases[] = {
        {"plain", "GC 1.0\r\n9\r\n25\r\n", ConfigStatus::Ok, 9, 25},
        {"trailing blank", "GC 1.0 \r\n9\r\n25\r\n", ConfigStatus::BadSignature, 0, 0},
        {"lower case", "gc 1.0\r\n9\r\n25\r\n", ConfigStatus::BadSignature, 0, 0},
        {"leading blank", " GC 1.0\r\n9\r\n25\r\n", ConfigStatus::BadSignature, 0, 0},
        {"empty", "", ConfigStatus::BadSignature, 0, 0},
        {"blanks before numbers", "GC 1.0\r\n   2\r\n \t 14\r\n", ConfigStatus::Ok, 2, 14},
        {"text after numbers", "GC 1.0\r\n2 Tseng\r\n14xyz 3\r\n", ConfigStatus::Ok, 2, 14},
        {"line feeds only", "GC 1.0\n2\n14", ConfigStatus::Ok, 2, 14},
        {"empty line skipped", "GC 1.0\r\n\r\n2\r\n\r\n14\r\n", ConfigStatus::Ok, 2, 14},
        {"sign", "GC 1.0\r\n-1\r\n+3\r\n", ConfigStatus::Ok, -1, 3},
        {"limits", "GC 1.0\r\n32767\r\n-32768\r\n", ConfigStatus::Ok, 32767, -32768},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as all rows go through the same check.
        SCOPED_TRACE(c.what);
        Put("GRAFCARD.CFG", c.content);
        const ConfigContents got = ReadConfigFile(target);
        EXPECT_EQ(got.status, c.status);
        if (c.status == ConfigStatus::Ok) {
            EXPECT_EQ(got.cardIndex, c.card);
            EXPECT_EQ(got.modeIndex, c.mode);
        }
    }
}

TEST_F(ConfigFile, MissingFileIsNotOpened) {
    EXPECT_EQ(ReadConfigFile(target).status, ConfigStatus::NotOpened);
    EXPECT_EQ(ReadConfigFile(dir.string()).status, ConfigStatus::NotOpened);  // a directory
}

TEST_F(ConfigFile, NameIsMatchedWithoutCase) {
    // Written in lower case while target asks for upper case, so an exact name lookup would miss
    // it on a case-sensitive file system.
    Put("grafcard.cfg", "GC 1.0\r\n2\r\n14\r\n");
    const ConfigContents got = ReadConfigFile(target);
    EXPECT_EQ(got.status, ConfigStatus::Ok);
    EXPECT_EQ(got.modeIndex, 14);
}

// The death test sees stderr only: standard output goes there too.
void ReadShowingStdout(const std::string& path) {
    // If the redirection fails, the function returns without ending the process, and the death
    // test reports that as a failure.
    if (!std::freopen("/dev/stderr", "w", stdout)) return;
    ReadConfigFile(path);
}

TEST_F(ConfigFile, LineWithoutANumberEndsWithCodeOne) {
    // Covers text before the digits, a missing line, a lone sign and numbers beyond 16 bits: 32768
    // is refused here, while 32767 passes in ReaderCases.
    for (const char* content :
         {"GC 1.0\r\nabc\r\n14\r\n", "GC 1.0\r\n2\r\nx14\r\n", "GC 1.0\r\n2\r\n", "GC 1.0\r\n",
          "GC 1.0\r\n70000\r\n1\r\n", "GC 1.0\r\n-\r\n1\r\n", "GC 1.0\r\n2\r\n32768\r\n"}) {
        SCOPED_TRACE(content);
        Put("GRAFCARD.CFG", content);
        EXPECT_EXIT(ReadShowingStdout(target), testing::ExitedWithCode(1),
                    "Ungültiges Zahlenformat in Konfigurationsdatei.");
    }
}

TEST_F(ConfigFile, PathIsTheProgramDirectoryWhateverTheCurrentOne) {
    setenv("XDG_CONFIG_HOME", (dir / "none").c_str(), 1);  // no user file
    const std::string expected =
        (fs::canonical("/proc/self/exe").parent_path() / "GRAFCARD.CFG").string();
    EXPECT_EQ(ConfigFilePath(), expected);
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow.
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    EXPECT_EQ(ConfigFilePath(), expected);
    fs::current_path(before);
}

TEST_F(ConfigFile, DefaultFileIsTheVesaTrueColourChoice) {
    // Reads the file from the source tree itself; its bytes are those of the "plain" row in
    // ReaderCases, so the reader accepts it.
    std::ifstream in(std::string(KUBOLUX_SOURCE_DIR) + "/cardcfg/GRAFCARD.CFG", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "GC 1.0\r\n9\r\n25\r\n");
}

TEST_F(ConfigFile, WriterProducesThreeDosLines) {
    ASSERT_TRUE(WriteConfigFile(target, 2, 14));
    EXPECT_EQ(Get("GRAFCARD.CFG"), "GC 1.0\r\n2\r\n14\r\n");
    // A single name shows that no temporary file is left after a successful write.
    EXPECT_EQ(Names(), std::set<std::string>{"GRAFCARD.CFG"});
}

TEST_F(ConfigFile, WriterReplacesTheOldFileUnderItsOwnName) {
    // Longer than the new content, so a file overwritten without truncation would show its old
    // tail.
    Put("grafcard.cfg", "GC 1.0\r\n9\r\n25\r\nold and longer\r\n");
    ASSERT_TRUE(WriteConfigFile(target, 0, 8));
    EXPECT_EQ(Names(), std::set<std::string>{"grafcard.cfg"});
    EXPECT_EQ(Get("grafcard.cfg"), "GC 1.0\r\n0\r\n8\r\n");
}

TEST_F(ConfigFile, OldFileStaysUntilTheNewOneIsComplete) {
    Put("GRAFCARD.CFG", "GC 1.0\r\n9\r\n25\r\n");
    ConfigWriter writer;
    ASSERT_TRUE(CreateConfigFile(writer, target));
    EXPECT_TRUE(WriteConfigLine(writer, ConfigSignature));
    EXPECT_TRUE(WriteConfigLine(writer, "2"));
    EXPECT_EQ(Get("GRAFCARD.CFG"), "GC 1.0\r\n9\r\n25\r\n");
    // The old file and the temporary one being filled stand side by side until commit or abandon.
    EXPECT_EQ(Names().size(), 2u);

    AbandonConfigFile(writer);
    EXPECT_EQ(Names(), std::set<std::string>{"GRAFCARD.CFG"});
    EXPECT_EQ(Get("GRAFCARD.CFG"), "GC 1.0\r\n9\r\n25\r\n");
    // An abandoned writer has nothing left to put in place, so the commit must report failure.
    EXPECT_FALSE(CommitConfigFile(writer));
}

void WriteHalfAndBreak(const std::string& target) {
    ConfigWriter writer;
    // A code of its own keeps a failed creation apart from the 255 the test expects.
    if (!CreateConfigFile(writer, target)) Halt(3);
    WriteConfigLine(writer, ConfigSignature);
    Halt(255);  // as Ctrl-Break between the two choices
}

TEST_F(ConfigFile, ProgramEndedBeforeTheCommitLeavesTheOldFile) {
    Put("GRAFCARD.CFG", "GC 1.0\r\n9\r\n25\r\n");
    // The child leaves with neither commit nor abandon, yet the half-written temporary file must
    // be gone afterwards.
    EXPECT_EXIT(WriteHalfAndBreak(target), testing::ExitedWithCode(255), "");
    EXPECT_EQ(Names(), std::set<std::string>{"GRAFCARD.CFG"});
    EXPECT_EQ(Get("GRAFCARD.CFG"), "GC 1.0\r\n9\r\n25\r\n");
}

TEST_F(ConfigFile, NewFileNeverFollowsALink) {
    const fs::path victim = dir / "victim";
    fs::create_directory(dir / "sub");
    // The link dangles, as victim is never created. Writing through it would create victim, which
    // the test would then find.
    fs::create_symlink(victim, dir / "sub" / "GCFG0000.TMP");
    ASSERT_TRUE(WriteConfigFile((dir / "sub" / "GRAFCARD.CFG").string(), 1, 2));
    EXPECT_FALSE(fs::exists(victim));
    // The link itself must also survive, neither replaced nor removed by the writer.
    EXPECT_TRUE(fs::is_symlink(dir / "sub" / "GCFG0000.TMP"));
    EXPECT_EQ(Get("sub/GRAFCARD.CFG"), "GC 1.0\r\n1\r\n2\r\n");
}

TEST_F(ConfigFile, CreationFailsEarlyWhereNothingCanBeWritten) {
    ConfigWriter writer;
    EXPECT_FALSE(CreateConfigFile(writer, (dir / "missing" / "GRAFCARD.CFG").string()));
    // Under /proc no ordinary file can be created, not even by root, so this case holds for any
    // user.
    EXPECT_FALSE(CreateConfigFile(writer, "/proc/GRAFCARD.CFG"));
    EXPECT_FALSE(WriteConfigFile((dir / "missing" / "GRAFCARD.CFG").string(), 2, 14));
}

TEST_F(ConfigFile, CreationFailsInAWriteProtectedDirectory) {
    Put("GRAFCARD.CFG", "GC 1.0\r\n9\r\n25\r\n");
    // Some systems allow neither way of protecting the directory, for instance root on a file
    // system without the immutable flag; the test is then skipped rather than failed.
    if (!WriteProtect()) GTEST_SKIP() << "the directory cannot be write-protected here";
    ConfigWriter writer;
    EXPECT_FALSE(CreateConfigFile(writer, target));
    EXPECT_EQ(Get("GRAFCARD.CFG"), "GC 1.0\r\n9\r\n25\r\n");
}

}  // namespace
