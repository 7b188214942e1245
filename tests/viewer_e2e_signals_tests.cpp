// viewer_e2e_signals_tests.cpp -- KUBOLUX4 ends on SIGINT, SIGTERM and SIGHUP as on Ctrl-Break.
#include <cstring>
#include <string>

#include "signal_run_support.h"
#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

class Signals : public ViewerTest {};

TEST_F(Signals, EndAsCtrlBreakThroughTheExitHandlersInEveryDisplay) {
    // the window display runs on SDL's offscreen driver: a window without a
    // screen; the host clock, so the scripted wait really lasts
    for (const char* display : {"headless", "window"}) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            fs::remove(dir / "menu.png");
            fs::remove(dir / "trace.txt");
            const int exitCode = signal_run::RunAndSignal(
                program, {"wuerfel.3dd", "/d9600", "/f2000"}, dir,
                {{"KUBOLUX_VIDEO", display},
                 {"SDL_VIDEODRIVER", "offscreen"},
                 {"KUBOLUX_TRACE", Path("trace.txt")},
                 {"KUBOLUX_KEYS", "shot:" + Path("menu.png") + " wait:600000"}},
                dir / "out.txt", [&] { return fs::exists(dir / "menu.png"); }, signal);
            const std::string what = std::string(display) + " " + strsignal(signal);
            EXPECT_EQ(exitCode, 255) << what << "\n" << ReadText(dir / "out.txt");
            // the graphics mode was left by the exit handler: text mode 3 is the last mode set
            const std::string trace = ReadText(dir / "trace.txt");
            const size_t last = trace.rfind("mode ");
            EXPECT_EQ(last == std::string::npos ? "" : trace.substr(last), "mode 3\n")
                << what << "\n"
                << trace;
        }
    }
}

}  // namespace
