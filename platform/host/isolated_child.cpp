// isolated_child.cpp -- fork, limits, a pipe back, and the end of the child told apart.
#include "platform/host/isolated_child.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <thread>

#include "platform/host/host_io.h"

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

int ChildFd = -1;            // the child's end of the pipe
int ChildLanes = 0;          // and of its lanes
int ChildLaneFds[MaxChildLanes] = {-1, -1, -1, -1};
uintptr_t StackLimitAt = 0;  // lowest address the child's main stack may reach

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

// A fault within a megabyte of the stack's lowest address is its overflow.
void OnChildFault(int signal, siginfo_t* info, void*) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
    constexpr uintptr_t Near = uintptr_t{1} << 20;
    if (StackLimitAt != 0 && at + Near >= StackLimitAt && at <= StackLimitAt + Near)
        _exit(ExitStackOverflow);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void WatchStack(uint64_t stackBytes) {
    pthread_attr_t attr;
    void* low = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
    pthread_attr_getstack(&attr, &low, &size);
    pthread_attr_destroy(&attr);
    const uintptr_t top = reinterpret_cast<uintptr_t>(low) + size;
    struct rlimit stack {};
    getrlimit(RLIMIT_STACK, &stack);
    const uint64_t limit = stack.rlim_cur == RLIM_INFINITY ? stackBytes : stack.rlim_cur;
    if (limit == 0 || limit >= top) return;
    StackLimitAt = top - static_cast<uintptr_t>(limit);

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

// Slice `lane` of an array of `size` bytes spread over `lanes`: whole pages, the last one shorter.
void LaneSlice(size_t size, int lanes, int lane, size_t& begin, size_t& end) {
    const size_t chunk = (size / static_cast<size_t>(lanes) + 4095) & ~size_t{4095};
    begin = std::min(size, chunk * static_cast<size_t>(lane));
    end = std::min(size, begin + chunk);
}

void CloseAll(ChildProcess& child) {
    if (child.fd >= 0) close(child.fd);
    child.fd = -1;
    for (int& fd : child.laneFds) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    child.lanes = 0;
}

bool WriteAll(int fd, const char* at, size_t size) {
    while (size > 0) {
        // large runs handed to the pipe by reference: the parent copies them once
        iovec piece{const_cast<char*>(at), size};
        const ssize_t n = size >= 65536 ? vmsplice(fd, &piece, 1, 0) : write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

enum class ReadEnd { Done, Failed, TimedOut, Break };

// Exactly `size` bytes from `fd` of the child. Off the main thread the window
// is left alone, and a break only kills the child.
ReadEnd ReadAll(const ChildProcess& child, int fd, char* at, size_t size, bool mainThread) {
    while (size > 0) {
        if (BreakRequested()) {
            ::kill(child.pid, SIGKILL);  // not waited for: its memory may take long to go
            return ReadEnd::Break;
        }
        int wait = 50;  // break and window are looked at this often
        if (child.deadline != 0) {
            const uint64_t now = NowMs();
            if (now >= child.deadline) return ReadEnd::TimedOut;
            if (child.deadline - now < 50u) wait = static_cast<int>(child.deadline - now);
        }
        pollfd ready{fd, POLLIN, 0};
        const int count = poll(&ready, 1, wait);
        if (count < 0 && errno != EINTR) return ReadEnd::Failed;
        if (count <= 0) {
            if (mainThread) PresentIfDue();
            continue;
        }
        const ssize_t n = read(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return ReadEnd::Failed;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return ReadEnd::Done;
}

bool Finish(ChildProcess& child, ReadEnd end) {
    if (end == ReadEnd::Break) CheckBreak();
    if (end == ReadEnd::TimedOut) child.timedOut = true;
    return end == ReadEnd::Done;
}

}  // namespace

bool StartChild(const ChildLimits& limits, int (*work)(void* context), void* context,
                ChildProcess& child) {
    child = ChildProcess{};
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    fcntl(ends[0], F_SETPIPE_SZ, 1 << 20);  // fewer rounds for a large result
    int laneEnds[MaxChildLanes][2];
    const int lanes = static_cast<int>(
        std::clamp(std::thread::hardware_concurrency(), 1u, static_cast<unsigned>(MaxChildLanes)));
    while (child.lanes < lanes && pipe2(laneEnds[child.lanes], O_CLOEXEC) == 0) {
        fcntl(laneEnds[child.lanes][0], F_SETPIPE_SZ, 1 << 20);
        child.laneFds[child.lanes] = laneEnds[child.lanes][0];
        ++child.lanes;
    }
    std::fflush(nullptr);  // nothing buffered twice
    const pid_t pid = fork();
    if (pid < 0) {
        close(ends[1]);
        for (int lane = 0; lane < child.lanes; ++lane) close(laneEnds[lane][1]);
        child.fd = ends[0];
        CloseAll(child);
        return false;
    }
    if (pid == 0) {
        close(ends[0]);
        ChildFd = ends[1];
        for (int lane = 0; lane < child.lanes; ++lane) {
            close(laneEnds[lane][0]);
            ChildLaneFds[lane] = laneEnds[lane][1];
        }
        ChildLanes = child.lanes;
        RunChild(limits, work, context);
    }
    close(ends[1]);
    for (int lane = 0; lane < child.lanes; ++lane) close(laneEnds[lane][1]);
    child.pid = pid;
    child.fd = ends[0];
    if (limits.wallMilliseconds != 0) child.deadline = NowMs() + limits.wallMilliseconds;
    return true;
}

bool ChildWrite(const void* data, size_t size) {
    return WriteAll(ChildFd, static_cast<const char*>(data), size);
}

bool ReadFromChild(ChildProcess& child, void* data, size_t size) {
    return Finish(child, ReadAll(child, child.fd, static_cast<char*>(data), size, true));
}

bool ChildWriteSpread(const void* data, size_t size) {
    if (ChildLanes == 0) return ChildWrite(data, size);
    const char* bytes = static_cast<const char*>(data);
    bool written[MaxChildLanes] = {};
    auto writeLane = [&](int lane) {
        size_t begin = 0, end = 0;
        LaneSlice(size, ChildLanes, lane, begin, end);
        written[lane] = WriteAll(ChildLaneFds[lane], bytes + begin, end - begin);
    };
    std::thread threads[MaxChildLanes];
    for (int lane = 1; lane < ChildLanes; ++lane) {
        try {
            threads[lane] = std::thread(writeLane, lane);
        } catch (const std::exception&) {  // no thread to be had: written here after lane 0
        }
    }
    writeLane(0);
    for (int lane = 1; lane < ChildLanes; ++lane) {
        if (threads[lane].joinable())
            threads[lane].join();
        else
            writeLane(lane);
    }
    return std::all_of(written, written + ChildLanes, [](bool ok) { return ok; });
}

bool ReadSpreadFromChild(ChildProcess& child, void* data, size_t size) {
    if (child.lanes == 0) return ReadFromChild(child, data, size);
    char* bytes = static_cast<char*>(data);
    ReadEnd ends[MaxChildLanes] = {};
    auto readLane = [&](int lane, bool mainThread) {
        size_t begin = 0, end = 0;
        LaneSlice(size, child.lanes, lane, begin, end);
        ends[lane] = ReadAll(child, child.laneFds[lane], bytes + begin, end - begin, mainThread);
    };
    std::thread threads[MaxChildLanes];
    for (int lane = 1; lane < child.lanes; ++lane) {
        try {
            threads[lane] = std::thread(readLane, lane, false);
        } catch (const std::exception&) {  // no thread to be had: read here after lane 0
        }
    }
    readLane(0, true);
    for (int lane = 1; lane < child.lanes; ++lane) {
        if (threads[lane].joinable())
            threads[lane].join();
        else
            readLane(lane, true);
    }
    // the first lane that did not finish says why
    for (int lane = 0; lane < child.lanes; ++lane)
        if (ends[lane] != ReadEnd::Done) return Finish(child, ends[lane]);
    return true;
}

ChildEnd EndChild(ChildProcess& child, int& code, bool kill) {
    code = 0;
    if (child.pid <= 0) return ChildEnd::NoProcess;
    CloseAll(child);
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
    CloseAll(child);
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
