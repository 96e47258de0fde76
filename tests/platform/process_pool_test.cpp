#include "platform/process_pool.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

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

    // One that ends as it reads the request takes the request with it.
    ProcessPool ending({"/bin/sh", "-c", "exec head -c 1 >/dev/null"}, 1, 10);
    const ProcessPool::Reply ended = ending.call("x", 5s);
    EXPECT_EQ(ended.end, ProcessPool::End::Lost);
    EXPECT_FALSE(ended.failure.empty());

    ProcessPool missing({"/nonexistent/karel-worker"}, 1, 10);
    EXPECT_EQ(missing.call("x", 5s).end, ProcessPool::End::Unstarted);
}

// The pid the worker wrote, once it is there.
pid_t pidIn(const std::string& file) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(file);
        pid_t pid = 0;
        if (in >> pid && pid > 0) return pid;
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

bool isGone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || line.substr(close + 2, 1) == "Z";
}

TEST(ProcessPool, AWorkerKilledWhileIdleIsReplacedAndTheRequestAnswered) {
    testing_support::TempDir folder;
    const std::string pidFile = folder.path() + "/pid";
    ProcessPool pool({"/bin/sh", "-c", "echo $$ > '" + pidFile + "'; exec cat"}, 1, 10);
    const pid_t first = pidIn(pidFile);
    ASSERT_GT(first, 0);
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    while (!isGone(first)) std::this_thread::sleep_for(5ms);
    const ProcessPool::Reply reply = pool.call("tehtävä", 5s);
    EXPECT_EQ(reply.end, ProcessPool::End::Answered) << reply.failure;
    EXPECT_EQ(reply.bytes, "tehtävä");
}

// A worker that ends with its server (setpriv's --pdeathsig, as the graders do) ends with the
// thread that started it: one started again for a caller must outlive that caller's thread.
TEST(ProcessPool, AWorkerStartedAgainOutlivesTheCallerThatNeededIt) {
    testing_support::TempDir folder;
    const std::string pidFile = folder.path() + "/pid";
    ProcessPool pool(
        {"/bin/sh", "-c", "echo $$ > '" + pidFile + "'; exec setpriv --pdeathsig KILL cat"}, 1, 10);
    const pid_t first = pidIn(pidFile);
    ASSERT_GT(first, 0);
    std::remove(pidFile.c_str());
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    while (!isGone(first)) std::this_thread::sleep_for(5ms);
    std::thread([&] { EXPECT_EQ(pool.call("a", 5s).end, ProcessPool::End::Answered); }).join();
    const pid_t second = pidIn(pidFile);
    ASSERT_GT(second, 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(isGone(second)) << "the worker ended with the caller's thread";
    EXPECT_EQ(pool.call("b", 5s).bytes, "b");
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
