// viewer_e2e_support.h -- running the real KUBOLUX4 headless and reading its screenshots.
//
// ViewerTest gives every test a scratch directory holding copies of the sample
// scenes; Run starts the viewer there with a key script and a fixed virtual
// clock, and returns its exit code, stdout and trace lines. Shot(name) reads
// a PNG that a "shot:" token (or KUBOLUX_SCREENSHOT) wrote into the directory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/font_table.h"
#include "support/image.h"
#include "support/run_program.h"

namespace e2e {

namespace fs = std::filesystem;

// A built-in font of 8-pixel wide cells, one byte per row (bit 7 leftmost).
struct CellFont {
    const uint8_t* glyphs;
    int height;
};
inline CellFont Font8x14() {
    return {FontGlyphs8, 14};
}
inline CellFont Font8x16() {
    return {FontGlyphs9, 16};
}

// True when `text` (code page 437) stands at (x, y) in `ink`, drawn in `font`
// at `scale`: every set glyph pixel is ink, no clear one is.
inline bool TextAt(const Image& image, int x, int y, std::string_view text, Pixel ink,
                   CellFont font = Font8x14(), int scale = 1) {
    const int w = 8 * scale, h = font.height * scale;
    if (x < 0 || y < 0 || x + static_cast<int>(text.size()) * w > image.width ||
        y + h > image.height)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* glyph = font.glyphs + static_cast<uint8_t>(text[i]) * font.height;
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px) {
                const bool set = (glyph[py / scale] & (0x80 >> (px / scale))) != 0;
                if (set != (image.At(x + static_cast<int>(i) * w + px, y + py) == ink))
                    return false;
            }
    }
    return true;
}

struct Place {
    int x = -1, y = -1;
    bool Found() const { return x >= 0; }
};

// Where `text` first stands, scanning rows from the top.
inline Place FindText(const Image& image, std::string_view text, Pixel ink,
                      CellFont font = Font8x14(), int scale = 1) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (TextAt(image, x, y, text, ink, font, scale)) return {x, y};
    return {};
}

// Colour classes of the title screen.
inline bool IsMagenta(Pixel p) {
    return p == Pixel{255, 0, 255};
}
inline bool IsYellow(Pixel p) {
    return p == Pixel{255, 255, 0};
}
inline bool IsWhite(Pixel p) {
    return p == Pixel{255, 255, 255};
}

// The title menu's marks, items 1..7 ([0] unused), read from a screenshot:
// each item line is a band of magenta rows; a mark is yellow left of its text.
inline std::vector<bool> MenuMarks(const Image& image) {
    std::vector<bool> marks(1, false);
    int y = 0;
    while (y < image.height && marks.size() < 8) {
        auto magentaRow = [&](int row) {
            return image.Count(0, row, image.width - 1, row, IsMagenta) > 0;
        };
        if (!magentaRow(y)) {
            ++y;
            continue;
        }
        int top = y;
        while (y < image.height && magentaRow(y)) ++y;
        marks.push_back(image.Count(0, top, 23, y - 1, IsYellow) > 0);
    }
    return marks;
}

inline std::vector<bool> Marks(std::initializer_list<int> items) {
    std::vector<bool> marks(8, false);
    for (int i : items) marks[i] = true;
    return marks;
}

struct RunResult {
    int exitCode = -1;
    std::string out;                 // stdout and stderr
    std::vector<std::string> trace;  // KUBOLUX_TRACE lines
    int TraceCount(const std::string& line) const {
        return static_cast<int>(std::count(trace.begin(), trace.end(), line));
    }
};

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "kubolux-e2e-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir = fs::canonical(templ);
        for (const char* scene : {"wuerfel.3dd", "uhr.3dd", "kugeln.3dd", "haus.3dd"})
            fs::copy_file(fs::path(KUBOLUX_SOURCE_DIR) / "scenes" / scene, dir / scene);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!HasFailure())
            fs::remove_all(dir, ignored);
        else
            std::cerr << "screenshots kept in " << dir << "\n";
    }

    // Starts the viewer in `cwd` (the scratch directory by default) with the
    // key script and the clock at 10:00:00 unless `env` says otherwise. The
    // script starts with a shot of the first screen that waits for a key
    // ("start.png"), so no key is typed ahead into the reading of the scene.
    RunResult Run(const std::vector<std::string>& args, const std::string& keys,
                  std::map<std::string, std::string> env = {}, const fs::path& cwd = {}) {
        env.emplace("KUBOLUX_CLOCK", "10:00:00");
        env.emplace("KUBOLUX_VIDEO", "headless");  // "": the default, a window
        fs::remove(dir / "start.png");
        env["KUBOLUX_KEYS"] = typeAhead ? keys : "shot:" + Path("start.png") + " " + keys;
        env["KUBOLUX_TRACE"] = (dir / "trace.txt").string();
        fs::remove(dir / "trace.txt");
        std::vector<std::string> command = {program.string()};
        command.insert(command.end(), args.begin(), args.end());
        const ProgramResult run = RunProgram(command, {.cwd = cwd.empty() ? dir : cwd,
                                                       .env = env,
                                                       .cleanEnvironment = true,
                                                       .mergeErrors = true});
        RunResult result;
        result.exitCode = run.exitCode;
        result.out = run.out;
        std::istringstream lines(ReadText(dir / "trace.txt"));
        for (std::string line; std::getline(lines, line);) result.trace.push_back(line);
        return result;
    }

    // Runs the program build/`name` (a tool) in the scratch directory with
    // `arguments` split at blanks, in a clean environment plus `env`, its
    // stderr merged into `out`.
    ProgramResult RunTool(const std::string& name, const std::string& arguments,
                          const std::map<std::string, std::string>& env = {}) {
        std::vector<std::string> command = {(fs::path(KUBOLUX_BUILD_DIR) / name).string()};
        std::istringstream words(arguments);
        for (std::string word; words >> word;) command.push_back(word);
        return RunProgram(command,
                          {.cwd = dir, .env = env, .cleanEnvironment = true, .mergeErrors = true});
    }

    // The screenshot `name` ("shot:" + Path(name) in a script).
    Image Shot(const std::string& name) {
        Image image;
        EXPECT_TRUE(ReadPng(dir / name, image)) << "no screenshot " << name;
        return image;
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string ShotKey(const std::string& name) const { return " shot:" + Path(name) + " "; }

    static std::string ReadText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir;
    bool typeAhead = false;  // true: the script's keys may arrive while the scene is read
    fs::path program = fs::path(KUBOLUX_BUILD_DIR) / "KUBOLUX4";  // with its GRAFCARD.CFG beside it
};

// Keys from the title menu (item 4 marked) to manual control's first picture
// at 800 × 600: Enter, then one key for each of the help screen's two pages.
// Esc leaves manual control for the title menu again.
inline const std::string IntoManual = "Enter Space Space";

// 800 × 600 VESA mode: picture window rows 0..533, origin at (400, 267),
// 0.2667 pixels per picture unit.
inline constexpr int PictureBottom = 533;
inline constexpr int CentreX = 400, CentreY = 267;

}  // namespace e2e
