// dialogs_file_picker_e2e_support.h -- running SelectFile in a program of its own, headless.
//
// PickerTest builds a fixture tree per test (drives C: and D: mapped to two of
// its directories) and RunPicker starts a child process that is a small text
// program: PlatformStart headless with a key script, a line on the screen,
// then SelectFile once per call, each result written to a file. An exit
// handler linked before the picker writes the 80 × 25 screen cells as they
// stand after the picker's own handler ran, so Ctrl-Break's restoring shows.
#pragma once

#include <gtest/gtest.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/file_picker.h"
#include "dialogs/text/text_windows.h"
#include "grafconf_e2e_support.h"
#include "platform/dos/console.h"
#include "platform/host/system.h"

namespace picker_e2e {

namespace fs = std::filesystem;
using grafconf_e2e::ReadText;
using grafconf_e2e::TextScreen;

struct PickerCall {
    std::string fileSpec = "*.3DD";
    bool multiSelect = false;
    char sortKey = 'N';
    uint8_t x1 = 1, y1 = 1, x2 = 40, y2 = 24;
};

struct PickerRun {
    int exitCode = -1;
    std::vector<std::string> results;  // one per finished call
    std::string out;                   // standard output
    std::string handlerLog;            // "name|key" per key handler call
    TextScreen atExit;                 // the screen after the exit handlers
};

namespace detail {

inline std::string logPath;
inline ExitHandler previousExit = nullptr;
inline std::string screenPath;

inline void LogKey(const std::string& name, char& key) {
    std::ofstream(logPath, std::ios::app)
        << name << "|" << static_cast<int>(static_cast<uint8_t>(key)) << "\n";
}

inline void DumpScreen() {
    std::ofstream out(screenPath, std::ios::binary);
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column) {
            const uint16_t cell =
                ReadScreenCell(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
            out.put(static_cast<char>(cell & 0xFF)).put(static_cast<char>(cell >> 8));
        }
    ExitProc = previousExit;
}

[[noreturn]] inline void ChildMain(const fs::path& dir, const fs::path& cwd,
                                   const std::string& keys, const std::vector<PickerCall>& calls,
                                   const std::string& drives, bool virtualClock) {
    std::freopen((dir / "stdout.txt").c_str(), "w", stdout);
    std::freopen((dir / "stderr.txt").c_str(), "w", stderr);
    setenv("KUBOLUX_VIDEO", "headless", 1);
    setenv("KUBOLUX_KEYS", keys.c_str(), 1);
    setenv("KUBOLUX_DRIVES", drives.c_str(), 1);
    setenv("TEMP", (dir / "temp").c_str(), 1);
    if (virtualClock)
        setenv("KUBOLUX_CLOCK", "10:00:00", 1);
    else
        unsetenv("KUBOLUX_CLOCK");
    unsetenv("KUBOLUX_SCREENSHOT");
    if (chdir(cwd.c_str()) != 0) std::_Exit(99);
    char name[] = "picker";
    char* argv[] = {name, nullptr};
    PlatformStart(1, argv, ProgramKind::Text);
    TextWindowsInit();
    logPath = (dir / "handler.txt").string();
    screenPath = (dir / "screen.bin").string();
    previousExit = ExitProc;
    ExitProc = DumpScreen;
    GotoXY(1, 25);
    ConsoleWrite("Vorher");
    for (const PickerCall& call : calls) {
        std::string result;
        SelectFile(result, call.fileSpec, call.multiSelect, false, call.sortKey, call.x1, call.y1,
                   call.x2, call.y2, LogKey);
        std::ofstream(dir / "results.txt", std::ios::app) << result << "\n";
    }
    Halt(0);
}

}  // namespace detail

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "kubolux-picker-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        base = fs::canonical(templ);
        out = base / "out";
        fs::create_directories(out / "temp");
        // drive C: with a scene directory, drive D: beside it
        Dir("c/scenes/alt");
        Dir("c/scenes/neu");
        Dir("d");
        File("c/root.3dd");
        for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "m1", "mz", "n", "x"})
            File(std::string("c/scenes/") + name + ".3dd");
        File("c/scenes/notes.txt");
        File("c/scenes/alt/old.3dd");
        File("d/dfile.3dd");
        drives = "C=" + (base / "c").string() + ",D=" + (base / "d").string();
        StampTimes();
    }

    // Every fixture entry last changed on 5 March 1994 at 14:07 (local time).
    void StampTimes() const {
        std::tm when{};
        when.tm_year = 94;
        when.tm_mon = 2;
        when.tm_mday = 5;
        when.tm_hour = 14;
        when.tm_min = 7;
        when.tm_isdst = -1;
        const timeval times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
        for (const auto& entry : fs::recursive_directory_iterator(base))
            if (!fs::equivalent(entry.path(), out) && entry.path().parent_path() != out)
                utimes(entry.path().c_str(), times);
    }
    void TearDown() override { fs::remove_all(base); }

    void Dir(const std::string& path) const { fs::create_directories(base / path); }
    void File(const std::string& path, const std::string& contents = "x") const {
        std::ofstream(base / path, std::ios::binary) << contents;
    }
    std::string P(const std::string& path) const { return (base / path).string(); }
    std::string Shot(const std::string& name) const { return (out / name).string(); }

    TextScreen ReadShot(const std::string& name) const {
        TextScreen screen;
        EXPECT_TRUE(grafconf_e2e::ReadTextShot(out / name, screen)) << name;
        return screen;
    }

    // Runs the calls in a child process started in `cwd` (relative to base).
    // `meanwhile` runs in this process while the child runs.
    PickerRun RunPicker(const std::string& cwd, const std::string& keys,
                        const std::vector<PickerCall>& calls, bool virtualClock = true,
                        const std::function<void()>& meanwhile = {}) {
        for (const char* name : {"results.txt", "stdout.txt", "handler.txt", "screen.bin"})
            fs::remove(out / name);
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = fork();
        if (pid == 0) detail::ChildMain(out, base / cwd, keys, calls, drives, virtualClock);
        if (meanwhile) meanwhile();
        PickerRun run;
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream results(out / "results.txt");
        for (std::string line; std::getline(results, line);) run.results.push_back(line);
        run.out = ReadText(out / "stdout.txt");
        run.handlerLog = ReadText(out / "handler.txt");
        const std::string cells = ReadText(out / "screen.bin");
        if (cells.size() == 80 * 25 * 2)
            for (int i = 0; i < 80 * 25; ++i) {
                run.atExit.character[i / 80][i % 80] = static_cast<uint8_t>(cells[2 * i]);
                run.atExit.attribute[i / 80][i % 80] = static_cast<uint8_t>(cells[2 * i + 1]);
            }
        return run;
    }

    fs::path base, out;
    std::string drives;
};

// The name shown in list row `row` of a picker window at column x1 (cut at the first blank).
inline std::string RowName(const TextScreen& screen, int x1, int y1, int row) {
    std::string text = screen.Text(y1 + row, x1 + 1, x1 + 12);
    std::string name = text.substr(0, 9);
    name.erase(name.find_last_not_of(' ') + 1);
    std::string extension = text.substr(9, 3);
    extension.erase(extension.find_last_not_of(' ') + 1);
    return extension.empty() ? name : name + "." + extension;
}

// The list row (1-based) whose first cell shows the highlight colours (0 on 7); 0 when none.
inline int HighlightRow(const TextScreen& screen, int x1, int y1, int rows) {
    for (int row = 1; row <= rows; ++row)
        if (screen.Attr(x1 + 1, y1 + row) == 0x70) return row;
    return 0;
}

}  // namespace picker_e2e
