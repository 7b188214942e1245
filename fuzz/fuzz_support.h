// fuzz_support.h -- what the fuzz targets share: a scratch directory, files, and program ends.
//
// A target feeds one input to the system as a file in `ScratchDirectory()`.
// Code that ends the program by design (a syntax error, an invalid number)
// calls Halt; `CatchProgramEnd` links an exit handler that throws
// `ProgramEnd` instead, so the target returns and the end counts as clean.
// A file the ended code left open is closed by `CloseLeftOpen`.
// `QuietSceneIo` is the scene reader's table without screen or keyboard: no
// messages, no name typed, no key waiting; its Halt throws `ProgramEnd`.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/host/platform_setup.h"
#include "platform/host/system.h"
#include "scene/scene_io.h"

// libFuzzer calls this once before the first input: the platform is set up.
// (Each target is one file, so the definition here is its only one.)
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUpPlatform();
    return 0;
}

namespace fuzz {

struct ProgramEnd {
    int code;
};

[[noreturn]] inline void ThrowProgramEnd() {
    throw ProgramEnd{ExitCode};
}

// The exit-handler chain holds only the throwing handler from here on.
inline void CatchProgramEnd() {
    ExitProc = ThrowProgramEnd;
}

inline const std::string& ScratchDirectory() {
    static const std::string dir = [] {
        char name[] = "/tmp/kubolux-fuzz-XXXXXX";
        if (mkdtemp(name) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        return std::string(name) + "/";
    }();
    return dir;
}

inline void WriteWhole(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) ||
        std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

// The descriptor the next open will get (the lowest free one).
inline int NextDescriptor() {
    const int probe = dup(STDERR_FILENO);
    if (probe >= 0) close(probe);
    return probe;
}

// Closes `fd` when code that ended by ProgramEnd left it open.
inline void CloseLeftOpen(int fd) {
    if (fd > STDERR_FILENO && fcntl(fd, F_GETFD) != -1) close(fd);
}

namespace quiet {
inline void Text(std::string_view) {}
inline void Colour(Rgb) {}
inline void Number(std::string_view, int32_t, std::string_view) {}
inline void AtStart(int16_t& x, int16_t& y) {
    x = y = 0;
}
inline void DrawAt(int16_t, int16_t, std::string_view) {}
inline void NoName(std::string_view, uint8_t, std::string&, bool& aborted) {
    aborted = true;
}
inline uint16_t NoKey() {
    return 0;
}
inline void NoKeys() {}
[[noreturn]] inline void End(int code) {
    throw ProgramEnd{code};
}
}  // namespace quiet

inline const SceneIoTable QuietSceneIo = {
    .SetColour = quiet::Colour,
    .Write = quiet::Text,
    .WriteLn = quiet::Text,
    .WriteNumber = quiet::Number,
    .WriteNumberLn = quiet::Number,
    .GetPosition = quiet::AtStart,
    .DrawAt = quiet::DrawAt,
    .InputText = quiet::NoName,
    .PeekKey = quiet::NoKey,
    .DropKeys = quiet::NoKeys,
    .Halt = quiet::End,
};

}  // namespace fuzz
