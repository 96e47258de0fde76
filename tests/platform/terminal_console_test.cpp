#include "platform/terminal_console.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "platform/console.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the console in the child saw: the key that ended its loop, how many looks it took and
// the processor time they took (which a loaded machine does not stretch as it does the clock's).
struct Report {
    int key = -1;
    long looks = 0;
    double processorSeconds = 0;
};

double threadProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int reportFd = -1;

// A fast run at speed 9 as the console sees it: a cell changed and a look for a key, over and
// over, until a key comes (or ten seconds have passed).
int lookUntilKey() {
    Report report;
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(10);
    const double processorStart = threadProcessorSeconds();
    for (;;) {
        platform::videoMemory()[static_cast<std::size_t>(report.looks % 2000)].character =
            static_cast<std::uint8_t>('A' + report.looks % 26);
        ++report.looks;
        if (platform::keyWaiting()) {
            report.key = platform::readKeyPress().code;
            break;
        }
        if (report.looks % 1'000'000 == 0 && Clock::now() > giveUp) break;
    }
    report.processorSeconds = threadProcessorSeconds() - processorStart;
    return write(reportFd, &report, sizeof report) == sizeof report ? 0 : 1;
}

struct LookingLoop final : platform::Application {
    int run() override { return lookUntilKey(); }
};

// The terminal console on a pseudo-terminal in a child process, as Karel is run over SSH.
class TerminalInPty : public ::testing::Test {
  protected:
    void SetUp() override {
        winsize size{25, 80, 0, 0};
        int report[2];
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
        ASSERT_EQ(pipe(report), 0);
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(master);
            close(report[0]);
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
            close(slave);
            setenv("TERM", "xterm-256color", 1);
            reportFd = report[1];
            LookingLoop loop;
            _exit(platform::runInTerminal(loop));
        }
        close(slave);
        slave = -1;
        close(report[1]);
        reportRead = report[0];
    }
    void TearDown() override {
        if (master >= 0) close(master);
        if (reportRead >= 0) close(reportRead);
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    // The number of separate writes that reach the terminal within the time.
    int writesWithin(std::chrono::milliseconds time) {
        int writes = 0;
        char buffer[65536];
        const Clock::time_point end = Clock::now() + time;
        for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
            pollfd ready{master, POLLIN, 0};
            int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count());
            if (poll(&ready, 1, left) <= 0) continue;
            if (read(master, buffer, sizeof buffer) <= 0) break;
            ++writes;
            // A frame can arrive in pieces: what comes within a millisecond is one write.
            while (poll(&ready, 1, 1) > 0 && read(master, buffer, sizeof buffer) > 0) {
            }
        }
        return writes;
    }
    // Drains the terminal's output until the report arrives; false if it does not in time.
    bool reportWithin(std::chrono::milliseconds time, Report& report) {
        char buffer[65536];
        const Clock::time_point end = Clock::now() + time;
        while (Clock::now() < end) {
            pollfd ready[2] = {{master, POLLIN, 0}, {reportRead, POLLIN, 0}};
            if (poll(ready, 2, 10) <= 0) continue;
            if (ready[1].revents != 0)
                return read(reportRead, &report, sizeof report) == sizeof report;
            if (ready[0].revents != 0 && read(master, buffer, sizeof buffer) <= 0) return false;
        }
        return false;
    }

    int master = -1;
    int slave = -1;
    int reportRead = -1;
    pid_t child = -1;
};

// A run looks for keys far more often than it may read the clock: the frames must still go out
// every 16 ms (and no more often) and a typed key must still end the loop at once.
TEST_F(TerminalInPty, ALoopThatOnlyLooksForKeysGetsItsFramesAndItsKey) {
    // Start-up draws the first screen; the loop's own frames follow about 60 a second.
    writesWithin(std::chrono::milliseconds(300));
    const int frames = writesWithin(std::chrono::milliseconds(1000));
    EXPECT_GE(frames, 10);
    // and no more: a frame at every read of the terminal would be a thousand a second.
    EXPECT_LE(frames, 70);

    ASSERT_EQ(write(master, "x", 1), 1);
    const Clock::time_point typed = Clock::now();
    Report report;
    ASSERT_TRUE(reportWithin(std::chrono::milliseconds(5000), report));
    EXPECT_LT(Clock::now() - typed, std::chrono::milliseconds(500));
    EXPECT_EQ(report.key, 'x');
    EXPECT_GT(report.looks, 1000);
}

// A run at full speed looks for a key every few hundred instructions, so what a look that finds
// none costs beyond the frames weighs on every run in a terminal: the terminal itself is asked
// (a system call) only about once a millisecond. Measured: 5 ns a look optimised, 40 with the
// address sanitizer, 70 with the thread sanitizer; 700 when every look asked the terminal.
TEST_F(TerminalInPty, ALookThatFindsNoKeyCostsNoSystemCall) {
    writesWithin(std::chrono::milliseconds(1000));
    ASSERT_EQ(write(master, "x", 1), 1);
    Report report;
    ASSERT_TRUE(reportWithin(std::chrono::milliseconds(5000), report));
    ASSERT_GT(report.processorSeconds, 0);
    const double nanosecondsPerLook =
        report.processorSeconds * 1e9 / static_cast<double>(report.looks);
    EXPECT_LT(nanosecondsPerLook, 300)
        << report.looks << " looks in " << report.processorSeconds << " s of processor time";
}

}  // namespace
