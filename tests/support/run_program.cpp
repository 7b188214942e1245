// run_program.cpp -- starting a program from a test and collecting what it did.
#include "support/run_program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Runs a child process to its end and returns its output, exit status, time and memory use.
// RunProgram first builds the environment, then looks the program up in that environment's PATH,
// forks, waits, and finally reads the output back. The output goes to temporary files rather than
// pipes, so a child that writes a lot cannot block while the parent is only waiting for it.
extern char** environ;

namespace {

// The program's environment as NAME=VALUE strings.
std::vector<std::string> Environment(const RunOptions& options) {
    std::map<std::string, std::string> vars;
    if (options.cleanEnvironment) {
        vars["PATH"] = "/usr/bin:/bin";
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(name)) vars[name] = value;
    } else {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            // The split is at the first '=', so a value may contain more of them: A=b=c gives the
            // name A and the value b=c.
            const char* equals = std::strchr(*entry, '=');
            if (equals != nullptr)
                vars[std::string(*entry, static_cast<size_t>(equals - *entry))] = equals + 1;
        }
    }
    // Applied last, so the caller's variables win over inherited ones and over the fixed PATH.
    for (const auto& [name, value] : options.env) vars[name] = value;
    std::vector<std::string> list;
    for (const auto& [name, value] : vars) list.push_back(name + "=" + value);
    return list;
}

// args[0] as a path: as given when it holds a '/', else the first match in PATH.
std::string ProgramPath(const std::string& name, const std::vector<std::string>& environment) {
    if (name.find('/') != std::string::npos) return name;
    std::string path = "/usr/bin:/bin";
    // The PATH searched is the one the child will get, so a PATH set in options.env also decides
    // which program is started.
    for (const std::string& entry : environment)
        if (entry.rfind("PATH=", 0) == 0) path = entry.substr(5);
    // For "sh" in "/usr/bin:/bin", the first colon is at 8, giving /usr/bin/sh; from = 9 then
    // gives /bin/sh, and from = 14 exceeds the length 13 and ends the loop.
    for (size_t from = 0; from <= path.size();) {
        size_t to = path.find(':', from);
        if (to == std::string::npos) to = path.size();
        const std::string candidate = path.substr(from, to - from) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        from = to + 1;
    }
    return name;
}

std::string ReadAll(std::FILE* file) {
    std::string text;
    // The child wrote through the same open file, which shares its offset with this one, so
    // reading has to go back to the start.
    std::rewind(file);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    return text;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& args, const RunOptions& options) {
    ProgramResult result;
    if (args.empty()) return result;
    // everything the child needs is prepared here: after fork it only redirects and execs
    const std::vector<std::string> environment = Environment(options);
    const std::string program = ProgramPath(args[0], environment);
    // These arrays only point into args and environment, so both must stay unchanged until execve.
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string cwd = options.cwd.string();
    std::FILE* out = std::tmpfile();
    // When merging, both descriptors share one file and one offset, so the two streams follow each
    // other instead of overwriting.
    std::FILE* err = options.mergeErrors ? out : std::tmpfile();
    if (out == nullptr || err == nullptr) return result;
    std::fflush(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int input = ::open("/dev/null", O_RDONLY);
        if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(::fileno(out), 1) < 0 ||
            ::dup2(::fileno(err), 2) < 0)
            ::_exit(127);
        // This happens before execve, so a relative program path containing '/' is resolved
        // against cwd.
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(127);
        ::alarm(options.timeoutSeconds);  // survives exec: SIGALRM ends a program that hangs
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid > 0) {
        const auto start = std::chrono::steady_clock::now();
        struct rusage usage {};
        // A signal handled by the test can interrupt the wait; without the retry the child's
        // status would be lost.
        while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        result.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.peakKilobytes = usage.ru_maxrss;
        // A child that fails at its redirections, chdir or execve leaves with 127, which arrives
        // here as a normal exit code.
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    }
    result.out = ReadAll(out);
    if (err != out) result.err = ReadAll(err);
    std::fclose(out);
    if (err != out) std::fclose(err);
    return result;
}
