// Where grafconf writes GRAFCARD.CFG on Linux, what it refuses, and where the viewer reads it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "grafconf_e2e_support.h"

using namespace grafconf_e2e;

namespace {

// Version, card and mode, each ended by CR LF. The viewer reports 9 and 25 as "VESA kompatibel"
// and 800x600x16777216. The values differ from VgaFirstMode, so the content shows whether a file
// was rewritten.
const std::string OldConfig = "GC 1.0\r\n9\r\n25\r\n";
const std::string VgaFirstMode =
    "GC 1.0\r\n0\r\n0\r\n";  // Home Enter Enter: VGA Standard, its first mode
const std::string Refused =
    "Grafikkonfiguration V1.0\n\nKonfigurationsdatei kann nicht erstellt werden.\n";

class ConfigPlace : public GrafconfTest {
protected:
    // The immutable flags go first: while one is set, not even root can delete or change the file.
    void TearDown() override {
        for (const fs::path& p : immutable) RunProgram({"chattr", "-i", p.string()});
        GrafconfTest::TearDown();
    }
    // Makes `path` unwritable for this user, root included (immutable where
    // permission bits do not hold); false when neither works here.
    bool WriteProtect(const fs::path& path) {
        // A directory keeps its execute bits (0555), so programs and files inside can still be
        // reached by name.
        chmod(path.c_str(), fs::is_directory(path) ? 0555 : 0444);
        // Root passes this check whatever the permission bits say, and then the immutable flag has
        // to do the job.
        if (access(path.c_str(), W_OK) != 0) return true;
        if (RunProgram({"chattr", "+i", path.string()}).exitCode != 0) return false;
        // Noted only when the flag was really set, so TearDown undoes exactly these.
        immutable.push_back(path);
        return true;
    }
    std::vector<fs::path> immutable;
};

TEST_F(ConfigPlace, ReadOnlyFileIsRefusedAtTheCreationStep) {
    WriteText(dir / "GRAFCARD.CFG", OldConfig);
    if (!WriteProtect(dir / "GRAFCARD.CFG")) GTEST_SKIP() << "no way to make a file read-only here";
    RunResult run = Run("Home Enter Enter");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, Refused);
    EXPECT_EQ(Config(), OldConfig);
    // The refused run must also leave no half-written or temporary file beside the old one.
    EXPECT_EQ(Files(), (std::vector<std::string>{"GRAFCARD.CFG", "grafconf"}));
}

TEST_F(ConfigPlace, SymbolicLinkIsWrittenThroughToItsTarget) {
    fs::create_directory(root / "conf");
    WriteText(root / "conf" / "mine.cfg", OldConfig);
    // A relative target is resolved from the directory of the link, not from the working directory
    // of the process.
    fs::create_symlink("../conf/mine.cfg", dir / "GRAFCARD.CFG");
    RunResult run = Run("Home Enter Enter");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // The link itself must survive. Replacing GRAFCARD.CFG by renaming a new file over it would
    // turn the link into a plain file and leave the target old.
    EXPECT_TRUE(fs::is_symlink(dir / "GRAFCARD.CFG"));
    EXPECT_EQ(ReadText(root / "conf" / "mine.cfg"), VgaFirstMode);
    EXPECT_EQ(Files(), (std::vector<std::string>{"GRAFCARD.CFG", "grafconf"}));
    // Exactly one entry beside the target: no temporary file stays behind there either.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "conf"), fs::directory_iterator()), 1);
}

TEST_F(ConfigPlace, LinkToADirectoryOrAReadOnlyFileIsRefused) {
    fs::create_directory(root / "adir");
    fs::create_symlink(root / "adir", dir / "GRAFCARD.CFG");
    EXPECT_EQ(Run("Home Enter Enter").out, Refused);
    // Removed so that the second link can take the same name. This half of the test points it at a
    // file that exists but cannot be written.
    fs::remove(dir / "GRAFCARD.CFG");
    WriteText(root / "locked.cfg", OldConfig);
    if (!WriteProtect(root / "locked.cfg")) GTEST_SKIP() << "no way to make a file read-only here";
    fs::create_symlink(root / "locked.cfg", dir / "GRAFCARD.CFG");
    RunResult run = Run("Home Enter Enter");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, Refused);
    EXPECT_EQ(ReadText(root / "locked.cfg"), OldConfig);
}

// An installed program: its directory (and the file there) cannot be written.
TEST_F(ConfigPlace, UnwritableProgramDirectorySendsTheFileToTheUsersConfigDirectory) {
    // Written before the directory is locked, since no file can be created in it afterwards. Only
    // the directory is protected. The file keeps its own permissions and must still come out
    // unchanged at the end.
    WriteText(dir / "GRAFCARD.CFG", OldConfig);
    if (!WriteProtect(dir)) GTEST_SKIP() << "no way to make a directory read-only here";
    struct Case {
        std::map<std::string, std::string> env;
        fs::path written;
    };
    // XDG_CONFIG_HOME wins over HOME, HOME alone leads to .config, and a relative XDG_CONFIG_HOME
    // is ignored. The last case uses home2 so that the file written by the second cannot pass for
    // its own. The test makes none of these directories, so grafconf has to create them.
    const Case cases[] = {
        {{{"XDG_CONFIG_HOME", (root / "xdg").string()}, {"HOME", (root / "home").string()}},
         root / "xdg" / "kubolux4" / "GRAFCARD.CFG"},
        {{{"HOME", (root / "home").string()}},
         root / "home" / ".config" / "kubolux4" / "GRAFCARD.CFG"},
        {{{"XDG_CONFIG_HOME", "relative/ignored"}, {"HOME", (root / "home2").string()}},
         root / "home2" / ".config" / "kubolux4" / "GRAFCARD.CFG"},
    };
    for (const Case& c : cases) {
        RunResult run = Run("Home Enter Enter", c.env);
        EXPECT_EQ(run.exitCode, 0) << c.written << run.out;
        EXPECT_EQ(ReadText(c.written), VgaFirstMode) << c.written;
        EXPECT_EQ(std::distance(fs::directory_iterator(c.written.parent_path()),
                                fs::directory_iterator()),
                  1);
    }
    // After all three runs the file in the program directory still has its old content.
    EXPECT_EQ(Config(), OldConfig);
    // no place to go: the message of the creation step
    RunResult none = Run("Home Enter Enter");
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, Refused);
}

TEST_F(ConfigPlace, ExistingUserFileIsTheOneRewritten) {
    // the viewer reads the user's file first, so grafconf writes that one
    fs::create_directories(root / "xdg" / "kubolux4");
    WriteText(root / "xdg" / "kubolux4" / "GRAFCARD.CFG", OldConfig);
    RunResult run = Run("Home Enter Enter", {{"XDG_CONFIG_HOME", (root / "xdg").string()}});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(ReadText(root / "xdg" / "kubolux4" / "GRAFCARD.CFG"), VgaFirstMode);
    // The program directory is writable here, and still no second GRAFCARD.CFG may appear in it.
    EXPECT_EQ(Files(), (std::vector<std::string>{"grafconf"}));
}

// Installed from the package: the default in PREFIX/share/kubolux4/ stays as
// it is; grafconf writes the user's file, or (no user directory known) the
// program's, even though the program's directory can be written.
TEST_F(ConfigPlace, SharedDefaultIsNeverWritten) {
    const fs::path shared = root / "share" / "kubolux4" / "GRAFCARD.CFG";
    fs::create_directories(shared.parent_path());
    WriteText(shared, OldConfig);
    const fs::path user = root / "xdg" / "kubolux4" / "GRAFCARD.CFG";
    RunResult run = Run("Home Enter Enter", {{"XDG_CONFIG_HOME", (root / "xdg").string()}});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(ReadText(user), VgaFirstMode);
    EXPECT_EQ(Files(), (std::vector<std::string>{"grafconf"}));
    fs::remove(user);
    run = Run("Home Enter Enter");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Config(), VgaFirstMode);
    EXPECT_EQ(ReadText(shared), OldConfig);
}

// The viewer beside grafconf: the user's file first, and a second line on
// stderr naming the file after every configuration message.
class ViewerConfig : public GrafconfTest {
protected:
    void SetUp() override {
        GrafconfTest::SetUp();
        fs::copy_file(fs::path(KUBOLUX_BUILD_DIR) / "KUBOLUX4", dir / "KUBOLUX4");
        fs::copy_file(fs::path(KUBOLUX_SOURCE_DIR) / "scenes" / "wuerfel.3dd", dir / "wuerfel.3dd");
    }
    RunResult View(std::map<std::string, std::string> env = {}) {
        return Run("Esc", env, {"wuerfel.3dd", "/d9600", "/f2000"}, "KUBOLUX4");
    }
    std::string UserFile() const { return (root / "xdg" / "kubolux4" / "GRAFCARD.CFG").string(); }
    // The graphics mode the run set, as the trace has it (the card's lines are
    // gone with the text screen when the mode is set).
    static bool SetMode(const RunResult& run, const std::string& hex) {
        return ("\n" + run.trace).find("\nmode " + hex + "\n") != std::string::npos;
    }
    std::map<std::string, std::string> Xdg() const {
        return {{"XDG_CONFIG_HOME", (root / "xdg").string()}};
    }
};

TEST_F(ViewerConfig, UsersFileIsReadFirst) {
    WriteText(dir / "GRAFCARD.CFG", OldConfig);
    fs::create_directories(root / "xdg" / "kubolux4");
    WriteText(UserFile(), "GC 1.0\r\n0\r\n0\r\n");
    RunResult run = View(Xdg());
    EXPECT_TRUE(SetMode(run, "D")) << run.trace;  // VGA Standard, 320 × 200 × 16
    fs::remove(UserFile());
    run = View(Xdg());
    EXPECT_TRUE(SetMode(run, "115")) << run.trace;  // VESA, 800 × 600 × 16777216
}

// The order of the three places: the user's file, the program's, the shared default.
TEST_F(ViewerConfig, SharedDefaultIsReadWhenNoOtherFileExists) {
    const fs::path shared = root / "share" / "kubolux4" / "GRAFCARD.CFG";
    fs::create_directories(shared.parent_path());
    fs::create_directories(root / "xdg" / "kubolux4");
    struct Case {
        bool user, program;
        const char* mode;  // the mode of the file read
    };
    const Case cases[] = {{false, false, "13"},  // VGA Standard 320 × 200 × 256
                          {false, true, "115"},  // VESA 800 × 600 × 16777216
                          {true, true, "D"},     // VGA Standard 320 × 200 × 16
                          {true, false, "D"}};
    WriteText(shared, "GC 1.0\r\n0\r\n8\r\n");
    for (const Case& c : cases) {
        fs::remove(UserFile());
        fs::remove(dir / "GRAFCARD.CFG");
        if (c.user) WriteText(UserFile(), "GC 1.0\r\n0\r\n0\r\n");
        if (c.program) WriteText(dir / "GRAFCARD.CFG", OldConfig);
        RunResult run = View(Xdg());
        EXPECT_TRUE(SetMode(run, c.mode)) << c.user << c.program << run.trace << run.out;
    }
}

TEST_F(ViewerConfig, EveryConfigurationMessageNamesTheFileOnStderr) {
    struct Case {
        const char* content;  // nullptr: no file anywhere
        const char* message;
    };
    // One case for each way to fail: no file, a wrong version line, a mode out of range, a card
    // number that is no number, and a number that stands for no supported card.
    const Case cases[] = {
        {nullptr,
         "Zugriff auf Konfigurationsdatei nicht möglich.\nBitte erst das Konfigurationsprogramm "
         "ausführen.\n"},
        {"GC 1.1\r\n9\r\n25\r\n", "Konfigurationsdatei ungültig.\n"},
        {"GC 1.0\r\n9\r\n999\r\n", "Konfigurationsdatei ungültig.\n"},
        {"GC 1.0\r\nx\r\n25\r\n", "Ungültiges Zahlenformat in Konfigurationsdatei.\n"},
        {"GC 1.0\r\n17\r\n0\r\n", "Nicht unterstützter VGA-Typ!\n"},
    };
    fs::create_directories(root / "xdg" / "kubolux4");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Clears what the previous case wrote. Removing a file that is not there is no error, so
        // the first pass goes through as well.
        fs::remove(UserFile());
        if (c.content) WriteText(UserFile(), c.content);
        RunResult run = View(Xdg());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        // With a file present the note names just that file. Without one it lists both places
        // searched, the user's first.
        const std::string note =
            c.content ? "Konfigurationsdatei: " + UserFile() + " (grafconf erstellt sie neu)\n"
                      : "Keine Konfigurationsdatei unter " + UserFile() + " oder " +
                            (dir / "GRAFCARD.CFG").string() + " (grafconf erstellt sie)\n";
        // Compared as a whole, so nothing else may reach stderr. The message itself is looked for
        // in the standard output.
        EXPECT_EQ(run.err, note);
    }
}

}  // namespace
