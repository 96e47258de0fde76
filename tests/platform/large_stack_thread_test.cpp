// The logic thread's stack under tight limits: the largest stack the limits allow, and a crash
// on an overflowed stack that still restores the terminal.
#include "platform/large_stack_thread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/terminal_signals.h"
#include "support/sanitizers.h"

namespace {

using testing_support::Sanitized;

// The status of a child process that ran body and exited with its result.
int inChild(int (*body)()) {
    pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// Under ulimit -v 900000 the gibibyte is refused; half of it or less is still far more than a
// few megabytes.
TEST(LargeStack, TakesTheLargestStackTheAddressSpaceLimitAllows) {
    if (Sanitized) GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
    int status = inChild([] {
        rlimit limit{900000 * 1024UL, 900000 * 1024UL};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) return 3;
        platform::LargeStackThread thread;
        bool ranOnIt = false;
        if (!thread.start([&ranOnIt] { ranOnIt = !platform::stackRunningOut(); })) return 1;
        std::size_t granted = thread.stackBytes();
        thread.join();
        bool smaller =
            granted < platform::LogicStackBytes && granted >= platform::SmallestLogicStackBytes;
        return ranOnIt && smaller ? 0 : 2;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A limit that leaves 40 MB: the stack must not take so much of it that the heap, which the
// thread uses too, is left with a few megabytes.
TEST(LargeStack, LeavesTheHeapHalfOfATightAddressSpace) {
    if (Sanitized) GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
    int status = inChild([] {
        const std::size_t before = platform::stackRoomUnderLimits();
        if (before != SIZE_MAX) return 3;  // the test runs without a limit of its own
        std::size_t mapped = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            unsigned long pages = 0;
            if (std::fscanf(statm, "%lu", &pages) == 1)
                mapped = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
            std::fclose(statm);
        }
        const rlim_t allowed = mapped + (40UL << 20);
        rlimit limit{allowed, allowed};
        if (mapped == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) return 4;
        platform::LargeStackThread thread;
        bool allocated = false;
        if (!thread.start([&allocated] {
                void* block = std::malloc(15 << 20);
                allocated = block != nullptr;
                std::free(block);
            }))
            return 1;
        std::size_t granted = thread.stackBytes();
        thread.join();
        return allocated && granted <= (20UL << 20) ? 0 : 2;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

volatile bool stopRecursing = false;

int recurseForever(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    if (stopRecursing) return frame[0];
    return recurseForever(depth + 1) + frame[0];
}

int restoreFd = -1;

// Without a stack of its own the fatal handler could not run on the overflowed one, and the
// terminal would stay raw; the restore bytes go to a pipe standing for the terminal.
TEST(LargeStack, OverflowOnTheLogicThreadStillRunsTheRestoreHandler) {
    if (Sanitized) GTEST_SKIP() << "the sanitizer takes stack overflows for itself";
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    restoreFd = pipeFds[1];
    int status = inChild([] {
        termios modes{};
        if (!platform::installTerminalSignals(restoreFd, modes)) return 3;
        platform::setFatalRestoreSequence("RESTORED");
        platform::LargeStackThread thread;
        thread.start([] { recurseForever(0); }, 256 * 1024, 256 * 1024);
        thread.join();
        return 1;
    });
    ::close(pipeFds[1]);
    std::string received;
    char buffer[64];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(received, "RESTORED");
}

}  // namespace
