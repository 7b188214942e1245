// worker_team.h -- threads kept for the life of a team that share out numbered jobs.
//
// The terminal's block characters (terminal_cells.cpp) convert their cell
// rows on them: starting threads for each picture would cost more than a row.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class WorkerTeam {
public:
    // `helpers` threads besides the caller of Run.
    explicit WorkerTeam(int helpers);
    ~WorkerTeam();
    WorkerTeam(const WorkerTeam&) = delete;
    WorkerTeam& operator=(const WorkerTeam&) = delete;

    // Threads taking part in Run, the caller among them: slots 0 .. Size() - 1.
    int Size() const { return static_cast<int>(threads_.size()) + 1; }

    // Calls job(i, slot) for i in [0, count), spread over the team; returns when all are done.
    template <class Job>
    void Run(int count, Job& job) {
        Start(count, &job,
              [](void* context, int i, int slot) { (*static_cast<Job*>(context))(i, slot); });
    }

private:
    using Call = void (*)(void* context, int i, int slot);
    void Start(int count, void* context, Call call);
    void Work(int slot);
    void Share(int slot);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    unsigned generation_ = 0;  // one more for each Run
    bool stop_ = false;
    int count_ = 0;
    void* context_ = nullptr;
    Call call_ = nullptr;
    std::atomic<int> next_{0}, done_{0};
    int busy_ = 0;  // helpers inside Share
};
