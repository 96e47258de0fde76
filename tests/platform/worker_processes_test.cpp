/*
 * Runs small tasks in child processes and checks what returns to the caller: order, completeness,
 * isolation and the report of a crash. The tests go through runAll, which stores outcomes in the
 * order they are delivered, so comparing an entry's index with its position proves the order.
 */
#include "platform/worker_processes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

struct Collected {
    std::size_t index;
    platform::TaskOutcome outcome;
};

std::vector<Collected> runAll(std::size_t count, std::size_t workers,
                              const std::function<std::string(std::size_t)>& task) {
    std::vector<Collected> got;
    // The callback fills a local vector by reference, so it has to run in the calling process and
    // be finished before runInWorkers returns.
    platform::runInWorkers(count, workers, task,
                           [&](std::size_t i, const platform::TaskOutcome& o) {
                               got.push_back({i, o});
                           });
    return got;
}

// Early tasks take longest, so later ones finish first; the results still come in order, and
// a result larger than a pipe holds arrives whole.
TEST(WorkerProcesses, ResultsComeInOrderWhateverFinishesFirst) {
    // Task 0 sleeps 40 ms and task 19 only 2 ms.
    auto task = [](std::size_t i) {
        ::usleep(static_cast<useconds_t>((20 - i) * 2000));
        return std::string(i == 3 ? 300'000 : 10, static_cast<char>('a' + i));
    };
    // One worker, fewer workers than tasks, and more workers than the 20 tasks.
    for (std::size_t workers : {1u, 4u, 32u}) {
        auto got = runAll(20, workers, task);
        ASSERT_EQ(got.size(), 20u) << workers;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].index, i);
            EXPECT_TRUE(got[i].outcome.completed);
            EXPECT_EQ(got[i].outcome.result,
                      std::string(i == 3 ? 300'000 : 10, static_cast<char>('a' + i)));
        }
    }
}

// Each worker starts from the caller's state: what the caller set before is seen, what one
// task changes is not seen by the caller.
TEST(WorkerProcesses, WorkersStartFromTheCallersState) {
    static int shared = 0;
    shared = 7;
    auto got = runAll(6, 3, [](std::size_t i) {
        shared += static_cast<int>(i);
        return std::to_string(shared);
    });
    EXPECT_EQ(shared, 7);
    // Only the lower bound is certain: a worker that ran tasks 1 and 4 would give 8 and then 12,
    // so a sum depends on how tasks are shared out.
    for (const Collected& c : got) EXPECT_GE(std::stoi(c.outcome.result), 7);
}

TEST(WorkerProcesses, ACrashLosesOnlyItsOwnTask) {
    auto got = runAll(8, 3, [](std::size_t i) {
        // Two ways to die: by a signal, and by an exit that returns no result. The other six tasks
        // must still complete.
        if (i == 2) std::abort();
        if (i == 5) ::_exit(3);
        return std::to_string(i);
    });
    ASSERT_EQ(got.size(), 8u);
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].index, i);
        if (i == 2 || i == 5) continue;
        EXPECT_TRUE(got[i].outcome.completed) << i;
        EXPECT_EQ(got[i].outcome.result, std::to_string(i));
    }
    EXPECT_FALSE(got[2].outcome.completed);
    // Matches only at the start, so more text may follow the signal number.
    EXPECT_EQ(got[2].outcome.failure.rfind("signal 6", 0), 0u) << got[2].outcome.failure;
    EXPECT_FALSE(got[5].outcome.completed);
    EXPECT_EQ(got[5].outcome.failure, "exit status 3");
}

TEST(WorkerProcesses, NoTasksAndOneProcessorAtLeast) {
    EXPECT_TRUE(runAll(0, 4, [](std::size_t) { return std::string(); }).empty());
    EXPECT_GE(platform::availableProcessors(), 1u);
}

}  // namespace
