// draw_workers.h -- the threads that draw one picture together.
//
// DrawWorkers is how many take part: KUBOLUX_THREADS when it is a number from
// 1 on (read once), else the machine's cores; SetDrawWorkers overrides it (tests,
// benchmarks). RunOnWorkers(n, job, context) calls job(context, i) for i = 0 ..
// n - 1, i = 0 on the calling thread and the others on threads kept for the
// next call (those the system gives no thread for on the calling thread
// after its own), and returns when all have returned. Jobs must not touch the
// emulated machine: only the calling thread does.
#pragma once

int DrawWorkers();
void SetDrawWorkers(int workers);  // 0: back to KUBOLUX_THREADS or the cores

inline constexpr int MaxDrawWorkers = 64;

void RunOnWorkers(int n, void (*job)(void* context, int worker), void* context);

// RunOnWorkers with a callable taking the worker's number.
template <class F>
void RunOnWorkers(int n, F& f) {
    RunOnWorkers(
        n, [](void* c, int worker) { (*static_cast<F*>(c))(worker); }, &f);
}
