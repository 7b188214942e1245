// scene_io_stderr.cpp -- SceneIoStderr: the reader's lines on stderr, no questions.
#include "import/scene_io_stderr.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos/cp437.h"

namespace {

// Fills a SceneIoTable whose text entries write to stderr. Plain texts and numbers, with or
// without a line end, pass through Out, which adds their length to column; OutLn sets it back to
// 0. GetPosition reports that count as x, with y fixed at 0. InputText and Halt both leave through
// Stop, which flushes stderr before the exit.
int column = 0;  // characters on the current stderr line

void Out(std::string_view text) {
    const std::string utf8 = Cp437ToUtf8(text);
    std::fputs(utf8.c_str(), stderr);
    // Counts the code page 437 bytes, one per character. The UTF-8 string can be longer, so its
    // size would put the column too far right.
    column += static_cast<int>(text.size());
}

void OutLn(std::string_view text) {
    Out(text);
    std::fputc('\n', stderr);
    column = 0;
}

std::string NumberText(std::string_view prefix, int32_t value, std::string_view suffix) {
    return std::string(prefix) + std::to_string(value) + std::string(suffix);
}

[[noreturn]] void Stop(int code) {
    std::fflush(stderr);
    std::exit(code);
}

}  // namespace

const SceneIoTable SceneIoStderr = {
    .SetColour = [](Rgb) {},
    .Write = Out,
    .WriteLn = OutLn,
    .WriteNumber = [](std::string_view p, int32_t v,
                      std::string_view s) { Out(NumberText(p, v, s)); },
    .WriteNumberLn = [](std::string_view p, int32_t v,
                        std::string_view s) { OutLn(NumberText(p, v, s)); },
    .GetPosition =
        [](int16_t& x, int16_t& y) {
            x = static_cast<int16_t>(column);
            y = 0;
        },
    .DrawAt = [](int16_t, int16_t, std::string_view) {},
    .InputText =
        [](std::string_view prompt, uint8_t, std::string&, bool&) {
            OutLn(prompt);
            Stop(1);
        },
    .PeekKey = []() -> uint16_t { return 0; },
    .DropKeys = [] {},
    .Halt = [](int code) { Stop(code); },
};
