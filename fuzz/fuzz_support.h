// fuzz_support.h -- what the fuzz targets share: a scratch directory, files, and program ends.
//
// A target feeds one input to the system as a file in `ScratchDirectory()`.
// Code that ends the program by design (a syntax error, an invalid number)
// calls Halt; `CatchProgramEnd` links an exit handler that throws
// `ProgramEnd` instead, so the target returns and the end counts as clean.
// A file the ended code left open is closed by `CloseLeftOpen`.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/system.h"

namespace fuzz {

struct ProgramEnd {
    int code;
};

[[noreturn]] inline void ThrowProgramEnd() { throw ProgramEnd{ExitCode}; }

// The exit-handler chain holds only the throwing handler from here on.
inline void CatchProgramEnd() { ExitProc = ThrowProgramEnd; }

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
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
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

}  // namespace fuzz
