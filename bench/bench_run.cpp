// Instructions per second of a long run at speed 9: Karel walks to and fro in the empty world.
// Headless with the highlight off and on, then the real terminal backend drawing into a
// pseudo-terminal (as over SSH, with nobody typing), with the highlight off and on, and the
// bytes it writes to the terminal per second.
//   bench_run --headless [ROUNDS]: the headless figure alone, the best of three; with ROUNDS,
//   one run of that many rounds and its processor time, to be set beside another face's run of
//   the same walk (bench/tmux_pair.sh).
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_walk.h"
#include "compiler/instruction_code.h"
#include "compiler/parser.h"
#include "platform/cp437.h"
#include "platform/headless_console.h"
#include "platform/terminal_console.h"
#include "runtime/interpreter.h"
#include "runtime/run_control.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "ui/screen.h"
#include "world/world_display.h"

namespace {

using bench::Repeats;

struct Figures {
    double seconds = 0;
    long long instructions = 0;
    double processorSeconds = 0;
};

compiler::Program walkProgram;
std::unique_ptr<bench::Walk> walkShown;
bool walkHighlight = false;
int walkRounds = 0;  // the walk's usual rounds

double processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The system as start-up leaves it, with the walk compiled.
bool prepare(bool highlight) {
    if (!bench::prepareWalk(highlight, walkShown, walkProgram, walkRounds)) return false;
    walkHighlight = highlight;
    return true;
}

Figures timedRun() {
    const double processorStart = processorSeconds();
    auto start = std::chrono::steady_clock::now();
    runtime::OnScreen screen(walkShown->screen, walkShown->pane, walkShown->worldPane);
    runtime::Run run(walkProgram, walkShown->worlds.working, screen);
    screen.watch(run);
    run.settings.highlight = walkHighlight;
    run.settings.stepDelay = 0;  // speed 9
    runtime::RunResult result = run.fromMain();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {took.count(), result.instructions, processorSeconds() - processorStart};
}

Figures headlessRun(bool highlight) {
    platform::HeadlessConsole console;
    console.pollLimit = ~std::uint64_t{0};
    platform::installBackend(&console);
    Figures f;
    if (prepare(highlight)) f = timedRun();
    platform::installBackend(nullptr);
    return f;
}

// The run inside the terminal backend, in a child whose controlling terminal is the pty's
// slave; the child reports its figures through a pipe.
int reportFd = -1;
bool terminalHighlight = false;

int runInsideTerminal() {
    Figures f;
    if (prepare(terminalHighlight)) f = timedRun();
    ssize_t written = write(reportFd, &f, sizeof f);
    return written == sizeof f ? 0 : 1;
}

struct TerminalFigures {
    Figures run;
    long long bytes = 0;
};

TerminalFigures terminalRun(bool highlight) {
    TerminalFigures out;
    int master = -1, slave = -1;
    winsize size{25, 80, 0, 0};
    int report[2];
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0 || pipe(report) != 0) return out;
    pid_t child = fork();
    if (child == 0) {
        close(master);
        close(report[0]);
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
        close(slave);
        setenv("TERM", "xterm-256color", 1);
        reportFd = report[1];
        terminalHighlight = highlight;
        struct InsideTerminal final : platform::Application {
            int run() override { return runInsideTerminal(); }
        } inside;
        _exit(platform::runInTerminal(inside));
    }
    close(slave);
    close(report[1]);
    char buffer[65536];
    for (;;) {
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the child has closed the slave
        out.bytes += n;
    }
    if (read(report[0], &out.run, sizeof out.run) != sizeof out.run) out.run = {};
    close(report[0]);
    close(master);
    waitpid(child, nullptr, 0);
    return out;
}

double perSecond(long long count, double seconds) {
    return seconds > 0 ? static_cast<double>(count) / seconds : 0.0;
}

void print(const char* what, const Figures& f) {
    std::printf("%-34s %10lld instructions in %7.3f s: %12.0f instructions/s\n", what,
                f.instructions, f.seconds, perSecond(f.instructions, f.seconds));
}

double secondsOf(const Figures& f) { return f.seconds; }
double secondsOf(const TerminalFigures& t) { return t.run.seconds; }

template <typename Result>
Result bestOf(Result (*run)(bool), bool highlight) {
    Result best = run(highlight);
    for (int i = 1; i < Repeats; ++i) {
        Result next = run(highlight);
        if (secondsOf(next) > 0 && secondsOf(next) < secondsOf(best)) best = next;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const bool headlessOnly = argc > 1 && std::string(argv[1]) == "--headless";
    if (headlessOnly && argc > 2) {
        walkRounds = std::atoi(argv[2]);
        if (walkRounds <= 0) {
            std::fprintf(stderr, "bench_run: --headless ROUNDS: a positive number of rounds\n");
            return 2;
        }
        Figures once = headlessRun(false);
        print("headless, highlight off", once);
        std::printf("processor time %.6f s\n", once.processorSeconds);
        return once.seconds > 0 ? 0 : 1;
    }
    Figures headlessOff = bestOf(headlessRun, false);
    // --headless: that figure alone, for runs set side by side with karel-check's.
    if (headlessOnly) {
        print("headless, highlight off", headlessOff);
        return 0;
    }
    Figures headlessOn = bestOf(headlessRun, true);
    TerminalFigures terminalOff = bestOf(terminalRun, false);
    TerminalFigures terminalOn = bestOf(terminalRun, true);
    print("headless, highlight off", headlessOff);
    print("headless, highlight on", headlessOn);
    print("terminal (pty), highlight off", terminalOff.run);
    print("terminal (pty), highlight on", terminalOn.run);
    for (const TerminalFigures* t : {&terminalOff, &terminalOn})
        std::printf("terminal bytes, highlight %-4s %10lld bytes: %12.0f bytes/s\n",
                    t == &terminalOff ? "off:" : "on:", t->bytes,
                    perSecond(t->bytes, t->run.seconds));
    if (headlessOff.seconds > 0 && terminalOff.run.seconds > 0)
        std::printf("terminal / headless, highlight off: %.2f\n",
                    perSecond(terminalOff.run.instructions, terminalOff.run.seconds) /
                        perSecond(headlessOff.instructions, headlessOff.seconds));
    return 0;
}
