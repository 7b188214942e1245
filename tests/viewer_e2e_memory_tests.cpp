// viewer_e2e_memory_tests.cpp -- KUBOLUX4 under an address-space limit: it draws, or ends with a
// message.
#include <string>

#include "platform/dos/cp437.h"
#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

class LowMemory : public ViewerTest {};

TEST_F(LowMemory, ViewerDrawsOrEndsWithTheMessageNeverWithASignal) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP()
        << "the address sanitizer's shadow memory does not fit under an address-space limit";
#endif
    // 99 bodies of 4096 quads: the reader, the line lists and the draw items each need much memory
    ASSERT_EQ(RunTool("scene-generator", "gross.3dd 0 3 405504").exitCode, 0);
    const std::string keys =
        IntoManual + ShotKey("wire.png") + "\"c\"" + ShotKey("filled.png") + "Esc Esc";
    bool drawn = false, refused = false;
    for (int megabytes : {50, 60, 75, 85, 95, 110, 150, 400}) {
        SCOPED_TRACE(megabytes);
        fs::remove(dir / "end.png");
        // the limit set by the shell that then becomes the viewer
        const ProgramResult run = RunProgram(
            {"sh", "-c", "ulimit -v " + std::to_string(megabytes * 1024) + " && exec \"$0\" \"$@\"",
             program.string(), "gross.3dd", "/d9600", "/f2000"},
            {.cwd = dir,
             .env = {{"KUBOLUX_VIDEO", "headless"},
                     {"KUBOLUX_CLOCK", "10:00:00"},
                     {"KUBOLUX_KEYS", keys},
                     {"KUBOLUX_SCREENSHOT", Path("end.png")}},
             .cleanEnvironment = true,
             .mergeErrors = true});
        const std::string& out = run.out;
        const int code = run.exitCode;
        ASSERT_NE(code, -1) << "ended by a signal\n" << out;
        if (out.find("error while loading shared libraries") != std::string::npos)
            continue;  // too low to start
        ASSERT_TRUE(code == 0 || code == 1) << code << "\n" << out;
        if (code == 0) {
            drawn = true;
            EXPECT_GT(Shot("filled.png").NonBlack(0, 0, 799, PictureBottom), 0);
            continue;
        }
        refused = true;
        // the reader says it on the screen; an allocation later on says it after leaving graphics
        // mode
        const bool onScreen =
            fs::exists(dir / "end.png") &&
            FindText(Shot("end.png"), "Nicht genügend Speicher"_cp437, {255, 255, 255}).Found();
        // after leaving graphics mode the message is the last line written
        const std::string line = "Nicht genügend Speicher\n";
        const bool written = out.size() >= line.size() &&
                             out.compare(out.size() - line.size(), line.size(), line) == 0;
        EXPECT_TRUE(onScreen || written) << out;
    }
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(refused);
}

}  // namespace
