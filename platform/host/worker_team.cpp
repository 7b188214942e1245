// worker_team.cpp -- a generation count wakes the helpers; jobs are taken by a shared counter.
#include "platform/host/worker_team.h"

WorkerTeam::WorkerTeam(int helpers) {
    for (int slot = 1; slot <= helpers; ++slot) threads_.emplace_back([this, slot] { Work(slot); });
}

WorkerTeam::~WorkerTeam() {
    {
        // stop_ changes under the mutex, so a helper between testing its wait condition and
        // falling asleep can't miss the wake-up.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void WorkerTeam::Share(int slot) {
    // fetch_add gives each index to one thread; with count_ 2 the callers get 0, 1, then 2 and up,
    // which end their loops.
    for (int i; (i = next_.fetch_add(1)) < count_;) {
        call_(context_, i, slot);
        done_.fetch_add(1);
    }
}

void WorkerTeam::Start(int count, void* context, Call call) {
    if (count <= 0) return;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // A helper that wakes after the previous Start returned still reads count_ and next_ in
        // Share; resetting them then could hand it a job from half-set fields.
        finished_.wait(lock, [&] { return busy_ == 0; });  // a helper late for the last Run
        count_ = count;
        context_ = context;
        call_ = call;
        next_ = 0;
        done_ = 0;
        ++generation_;
    }
    wake_.notify_all();
    Share(0);
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return done_.load() == count_ && busy_ == 0; });
}

void WorkerTeam::Work(int slot) {
    unsigned seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        ++busy_;
        lock.unlock();
        Share(slot);
        lock.lock();
        if (--busy_ == 0) finished_.notify_one();
    }
}
