// scene_test_io.h -- a recording SceneIo table and temporary scene files for the scene tests.
//
// `RecordingIo::Install()` points SceneIo at in-memory recorders: lines
// written, texts drawn with DrawAt, prompts asked. Answers to InputText come
// from `answers` ("\x1b" answers with Esc); keys for PeekKey from `keys`.
// Halt writes every recorded line to stderr as "[line]" and exits with the
// code, so EXPECT_EXIT can match a message exactly (trailing blanks show).
// An InputText without a scripted answer exits with code 99 (no test hangs).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/cp437.h"
#include "scene/scene_io.h"

struct RecordingIo {
    static inline std::vector<std::string> lines;    // finished lines (UTF-8)
    static inline std::string current;               // the line being written
    static inline std::vector<std::string> drawn;    // DrawAt texts
    static inline std::vector<std::string> prompts;  // InputText prompts
    static inline std::deque<std::string> answers;   // InputText answers
    static inline std::deque<uint16_t> keys;         // keystrokes for PeekKey

    static void Install() {
        lines.clear();
        current.clear();
        drawn.clear();
        prompts.clear();
        answers.clear();
        keys.clear();
        SceneIo = {
            .SetColour = [](Rgb) {},
            .Write = [](std::string_view t) { current += Cp437ToUtf8(t); },
            .WriteLn =
                [](std::string_view t) {
                    lines.push_back(current + Cp437ToUtf8(t));
                    current.clear();
                },
            .WriteNumber =
                [](std::string_view p, int32_t v, std::string_view s) {
                    current += Cp437ToUtf8(p) + std::to_string(v) + Cp437ToUtf8(s);
                },
            .WriteNumberLn =
                [](std::string_view p, int32_t v, std::string_view s) {
                    lines.push_back(current + Cp437ToUtf8(p) + std::to_string(v) + Cp437ToUtf8(s));
                    current.clear();
                },
            .GetPosition =
                [](int16_t& x, int16_t& y) {
                    x = static_cast<int16_t>(current.size());
                    y = static_cast<int16_t>(lines.size());
                },
            .DrawAt = [](int16_t, int16_t, std::string_view t) { drawn.emplace_back(t); },
            .InputText =
                [](std::string_view prompt, uint8_t, std::string& text, bool& aborted) {
                    prompts.emplace_back(prompt);
                    if (answers.empty()) Halt(99);
                    const std::string answer = answers.front();
                    answers.pop_front();
                    aborted = answer == "\x1b";
                    if (!aborted) text = answer;
                },
            .PeekKey = []() -> uint16_t { return keys.empty() ? 0 : keys.front(); },
            .DropKeys = [] { keys.clear(); },
            .Halt = Halt,
        };
    }

    static void Halt(int code) {
        for (const std::string& line : lines) std::fprintf(stderr, "[%s]\n", line.c_str());
        std::fflush(stderr);
        std::_Exit(code);
    }

    // True when some finished line equals `line`.
    static bool HasLine(const std::string& line) {
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }
};

// A fresh directory for one test's files, removed with the object.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::random_device rd;
        path = std::filesystem::temp_directory_path() /
               ("kubolux_scene_" + std::to_string(rd()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // Writes `content` (bytes as given) to `name` and returns the file's path.
    std::string Write(const std::string& name, const std::string& content) const {
        const std::filesystem::path file = path / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << content;
        return file.string();
    }
};

// `good` with `edits` random one-character changes (replace, insert or erase)
// drawn from `alphabet`, for the damaged-file tests.
inline std::string Damaged(std::string good, const std::string& alphabet, int edits,
                           std::mt19937& random) {
    for (int edit = 0; edit < edits && !good.empty(); ++edit) {
        const std::size_t at = random() % good.size();
        const char c = alphabet[random() % alphabet.size()];
        switch (random() % 3) {
            case 0:
                good[at] = c;
                break;
            case 1:
                good.insert(at, 1, c);
                break;
            default:
                good.erase(at, 1);
                break;
        }
    }
    return good;
}
