#include "platform/process_pool.h"

#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::ProcessPool;

// cat as the worker: each request's frame comes back as its answer.
std::vector<std::string> echo() { return {"/bin/sh", "-c", "exec cat"}; }

TEST(ProcessPool, AnswersFromItsWorkersSideBySide) {
    ProcessPool pool(echo(), 3, 10);
    std::vector<std::thread> callers;
    std::vector<ProcessPool::Reply> replies(12);
    for (std::size_t i = 0; i < replies.size(); ++i)
        callers.emplace_back(
            [&, i] { replies[i] = pool.call("pyyntö " + std::to_string(i), 10s); });
    for (std::thread& t : callers) t.join();
    for (std::size_t i = 0; i < replies.size(); ++i) {
        EXPECT_EQ(replies[i].end, ProcessPool::End::Answered) << replies[i].failure;
        EXPECT_EQ(replies[i].bytes, "pyyntö " + std::to_string(i));
    }
}

TEST(ProcessPool, AWorkerThatOverrunsOrEndsIsReplacedAndTakesOnlyItsRequest) {
    // A worker that never answers is stopped at the limit and a new one started for the next.
    ProcessPool hanging({"/bin/sh", "-c", "exec sleep 30"}, 1, 10);
    const auto start = std::chrono::steady_clock::now();
    const ProcessPool::Reply lost = hanging.call("x", 200ms);
    EXPECT_EQ(lost.end, ProcessPool::End::Lost);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(hanging.call("y", 100ms).end, ProcessPool::End::Lost);  // started again, lost again

    ProcessPool ending({"/bin/sh", "-c", "exit 3"}, 1, 10);
    const ProcessPool::Reply ended = ending.call("x", 5s);
    EXPECT_EQ(ended.end, ProcessPool::End::Lost);
    EXPECT_FALSE(ended.failure.empty());

    ProcessPool missing({"/nonexistent/karel-worker"}, 1, 10);
    EXPECT_EQ(missing.call("x", 5s).end, ProcessPool::End::Unstarted);
}

TEST(ProcessPool, RefusesAtOnceWhenTooManyWait) {
    ProcessPool pool({"/bin/sh", "-c", "exec sleep 30"}, 1, 1);
    std::thread first([&] { pool.call("a", 1500ms); });
    std::this_thread::sleep_for(200ms);
    std::thread second([&] { pool.call("b", 100ms); });  // waits for the one worker
    std::this_thread::sleep_for(200ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pool.call("c", 100ms).end, ProcessPool::End::Busy);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    first.join();
    second.join();
}

}  // namespace
