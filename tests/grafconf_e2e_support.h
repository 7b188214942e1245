// grafconf_e2e_support.h -- running the real grafconf from a scratch directory and reading its
// screen.
//
// GrafconfTest copies the grafconf program into a fresh directory (its program
// directory, where it writes GRAFCARD.CFG; outputs and screenshots stay out
// of it) and runs it there headless with a key script. TextShot reads a text-mode screenshot (640 ×
// 400) back into its 80 × 25 cells: each 8 × 16 block is matched against the built-in font, its two
// colours against the 16 text colours.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/machine/video.h"
#include "support/image.h"
#include "support/run_program.h"

namespace grafconf_e2e {

namespace fs = std::filesystem;

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// `count` times the key `name`, separated by blanks.
inline std::string Repeat(const std::string& name, int count) {
    std::string keys;
    for (int i = 0; i < count; ++i) keys += name + " ";
    return keys;
}

// The cells of a text screen read back from its screenshot.
struct TextScreen {
    uint8_t character[25][80] = {};
    uint8_t attribute[25][80] =
        {};  // foreground | background << 4 (blank cells: background in both)

    // Characters of `row` from column `from` to `to` (1-based, inclusive), code page 437.
    std::string Text(int row, int from, int to) const {
        std::string s;
        for (int c = from; c <= to; ++c) s += static_cast<char>(character[row - 1][c - 1]);
        return s;
    }
    uint8_t Char(int column, int row) const { return character[row - 1][column - 1]; }
    uint8_t Attr(int column, int row) const { return attribute[row - 1][column - 1]; }
};

// The 16 text colours of the standard palette.
inline int TextColourIndex(const uint8_t* rgb) {
    for (int i = 0; i < 16; ++i) {
        const int low = (i & 8) ? 85 : 0, high = low + 170;
        const uint8_t r = (i & 4) ? high : low, g = (i & 2) ? (i == 6 ? 85 : high) : low,
                      b = (i & 1) ? high : low;
        if (rgb[0] == r && rgb[1] == g && rgb[2] == b) return i;
    }
    return -1;
}

// Glyph bit patterns of the text font to their characters (printable ones first).
inline const std::unordered_map<std::string, uint8_t>& GlyphCharacters() {
    static const std::unordered_map<std::string, uint8_t> map = [] {
        std::unordered_map<std::string, uint8_t> m;
        auto add = [&m](int from, int to) {
            for (int c = from; c <= to; ++c)
                m.emplace(std::string(reinterpret_cast<const char*>(TextFont8x16 + c * 16), 16),
                          static_cast<uint8_t>(c));
        };
        add(0x20, 0x7E);
        add(0x80, 0xFF);
        add(0x00, 0x1F);
        add(0x7F, 0x7F);
        return m;
    }();
    return map;
}

// False when the file is no 640 × 400 PNG or a cell holds other colours.
inline bool ReadTextShot(const fs::path& path, TextScreen& screen) {
    Image image;
    if (!ReadPng(path, image) || image.width != 640 || image.height != 400) return false;
    const std::vector<uint8_t>& rgb = image.rgb;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            int colours[2] = {-1, -1};
            std::string bits(16, '\0');
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const int colour =
                        TextColourIndex(&rgb[((row * 16 + y) * 640 + column * 8 + x) * 3]);
                    if (colour < 0) return false;
                    if (colours[0] < 0) colours[0] = colour;
                    if (colour != colours[0] && colours[1] < 0) colours[1] = colour;
                    if (colour != colours[0] && colour != colours[1]) return false;
                    if (colour == colours[0]) bits[y] = static_cast<char>(bits[y] | 0x80 >> x);
                }
            }
            uint8_t character = ' ';
            int foreground = colours[0], background = colours[0];
            if (colours[1] >= 0) {
                const auto& glyphs = GlyphCharacters();
                auto found = glyphs.find(bits);
                if (found != glyphs.end()) {
                    character = found->second;
                    background = colours[1];
                } else {
                    for (char& b : bits) b = static_cast<char>(~b);
                    found = glyphs.find(bits);
                    if (found == glyphs.end()) return false;
                    character = found->second;
                    foreground = colours[1];
                }
            }
            screen.character[row][column] = character;
            screen.attribute[row][column] = static_cast<uint8_t>(foreground | background << 4);
        }
    }
    return true;
}

struct RunResult {
    int exitCode = -1;
    std::string out;    // stdout
    std::string err;    // stderr
    std::string trace;  // the KUBOLUX_TRACE lines ("mode 13", "tone ...")
};

class GrafconfTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "grafconf-e2e-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        root = fs::canonical(templ);
        dir = root / "prog";
        fs::create_directory(dir);
        fs::copy_file(fs::path(KUBOLUX_BUILD_DIR) / "grafconf", dir / "grafconf");
    }
    void TearDown() override {
        std::error_code ignored;
        if (!HasFailure())
            fs::remove_all(root, ignored);
        else
            std::cerr << "files kept in " << root << "\n";
    }

    // Runs `program` (grafconf by default) from the scratch directory, headless,
    // with the key script, card `vesa` unless `env` says otherwise; only the
    // variables given are set, and neither stdin nor stdout is a terminal.
    RunResult Run(const std::string& keys, std::map<std::string, std::string> env = {},
                  const std::vector<std::string>& args = {},
                  const std::string& program = "grafconf") {
        env.emplace("KUBOLUX_CARD", "vesa");
        env.emplace("KUBOLUX_VIDEO", "headless");
        env["KUBOLUX_KEYS"] = keys;
        env["KUBOLUX_TRACE"] = (root / "trace.txt").string();
        fs::remove(root / "trace.txt");
        std::vector<std::string> command = {"./" + program};
        command.insert(command.end(), args.begin(), args.end());
        const ProgramResult run =
            RunProgram(command, {.cwd = dir, .env = env, .cleanEnvironment = true});
        return {run.exitCode, run.out, run.err, ReadText(root / "trace.txt")};
    }

    // "shot:" token for a screenshot `name` (kept beside the program directory).
    std::string Shot(const std::string& name) const {
        return " shot:" + (root / name).string() + " ";
    }
    TextScreen Screen(const std::string& name) {
        TextScreen screen;
        EXPECT_TRUE(ReadTextShot(root / name, screen)) << "no text screenshot " << name;
        return screen;
    }
    std::string Config() const { return ReadText(dir / "GRAFCARD.CFG"); }
    // Names in the program directory, sorted.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;  // scratch directory: outputs and screenshots
    fs::path dir;   // root/prog: the program directory
};

}  // namespace grafconf_e2e
