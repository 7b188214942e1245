// trace.cpp -- the KUBOLUX_TRACE file: one line per event, flushed per line.
#include "platform/machine/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct TraceState {
    bool opened = false;        // the variable has been looked at
    std::FILE* file = nullptr;  // null: no tracing
    bool muted = false;         // events of the platform's own start-up are not the program's
} Trace;

bool OpenTraceFile(std::string* error) {
    if (Trace.file != nullptr) std::fclose(Trace.file);
    Trace.file = nullptr;
    Trace.opened = true;
    const char* path = std::getenv("KUBOLUX_TRACE");
    if (path == nullptr || *path == '\0') return true;
    Trace.file = std::fopen(path, "w");
    if (Trace.file == nullptr) {
        if (error)
            *error = std::string("KUBOLUX_TRACE: \"") + path + "\" kann nicht angelegt werden (" +
                     std::strerror(errno) + ")";
        return false;
    }
    return true;
}

}  // namespace

bool OpenTrace(std::string& error) {
    return OpenTraceFile(&error);
}

void MuteTrace(bool muted) {
    Trace.muted = muted;
}

void TraceEvent(const std::string& line) {
    if (Trace.muted) return;
    if (!Trace.opened) OpenTraceFile(nullptr);
    if (Trace.file == nullptr) return;
    std::fputs(line.c_str(), Trace.file);
    std::fputc('\n', Trace.file);
    std::fflush(Trace.file);
}
