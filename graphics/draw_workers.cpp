// draw_workers.cpp -- a pool of threads kept between pictures.
#include "graphics/draw_workers.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

int Override = 0;  // SetDrawWorkers; 0: none

int FromEnvironment() {
    static const int workers = [] {
        const char* text = std::getenv("KUBOLUX_THREADS");
        char* end = nullptr;
        const long n = text ? std::strtol(text, &end, 10) : 0;
        if (text && end != text && *end == 0 && n >= 1) return static_cast<int>(n);
        return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }();
    return workers;
}

// The threads and the call they run: a new `round` starts every call; each
// thread runs its part of it once and counts itself off in `running`.
struct Pool {
    std::mutex lock;
    std::condition_variable start, finished;
    std::vector<std::thread> threads;
    unsigned round = 0;
    int parts = 0;    // workers of the round, the caller included
    int running = 0;  // threads of the round not finished
    void (*job)(void*, int) = nullptr;
    void* context = nullptr;
    bool closing = false;

    ~Pool() {
        {
            std::lock_guard<std::mutex> hold(lock);
            closing = true;
        }
        start.notify_all();
        for (std::thread& t : threads) t.join();
    }
};
Pool Workers;

void Serve(int worker) {
    unsigned seen = 0;
    std::unique_lock<std::mutex> hold(Workers.lock);
    for (;;) {
        Workers.start.wait(hold, [&] { return Workers.closing || Workers.round != seen; });
        if (Workers.closing) return;
        seen = Workers.round;
        if (worker >= Workers.parts) continue;  // not needed this round
        auto* job = Workers.job;
        void* context = Workers.context;
        hold.unlock();
        job(context, worker);
        hold.lock();
        if (--Workers.running == 0) Workers.finished.notify_one();
    }
}

// Starts the pool's thread for `worker` (1, 2, ...) with the lock held;
// false when the system has no thread (or memory) to give.
bool StartThread(int worker) {
    try {
        Workers.threads.emplace_back(Serve, worker);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int DrawWorkers() {
    return std::clamp(Override > 0 ? Override : FromEnvironment(), 1, MaxDrawWorkers);
}

void SetDrawWorkers(int workers) {
    Override = std::max(workers, 0);
}

void RunOnWorkers(int n, void (*job)(void*, int), void* context) {
    n = std::clamp(n, 1, MaxDrawWorkers);
    int threaded = 1;  // workers with a thread of their own, the caller included
    if (n > 1) {
        std::unique_lock<std::mutex> hold(Workers.lock);
        while (static_cast<int>(Workers.threads.size()) < n - 1 &&
               StartThread(static_cast<int>(Workers.threads.size()) + 1)) {
        }
        threaded = std::min(n, static_cast<int>(Workers.threads.size()) + 1);
        Workers.job = job;
        Workers.context = context;
        Workers.parts = threaded;
        Workers.running = threaded - 1;
        ++Workers.round;
        hold.unlock();
        Workers.start.notify_all();
    }
    job(context, 0);
    // the workers no thread could be started for run on the caller, after its own part
    for (int worker = threaded; worker < n; ++worker) job(context, worker);
    if (n > 1) {
        std::unique_lock<std::mutex> hold(Workers.lock);
        Workers.finished.wait(hold, [] { return Workers.running == 0; });
    }
}
