// in_parts.h -- inside import/: a loop over a run of floats cut into parts for a few threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>

// Vertices are taken as one run of floats, 12 at a time (four vertices, so
// that lane j always holds coordinate j % 3): loops the compiler vectorises.
inline constexpr size_t Lanes = 12;
inline constexpr size_t MaxParts = 4;

// Runs part(n, begin, end) over [0, count) cut into runs n = 0, 1, ... of
// whole multiples of Lanes, up to MaxParts of them: run 0 on the calling
// thread, the others on threads of their own (here when none can be had).
template <typename Part>
void InParts(size_t count, const Part& part) {
    constexpr size_t MinRun = size_t{1} << 18;
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t parts = std::min({MaxParts, cores, count / MinRun + 1});
    const size_t step = (count / parts + Lanes - 1) / Lanes * Lanes;
    std::thread threads[MaxParts];
    for (size_t n = 1; n < parts; ++n) {
        const size_t begin = std::min(count, n * step),
                     end = n + 1 == parts ? count : std::min(count, (n + 1) * step);
        try {
            threads[n] = std::thread([&part, n, begin, end] { part(n, begin, end); });
        } catch (const std::exception&) {
            part(n, begin, end);
        }
    }
    part(0, 0, std::min(count, step));
    for (std::thread& thread : threads)
        if (thread.joinable()) thread.join();
}
