// fatal_exception.h -- the programs' top-level handler of an exception nothing else caught.
//
// An exception that leaves main (or a thread, or a noexcept function) would
// end the process by SIGABRT, without its exit handlers. Instead the handler
// writes "<program>: Interner Fehler: <what>" on stderr and ends the program
// with exit code 1: through Halt (exit handlers, screenshot) once
// PlatformStart has run, else directly. PlatformStart installs it; tools
// that do without the platform call InstallFatalExceptionHandler first thing.
#pragma once

// `program` (a path, or a name) names the program in the message.
void InstallFatalExceptionHandler(const char* program);
