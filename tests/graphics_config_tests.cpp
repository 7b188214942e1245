// graphics_config_tests.cpp -- ReadGraphicsConfig end to end: a copy of this program in a
// directory of its own reads the GRAFCARD.CFG beside it while started from elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "cardcfg/card_table.h"
#include "cardcfg/detection.h"
#include "graphics/graphics_config.h"
#include "graphics/graphics_mode.h"
#include "platform/dos/console.h"
#include "platform/host/system.h"
#include "platform/machine/memory.h"
#include "platform/machine/video.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// Adding 32, the size of the ring in bytes, keeps the difference from going negative when the tail
// has wrapped: head 3Ch and tail 1Eh give 30 - 60 + 32 = 2, one key. Equal pointers give 32 % 32 =
// 0, an empty ring.
uint16_t WaitingKeyBytes() {
    uint16_t head = ReadWord(RealAddress(BiosDataSegment, BiosKbdHead));
    uint16_t tail = ReadWord(RealAddress(BiosDataSegment, BiosKbdTail));
    return static_cast<uint16_t>((tail - head + 32) % 32);
}

// As the ExitProc this runs however the copy ends, also when ReadGraphicsConfig stops the program,
// so the tests can see whether the key typed ahead was taken. A key is one word, hence the
// division by 2.
void ReportAtExit() {
    WriteStdoutLn("keys waiting " + std::to_string(WaitingKeyBytes() / 2));
}

// Puts one keystroke into the BIOS ring, as typed ahead.
void TypeAhead(uint16_t key) {
    uint16_t tail = ReadWord(RealAddress(BiosDataSegment, BiosKbdTail));
    WriteWord(RealAddress(BiosDataSegment, tail), key);
    // The tail moves on by one word and goes back to the start of the ring at its end. It is
    // stored last, after the key is in place.
    uint16_t next =
        static_cast<uint16_t>(tail + 2 == BiosKbdBufferEnd ? BiosKbdBufferStart : tail + 2);
    WriteWord(RealAddress(BiosDataSegment, BiosKbdTail), next);
}

// The copy started by the tests below is a program, not a test: with
// CopyVariable set it runs the viewer's start-up before any test and ends
// there, reporting on stdout and by its exit code.
constexpr const char* CopyVariable = "KUBOLUX_CONFIG_COPY";

// gtest calls this before the first test. In the normal test run the variable is not set and
// nothing happens; in the copy the program halts inside SetUp, so none of its tests start.
class StartUpInCopy : public ::testing::Environment {
public:
    void SetUp() override {
        if (!std::getenv(CopyVariable)) return;
        // The order matters: the card is detected first because the file may name a row found by
        // detection, and the key and ExitProc are in place before ReadGraphicsConfig, which may
        // end the program itself.
        DetectCard();
        TypeAhead(0x1C0D);
        ExitProc = ReportAtExit;
        ReadGraphicsConfig();
        WriteStdoutLn("entered " + std::to_string(CurrentVideoMode()) + " " +
                      (GraphicsModeShown() ? "graphics" : "text"));
        LeaveGraphicsMode();
        // This line is reached only if ReadGraphicsConfig returns, so exit code 0 stands for a
        // mode that was read and entered.
        Halt(0);
    }
};
// The initialiser registers the environment before main runs, in time for RUN_ALL_TESTS. gtest
// takes ownership of the object, so nothing here deletes it.
const auto* const CopyEntry = ::testing::AddGlobalTestEnvironment(new StartUpInCopy);

}  // namespace

namespace {

struct RunResult {
    int exitCode = -1;
    std::string output;
    // The newline ties the match to the end of a line, but other text may stand before it on the
    // same line.
    bool Says(const std::string& line) const {
        return output.find(line + "\n") != std::string::npos;
    }
};

class ConfigFileTest : public ::testing::Test {
protected:
    // The program's directory and the current directory are kept apart, so a test can tell which
    // of them is searched. mkdtemp writes the real name into `templ`, which is why it needs the
    // writable data(), and /proc/self/exe is Linux's link to the running program.
    static void SetUpTestSuite() {
        std::string templ = (fs::temp_directory_path() / "kubolux-cfg-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        root = fs::canonical(templ);
        fs::create_directories(root / "bin");
        fs::create_directories(root / "elsewhere");
        fs::copy_file(fs::read_symlink("/proc/self/exe"), root / "bin" / "viewer");
    }
    static void TearDownTestSuite() {
        // With an error_code remove_all reports a failure there instead of throwing, so cleaning
        // up cannot fail the suite.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Writes GRAFCARD.CFG beside the copy (none when nullopt) and starts it
    // from the other directory.
    static RunResult Run(const std::optional<std::string>& config,
                         const std::string& card = "vesa") {
        fs::path file = root / "bin" / "GRAFCARD.CFG";
        // The file of an earlier run is removed first, or a run with nullopt would still find it.
        fs::remove(file);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the copy starts. Binary mode keeps the CR LF pairs as they are given.
        if (config) std::ofstream(file, std::ios::binary) << *config;
        const ProgramResult run = RunProgram(
            {(root / "bin" / "viewer").string()},
            {.cwd = root / "elsewhere",
             .env = {{"KUBOLUX_VIDEO", "headless"}, {"KUBOLUX_CARD", card}, {CopyVariable, "1"}},
             .mergeErrors = true});
        return {run.exitCode, run.out};
    }

    static fs::path root;
};

fs::path ConfigFileTest::root;

TEST_F(ConfigFileTest, MissingFileAsksForTheConfigurationProgram) {
    // a valid file in the current directory does not count
    std::ofstream(root / "elsewhere" / "GRAFCARD.CFG", std::ios::binary) << "GC 1.0\r\n0\r\n8\r\n";
    RunResult run = Run(std::nullopt);
    fs::remove(root / "elsewhere" / "GRAFCARD.CFG");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(run.Says("Zugriff auf Konfigurationsdatei nicht möglich.")) << run.output;
    EXPECT_TRUE(run.Says("Bitte erst das Konfigurationsprogramm ausführen.")) << run.output;
    EXPECT_TRUE(run.Says("keys waiting 0")) << run.output;
}

TEST_F(ConfigFileTest, SignatureMustMatchExactly) {
    // The four files differ from a valid one by a trailing blank, by lower case, by the version
    // digit and by being empty.
    for (const char* config :
         {"GC 1.0 \r\n0\r\n8\r\n", "gc 1.0\r\n0\r\n8\r\n", "GC 1.1\r\n0\r\n8\r\n", ""}) {
        RunResult run = Run(std::string(config));
        EXPECT_EQ(run.exitCode, 1) << config << run.output;
        EXPECT_TRUE(run.Says("Konfigurationsdatei ungültig.")) << config << run.output;
        EXPECT_TRUE(run.Says("keys waiting 0")) << config << run.output;
        EXPECT_FALSE(run.Says("Grafikkarte: VGA Standard")) << config;
    }
}

TEST_F(ConfigFileTest, ValidFileFromTheProgramDirectoryEntersTheMode) {
    // leading blanks and text after the numbers are accepted
    std::ofstream(root / "elsewhere" / "GRAFCARD.CFG", std::ios::binary) << "kaputt\r\n";
    RunResult run = Run(std::string("GC 1.0\r\n   0\r\n  8 Zeilen\r\n"));
    fs::remove(root / "elsewhere" / "GRAFCARD.CFG");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.Says("Grafikkarte: VGA Standard")) << run.output;
    EXPECT_TRUE(run.Says("Modus: 320x200x256")) << run.output;
    EXPECT_TRUE(run.Says("Graphikmodus 19 (320x200x256) wird gesetzt...")) << run.output;
    EXPECT_TRUE(run.Says("entered 19 graphics")) << run.output;
    size_t card = run.output.find("Grafikkarte:"), mode = run.output.find("Modus:"),
           announce = run.output.find("Graphikmodus");
    EXPECT_TRUE(card < mode && mode < announce) << run.output;
}

TEST_F(ConfigFileTest, DetectedVesaRowIsFound) {
    ASSERT_TRUE(SelectEmulatedCard("vesa"));
    DetectCard();
    // The test detects the card for itself to learn what row 10 should say; the copy runs the same
    // detection on the same emulated card and should find the same row.
    ASSERT_GT(CardTable[VesaCardIndex].modeCount, 10);
    const ModeRecord& m = CardTable[VesaCardIndex].modes[10];
    RunResult run = Run(std::string("GC 1.0\r\n9\r\n10\r\n"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.Says("Grafikkarte: VESA kompatibel")) << run.output;
    EXPECT_TRUE(run.Says("Modus: " + std::to_string(m.width) + "x" + std::to_string(m.height) +
                         "x" + std::to_string(1ull << PhysicalBitsOf(m))))
        << run.output;
}

TEST_F(ConfigFileTest, ModeIndexOutsideTheCardsListIsInvalid) {
    for (const char* config :
         {"GC 1.0\r\n0\r\n9\r\n", "GC 1.0\r\n0\r\n-1\r\n", "GC 1.0\r\n9\r\n36\r\n"}) {
        RunResult run = Run(std::string(config), "vga");
        EXPECT_EQ(run.exitCode, 1) << config << run.output;
        EXPECT_TRUE(run.Says("Konfigurationsdatei ungültig.")) << config << run.output;
        EXPECT_FALSE(run.Says("entered")) << config;
    }
}

TEST_F(ConfigFileTest, CardIndexOutsideTheTableIsUnsupported) {
    RunResult run = Run(std::string("GC 1.0\r\n17\r\n0\r\n"));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(run.Says("Nicht unterstützter VGA-Typ!")) << run.output;
}

TEST_F(ConfigFileTest, LineWithoutANumberEndsTheProgram) {
    RunResult run = Run(std::string("GC 1.0\r\nneun\r\n0\r\n"));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_FALSE(run.Says("entered 19 graphics")) << run.output;
}

TEST_F(ConfigFileTest, CardIsSelectedAndReportedBeforeTheModeLineIsRead) {
    RunResult run = Run(std::string("GC 1.0\r\n0\r\nacht\r\n"), "vga");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    size_t card = run.output.find("Grafikkarte: VGA Standard\n"),
           error = run.output.find("Zahlenformat");
    // Both texts must be present before their places are compared, since npos is the largest value
    // and would make a missing error look like a later one.
    EXPECT_NE(card, std::string::npos) << run.output;
    EXPECT_NE(error, std::string::npos) << run.output;
    EXPECT_LT(card, error) << run.output;
    // an unsupported card ends the program before the broken line 3 is looked at
    run = Run(std::string("GC 1.0\r\n17\r\nacht\r\n"));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(run.Says("Nicht unterstützter VGA-Typ!")) << run.output;
    EXPECT_EQ(run.output.find("Zahlenformat"), std::string::npos) << run.output;
}

TEST_F(ConfigFileTest, ModeTheCardCannotSetEndsWithTheReason) {
    // the standard VGA's emulated BIOS knows no 800 × 600 mode of Tseng's
    RunResult run = Run(std::string("GC 1.0\r\n2\r\n8\r\n"), "vga");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(run.Says("Grafikkarte: Tseng ET4000")) << run.output;
    EXPECT_TRUE(run.Says("Videomodus konnte nicht gesetzt werden")) << run.output;
    EXPECT_TRUE(run.Says("Wenn Sie jetzt Text sehen, beherrscht")) << run.output;
}

}  // namespace
