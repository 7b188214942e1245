// system.h -- program start, command line, the exit-handler chain, Halt.
//
// A program calls `PlatformStart` first thing in main. With "--version" among
// its arguments it prints the program's name and version and ends (0). It reads the automation
// variables (KUBOLUX_VIDEO, KUBOLUX_CARD, KUBOLUX_KEYS, ...), builds the emulated
// PC with its card, starts the display backend and puts the card in text mode 3.
// An unusable setting (unknown card, bad key script, no display for `window`)
// ends the program with a clear message on stderr and exit code 1.
//
// Exit handlers work as in the run-time library: `ExitProc` holds the newest
// handler. A unit that must undo something saves the current value, stores its
// own handler, and its handler puts the saved value back before it returns.
// `Halt` (and a return from `ProgramMain`) writes the KUBOLUX_SCREENSHOT picture,
// then calls handlers while `ExitProc` is not null (each call first sets it to
// null), then stops the backend and ends the process with `ExitCode`.
// Ctrl-Break (the window's Ctrl+Pause or close button, the script's Ctrl+Break,
// an exhausted key script while a headless program waits for a key, and the
// host's SIGINT, SIGTERM and SIGHUP in every display) is `Halt(255)` at the
// next keyboard-service call or idle call.
#pragma once

#include <string>

#include "platform/dos/exit_chain.h"

// Text mode program (grafconf), graphics program (KUBOLUX4) or a graphics
// program that renders files (scene-render): decides the default backend
// (`terminal` when started from a terminal for text programs, and for
// graphics programs without DISPLAY or WAYLAND_DISPLAY whose stdout is a
// terminal, with a line on stderr; `headless` for renderers; else `window`).
enum class ProgramKind { Text, Graphics, Renderer };

void PlatformStart(int argc, char** argv, ProgramKind kind);
[[noreturn]] void Halt(int code);
// The kind PlatformStart was given (Graphics before it). The window makes
// Ctrl+C Ctrl-Break for a text program, as a terminal does.
ProgramKind RunningProgramKind();

// Command-line arguments after the program name, as passed (host encoding
// turned into code page 437). `RemoveParam` takes one out (start-up switches
// such as /NoVESA that the program consumes before its own parsing).
int ParamCount();
std::string ParamStr(int index);  // 0: the program's full path
void RemoveParam(int index);

// Directory of the running program, with its trailing '/' (code page 437, as
// the DOS unit takes paths).
std::string ProgramDirectory();

// Environment (empty when unset), turned into code page 437.
std::string GetEnv(const std::string& name);

// Host-side help: one line (code page 437) on the host's stderr, in UTF-8,
// after everything standard output has received so far. Never shown on the
// emulated screen; the program's own messages stay as they are.
void WriteHostNote(const std::string& line);

// True between PlatformStart and the end of the program (tests may run
// platform units without it; then defaults apply: vesa card, headless).
bool PlatformStarted();
