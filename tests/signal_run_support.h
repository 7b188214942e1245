// signal_run_support.h -- starting a real program, waiting until it is ready, and signalling it.
//
// RunAndSignal starts `program` with `args` in `cwd` with exactly the variables
// of `env` (plus PATH and ASAN_OPTIONS), stdin from /dev/null and stdout and
// stderr into `output`. Once `ready()` is true it sends `signal` and waits for
// the end. The result is the exit code, or 128 + the signal number when the
// process was killed, or -1 when it never became ready (then it is killed).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace signal_run {

inline int RunAndSignal(const std::filesystem::path& program, const std::vector<std::string>& args,
                        const std::filesystem::path& cwd, std::map<std::string, std::string> env,
                        const std::filesystem::path& output, const std::function<bool()>& ready,
                        int signal) {
    env["PATH"] = "/usr/bin:/bin";
    if (const char* asan = std::getenv("ASAN_OPTIONS")) env["ASAN_OPTIONS"] = asan;
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<std::string> settings;
    for (const auto& [name, value] : env) settings.push_back(name + "=" + value);
    std::vector<char*> argv, envp;
    for (std::string& w : words) argv.push_back(w.data());
    for (std::string& s : settings) envp.push_back(s.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // the child starts with the signals at their defaults, whatever the test runner set
        for (int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || chdir(cwd.c_str()) != 0) _exit(126);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    bool isReady = false;
    for (int i = 0; i < 3000 && !isReady; ++i) {
        isReady = ready();
        if (!isReady) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, isReady ? signal : SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!isReady) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace signal_run
