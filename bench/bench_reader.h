// bench_reader.h -- a silent scene reader for the reading benchmarks.
//
// QuietSceneIo points SceneIo at functions that show nothing and answer no
// question (a failed open aborts instead of asking again). The reader writes
// its first statistics line when the first pass is over: SceneNumberHook, when
// set, is called there.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scene/scene_io.h"

inline void (*SceneNumberHook)() = nullptr;

inline void QuietSceneIo() {
    SceneIo = {
        .SetColour = [](Rgb) {},
        .Write = [](std::string_view) {},
        .WriteLn = [](std::string_view) {},
        .WriteNumber =
            [](std::string_view, int32_t, std::string_view) {
                if (SceneNumberHook) SceneNumberHook();
            },
        .WriteNumberLn = [](std::string_view, int32_t, std::string_view) {},
        .GetPosition = [](int16_t& x, int16_t& y) { x = y = 0; },
        .DrawAt = [](int16_t, int16_t, std::string_view) {},
        .InputText = [](std::string_view, uint8_t, std::string&, bool& aborted) { aborted = true; },
        .PeekKey = []() -> uint16_t { return 0; },
        .DropKeys = [] {},
        .Halt = [](int code) { std::exit(code); },
    };
}
