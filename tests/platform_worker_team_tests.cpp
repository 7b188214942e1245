// Threads kept for numbered jobs: each job once, on a slot of the team, run after run.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/host/worker_team.h"

TEST(WorkerTeam, EveryJobOnceOnTheTeamsSlots) {
    WorkerTeam team(3);
    ASSERT_EQ(team.Size(), 4);
    for (int count : {0, 1, 7, 200, 3}) {  // run after run, more jobs than threads and fewer
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        std::vector<std::atomic<int>> bySlot(4);
        auto job = [&](int i, int slot) {
            ASSERT_GE(slot, 0);
            ASSERT_LT(slot, 4);
            runs[static_cast<size_t>(i)].fetch_add(1);
            bySlot[static_cast<size_t>(slot)].fetch_add(1);
        };
        team.Run(count, job);
        int total = 0;
        for (int i = 0; i < count; ++i) EXPECT_EQ(runs[static_cast<size_t>(i)].load(), 1) << i;
        for (auto& n : bySlot) total += n.load();
        EXPECT_EQ(total, count);
    }
}

TEST(WorkerTeam, JobsRunSideBySideAndRunWaitsForAll) {
    WorkerTeam team(3);
    std::atomic<int> inside{0}, most{0}, done{0};
    auto job = [&](int, int) {
        const int now = inside.fetch_add(1) + 1;
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        inside.fetch_sub(1);
        done.fetch_add(1);
    };
    team.Run(8, job);
    EXPECT_EQ(done.load(), 8);  // all finished when Run returns
    EXPECT_GE(most.load(), 2);  // not one after another on the caller alone
}

TEST(WorkerTeam, WithoutHelpersTheCallerRunsAll) {
    WorkerTeam team(0);
    std::set<int> slots;
    std::vector<int> order;
    auto job = [&](int i, int slot) {
        slots.insert(slot);
        order.push_back(i);
    };
    team.Run(5, job);
    EXPECT_EQ(slots, std::set<int>{0});
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}
