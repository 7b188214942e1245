// exit_chain.h -- the run-time library's exit handlers, newest first.
//
// `ExitProc` holds the newest handler. A unit that must undo something saves
// the current value, stores its own handler, and its handler puts the saved
// value back before it returns. Halt (platform/host/system.h) calls handlers
// while `ExitProc` is not null, each call first setting it to null.
#pragma once

using ExitHandler = void (*)();

extern ExitHandler ExitProc;  // newest exit handler, null when the chain is empty
extern int ExitCode;          // the code the process ends with; set by Halt
