// run_program.h -- starting a program from a test and collecting what it did.
//
// RunProgram starts args[0] (a path, or a name looked up in PATH) with the
// other arguments, no shell in between: stdin is /dev/null, stdout and stderr
// are collected. It waits for the end; a program still running after the
// timeout is killed. Exit code -1 when the program did not end by itself
// (a signal, the timeout) or could not be started.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct RunOptions {
    std::filesystem::path cwd;               // working directory; empty: the test's own
    std::map<std::string, std::string> env;  // variables set (or replaced) for the program
    bool cleanEnvironment =
        false;                 // true: only PATH=/usr/bin:/bin, the sanitizer's options and `env`
    bool mergeErrors = false;  // true: stderr goes into `out` as well, in order
    unsigned timeoutSeconds = 120;
};

struct ProgramResult {
    int exitCode = -1;
    int signal = 0;          // the signal that ended it, 0 when it ended by itself
    double seconds = 0.0;    // from start to end
    long peakKilobytes = 0;  // largest resident size of it or any process it waited for
    std::string out;         // standard output
    std::string err;         // standard error (empty when merged)
};

ProgramResult RunProgram(const std::vector<std::string>& args, const RunOptions& options = {});
