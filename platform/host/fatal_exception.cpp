// fatal_exception.cpp -- std::terminate turned into a message and exit code 1.
#include "platform/host/fatal_exception.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/host/system.h"

namespace {

char ProgramName[64] = "";  // a copy: the caller's text may not live as long
bool Terminating = false;   // a second failure on the way out ends at once

[[noreturn]] void OnTerminate() {
    if (Terminating) std::_Exit(1);
    Terminating = true;
    const char* what = "unbekannte Ausnahme";
    try {
        if (std::exception_ptr escaped = std::current_exception()) std::rethrow_exception(escaped);
        what = "Abbruch ohne Ausnahme";
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    std::fflush(stdout);
    std::fprintf(stderr, "%s: Interner Fehler: %s\n", ProgramName, what);
    std::fflush(stderr);
    if (PlatformStarted()) Halt(1);
    std::exit(1);
}

}  // namespace

void InstallFatalExceptionHandler(const char* program) {
    const char* slash = std::strrchr(program, '/');
    std::snprintf(ProgramName, sizeof ProgramName, "%s", slash != nullptr ? slash + 1 : program);
    std::set_terminate(OnTerminate);
}
