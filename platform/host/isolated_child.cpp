// isolated_child.cpp -- fork, limits, a pipe back, and the end of the child told apart.
#include "platform/host/isolated_child.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>
#include <thread>

#include "platform/host/host_io.h"
#include "platform/machine/video.h"

// The address sanitizer's shadow memory needs far more address space than any limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSpaceLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSpaceLimited = false;
#else
constexpr bool AddressSpaceLimited = true;
#endif
#else
constexpr bool AddressSpaceLimited = true;
#endif

// Present when a sanitizer's run-time is linked in.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)());

namespace {

// Exit codes the child's own guards end it with (a work result stays below).
constexpr int ExitNoMemory = 121;
constexpr int ExitStackOverflow = 122;
constexpr int ExitUncaught = 123;

int ChildFd = -1;               // the child's end of the pipe
int ChildReplyFd = -1;          // and of the way back
uintptr_t StackLimitBytes = 0;  // the child's main stack at most

uint64_t NowMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Address space in use now (bytes), from /proc/self/statm.
uint64_t AddressSpaceInUse() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long pages = 0;
    const int read = std::fscanf(statm, "%lu", &pages);
    std::fclose(statm);
    return read == 1 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE))
                     : 0;
}

void Lower(int resource, rlim_t soft, rlim_t hard) {
    struct rlimit now {};
    if (getrlimit(resource, &now) != 0) return;
    if (now.rlim_max != RLIM_INFINITY && hard > now.rlim_max) hard = now.rlim_max;
    if (soft > hard) soft = hard;
    if (now.rlim_cur != RLIM_INFINITY && soft > now.rlim_cur) soft = now.rlim_cur;
    const struct rlimit lowered { soft, hard };
    setrlimit(resource, &lowered);
}

// The end of the main stack's mapping, from /proc/self/maps; 0 when not found.
// Read with async-signal-safe calls only: it runs in the fault handler.
uintptr_t StackTop() {
    const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) return 0;
    char buffer[4096];
    size_t held = 0;
    uintptr_t top = 0;
    for (;;) {
        const ssize_t n = read(maps, buffer + held, sizeof buffer - held);
        if (n <= 0) break;
        held += static_cast<size_t>(n);
        size_t start = 0;
        for (size_t i = 0; i < held; ++i) {
            if (buffer[i] != '\n') continue;
            const std::string_view line(buffer + start, i - start);
            start = i + 1;
            if (line.size() < 7 || line.substr(line.size() - 7) != "[stack]") continue;
            // "low-high perms ...": the number after the '-'
            for (size_t c = line.find('-') + 1; c < line.size(); ++c) {
                const char d = line[c];
                const int digit = d >= '0' && d <= '9'   ? d - '0'
                                  : d >= 'a' && d <= 'f' ? d - 'a' + 10
                                                         : -1;
                if (digit < 0) break;
                top = top * 16 + static_cast<uintptr_t>(digit);
            }
            close(maps);
            return top;
        }
        if (start == 0 && held == sizeof buffer) held = 0;  // a line longer than the buffer
        std::memmove(buffer, buffer + start, held - start);
        held -= start;
    }
    close(maps);
    return 0;
}

// A fault within a megabyte of the stack's lowest address is its overflow
// (the stack's place is looked up only then).
void OnChildFault(int signal, siginfo_t* info, void*) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
    constexpr uintptr_t Near = uintptr_t{1} << 20;
    const uintptr_t top = StackLimitBytes != 0 ? StackTop() : 0;
    if (top > StackLimitBytes) {
        const uintptr_t lowest = top - StackLimitBytes;
        if (at + Near >= lowest && at <= lowest + Near) _exit(ExitStackOverflow);
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void WatchStack(uint64_t stackBytes) {
    struct rlimit stack {};
    getrlimit(RLIMIT_STACK, &stack);
    StackLimitBytes =
        static_cast<uintptr_t>(stack.rlim_cur == RLIM_INFINITY ? stackBytes : stack.rlim_cur);
    if (StackLimitBytes == 0) return;

    static char altStack[64 * 1024];  // the handler's own stack: the main one is used up
    stack_t alt{};
    alt.ss_sp = altStack;
    alt.ss_size = sizeof altStack;
    sigaltstack(&alt, nullptr);
    struct sigaction action {};
    action.sa_sigaction = OnChildFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
    sigaction(SIGBUS, &action, nullptr);
}

[[noreturn]] void RunChild(const ChildLimits& limits, int (*work)(void*), void* context) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // the parent's handlers (its Ctrl-Break, a fuzzer's or sanitizer's crash reports) are not the
    // child's
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGALRM, SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE,
                  SIGTRAP, SIGUSR1, SIGUSR2, SIGXCPU})
        signal(s, SIG_DFL);
    if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(nullptr);
    std::set_new_handler([] { _exit(ExitNoMemory); });
    std::set_terminate([] { _exit(ExitUncaught); });
    if (AddressSpaceLimited && limits.memoryBytes != 0) {
        const rlim_t space = static_cast<rlim_t>(AddressSpaceInUse() + limits.memoryBytes);
        Lower(RLIMIT_AS, space, space);
    }
    if (limits.cpuSeconds != 0) Lower(RLIMIT_CPU, limits.cpuSeconds, limits.cpuSeconds + 1);
    if (limits.stackBytes != 0) Lower(RLIMIT_STACK, limits.stackBytes, limits.stackBytes);
    Lower(RLIMIT_CORE, 0, 0);  // no core file of a crash the parent expects
    WatchStack(limits.stackBytes);
    _exit(work(context));
}

// The emulated card's memory, whole pages of it: left out of a child.
void VideoMemoryPages(void*& start, size_t& length) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(VideoMemory());
    const uintptr_t first = (at + 4095) & ~uintptr_t{4095},
                    end = (at + VideoMemorySize) & ~uintptr_t{4095};
    start = reinterpret_cast<void*>(first);
    length = end - first;
}

}  // namespace

bool StartChild(const ChildLimits& limits, int (*work)(void* context), void* context,
                ChildProcess& child) {
    child = ChildProcess{};
    int ends[2], replies[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, replies) != 0) return false;
    if (pipe2(ends, O_CLOEXEC) != 0) {
        close(replies[0]);
        close(replies[1]);
        return false;
    }
    fcntl(ends[0], F_SETPIPE_SZ, 1 << 20);  // fewer rounds for a large result
    std::fflush(nullptr);                   // nothing buffered twice
    void* video = nullptr;
    size_t videoBytes = 0;
    VideoMemoryPages(video, videoBytes);
    madvise(video, videoBytes, MADV_WIPEONFORK);  // half the fork's time, no copies after it
    const pid_t pid = fork();
    if (pid != 0) madvise(video, videoBytes, MADV_KEEPONFORK);
    if (pid < 0) {
        for (int fd : {ends[0], ends[1], replies[0], replies[1]}) close(fd);
        return false;
    }
    if (pid == 0) {
        close(ends[0]);
        close(replies[1]);
        ChildFd = ends[1];
        ChildReplyFd = replies[0];
        RunChild(limits, work, context);
    }
    close(ends[1]);
    close(replies[0]);
    child.pid = pid;
    child.fd = ends[0];
    child.replyFd = replies[1];
    if (limits.wallMilliseconds != 0) child.deadline = NowMs() + limits.wallMilliseconds;
    return true;
}

bool ChildWrite(const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        // large runs handed to the pipe by reference: the parent copies them once
        iovec piece{const_cast<char*>(at), size};
        const ssize_t n =
            size >= 65536 ? vmsplice(ChildFd, &piece, 1, 0) : write(ChildFd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadFromChild(ChildProcess& child, void* data, size_t size) {
    char* at = static_cast<char*>(data);
    while (size > 0) {
        if (BreakRequested()) {
            ::kill(child.pid, SIGKILL);  // not waited for: its memory may take long to go
            CheckBreak();
        }
        int wait = 50;  // break and window are looked at this often
        if (child.deadline != 0) {
            const uint64_t now = NowMs();
            if (now >= child.deadline) {
                child.timedOut = true;
                return false;
            }
            if (child.deadline - now < 50u) wait = static_cast<int>(child.deadline - now);
        }
        pollfd fd{child.fd, POLLIN, 0};
        const int ready = poll(&fd, 1, wait);
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0) {
            PresentIfDue();
            continue;
        }
        const ssize_t n = read(child.fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ChildAwaitReply(char& reply) {
    for (;;) {
        const ssize_t n = read(ChildReplyFd, &reply, 1);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

bool ReplyToChild(ChildProcess& child, char reply) {
    return send(child.replyFd, &reply, 1, MSG_NOSIGNAL) == 1;
}

namespace {

bool CopyRun(pid_t pid, uint64_t address, char* at, size_t size) {
    while (size > 0) {
        iovec local{at, size}, remote{reinterpret_cast<void*>(address), size};
        const ssize_t n = process_vm_readv(pid, &local, 1, &remote, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        address += static_cast<uint64_t>(n);
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool CopyFromChild(ChildProcess& child, uint64_t address, void* data, size_t size) {
    char* at = static_cast<char*>(data);
    constexpr size_t Split = size_t{8} << 20;  // from here on two threads copy a half each
    if (size < Split) return CopyRun(child.pid, address, at, size);
    const size_t half = (size / 2) & ~size_t{4095};
    bool second = false;
    const pid_t pid = child.pid;
    std::thread other;
    try {
        other = std::thread([&] { second = CopyRun(pid, address + half, at + half, size - half); });
    } catch (const std::exception&) {  // no thread to be had: both halves here
        second = CopyRun(pid, address + half, at + half, size - half);
    }
    const bool first = CopyRun(pid, address, at, half);
    if (other.joinable()) other.join();
    return first && second;
}

namespace {

void CloseEnds(ChildProcess& child) {
    for (int* fd : {&child.fd, &child.replyFd}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

}  // namespace

ChildEnd EndChild(ChildProcess& child, int& code, bool kill) {
    code = 0;
    if (child.pid <= 0) return ChildEnd::NoProcess;
    CloseEnds(child);
    int status = 0;
    bool killed = false;
    for (;;) {
        if (!killed &&
            (kill || child.timedOut || (child.deadline != 0 && NowMs() >= child.deadline))) {
            child.timedOut = child.timedOut || !kill;
            ::kill(child.pid, SIGKILL);
            killed = true;
        }
        const pid_t done = waitpid(child.pid, &status, killed ? 0 : WNOHANG);
        if (done == child.pid) break;
        if (done < 0 && errno != EINTR) return ChildEnd::NoProcess;
        if (done == 0) usleep(2000);
    }
    child.pid = -1;
    if (child.timedOut) return ChildEnd::TimeLimit;
    if (WIFEXITED(status)) {
        code = WEXITSTATUS(status);
        if (code == ExitNoMemory) return ChildEnd::MemoryLimit;
        if (code == ExitStackOverflow) return ChildEnd::StackOverflow;
        if (code != ExitUncaught) return ChildEnd::Exited;
        code = SIGABRT;  // what the exception would have ended it with
        return ChildEnd::Crashed;
    }
    code = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (code == SIGXCPU) return ChildEnd::TimeLimit;
    return ChildEnd::Crashed;
}

void ReleaseChild(ChildProcess& child) {
    CloseEnds(child);
    const pid_t pid = child.pid;
    child.pid = -1;
    if (pid <= 0) return;
    try {
        std::thread([pid] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::exception&) {
        waitpid(pid, nullptr, 0);  // no thread to be had: reaped here
    }
}

uint64_t HostMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    return pages > 0 && page > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page) : 0;
}
