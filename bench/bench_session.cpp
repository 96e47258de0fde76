// The whole program as a user meets it:
// - start-up: in process on the headless console (its pauses take no time, so the flashes the
//   menus prescribe drop out), and the real binary in a pseudo-terminal until the main menu
//   stands on the screen (the first key read follows after the 400 ms of flashes);
// - the real binary loading the largest program text (1000 lines of 80 characters), running it
//   at speed 9 with the highlight on: screen updates per second, terminal bytes per second and
//   the peak memory of the process (VmHWM).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless_console.h"
#include "shell/program.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int StartRuns = 21;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double headlessStartUp() {
    platform::HeadlessConsole console;
    platform::installBackend(&console);
    Clock::time_point start = Clock::now();
    double took = 0;
    console.beforeKeyRead = [&] {
        if (took == 0) took = millisecondsSince(start);
    };
    shell::Karel karel;
    console.startProgram([&karel] { return karel.run(); });
    console.stopProgram();
    platform::installBackend(nullptr);
    return took;
}

// The real binary on the slave side of a pseudo-terminal of 80x25.
class PtySession {
  public:
    explicit PtySession(const std::string& directory) {
        winsize size{25, 80, 0, 0};
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return;
        child = fork();
        if (child == 0) {
            close(master);
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
            close(slave);
            setenv("TERM", "xterm-256color", 1);
            if (chdir(directory.c_str()) != 0) _exit(126);
            execl(KAREL_BINARY, KAREL_BINARY, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(slave);
    }
    ~PtySession() {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (master >= 0) close(master);
    }

    void send(const std::string& keys) {
        if (write(master, keys.data(), keys.size()) < 0) std::perror("write");
    }

    // Reads until the output since the last call holds text; false after timeoutMs.
    bool waitFor(const std::string& text, int timeoutMs = 10000) {
        Clock::time_point start = Clock::now();
        while (recent.find(text) == std::string::npos) {
            if (millisecondsSince(start) > timeoutMs) return false;
            readSome(50);
        }
        recent.clear();
        return true;
    }

    // One read of what the terminal was sent, waiting at most timeoutMs.
    void readSome(int timeoutMs) {
        pollfd watched{master, POLLIN, 0};
        if (poll(&watched, 1, timeoutMs) <= 0) return;
        char buffer[65536];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return;
        ++reads;
        bytes += n;
        recent.append(buffer, static_cast<std::size_t>(n));
        if (recent.size() > (1u << 20)) recent.erase(0, recent.size() - 4096);
    }

    long peakKilobytes() const {
        std::ifstream status("/proc/" + std::to_string(child) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
        return -1;
    }

    long reads = 0;  // the terminal gets one write per screen update
    long long bytes = 0;

  private:
    int master = -1;
    int slave = -1;
    pid_t child = -1;
    std::string recent;
};

double terminalStartUp(const std::string& directory) {
    Clock::time_point start = Clock::now();
    PtySession karel(directory);
    // The last words of the main menu's key line: the menu stands.
    if (!karel.waitFor("^A=apu")) return -1;
    return millisecondsSince(start);
}

// 999 lines of 80 characters (as many as a file loads) that compile: a loop around 995 lines of one
// instruction each, so that the highlight moves to another line, and the pane scrolls, every
// instruction.
std::string largestProgram(int rounds) {
    auto line = [](std::string s) {
        s.resize(80, ' ');
        return s + "\r\n";
    };
    std::string text = line("BEGINNING-OF-PROGRAM");
    text += line("ITERATE " + std::to_string(rounds) + " TIMES BEGIN");
    for (int i = 0; i < 995; ++i)
        text += line(i % 2 == 0 ? "  TURNLEFT;" : "  IF FRONT-IS-CLEAR THEN TURNLEFT;");
    text += line("END;");
    text += line("TURNOFF END-OF-PROGRAM");
    return text;
}

struct RunFigures {
    double seconds = 0;
    long updates = 0;
    long long bytes = 0;
    long peakKilobytes = -1;
};

RunFigures failed(const char* step) {
    std::fprintf(stderr, "the largest run did not get past: %s\n", step);
    return {};
}

RunFigures largestRun(const std::string& directory) {
    RunFigures figures;
    {
        std::ofstream out(directory + "/SUURI.KGB", std::ios::binary);
        out << largestProgram(300);
    }
    PtySession karel(directory);
    if (!karel.waitFor("^A=apu")) return failed("main menu");
    karel.send("\x1bOQ");  // F2: the text menu
    if (!karel.waitFor("^P=palaa")) return failed("text menu");
    karel.send("\x1bOP");  // F1: load
    if (!karel.waitFor("LATAUS")) return failed("load dialog");
    karel.send("SUURI.KGB\r");
    if (!karel.waitFor("BEGINNING-OF-PROGRAM")) return failed("loaded text");
    karel.send("\x10");  // Ctrl+P: the main menu
    if (!karel.waitFor("^A=apu")) return failed("back in the main menu");
    karel.send("\x1bOR");  // F3: run, single-step
    if (!karel.waitFor("keskeytys")) return failed("run key line");
    long readsBefore = karel.reads;
    long long bytesBefore = karel.bytes;
    Clock::time_point start = Clock::now();
    karel.send("9");
    if (!karel.waitFor("TurnOff", 120000)) return failed("end of the run");
    figures.seconds = millisecondsSince(start) / 1000;
    figures.updates = karel.reads - readsBefore;
    figures.bytes = karel.bytes - bytesBefore;
    figures.peakKilobytes = karel.peakKilobytes();
    return figures;
}

std::string temporaryDirectory() {
    char name[] = "/tmp/karel-bench-XXXXXX";
    return mkdtemp(name) != nullptr ? name : "/tmp";
}

}  // namespace

int main() {
    std::string directory = temporaryDirectory();
    std::vector<double> headless, terminal;
    for (int i = 0; i < StartRuns; ++i) {
        headless.push_back(headlessStartUp());
        terminal.push_back(terminalStartUp(directory));
    }
    std::printf("start-up to the first key read, headless (no flashes): median %.2f ms\n",
                median(headless));
    // Start-up flashes the two titles and the empty key line (600 ms) before the main menu
    // draws its key line; the menu's own flashes (400 ms) come before the first key read.
    std::printf(
        "start-up of the binary, pty: main menu key line after %.1f ms, %.1f ms apart "
        "from the 600 ms of start-up flashes\n",
        median(terminal), median(terminal) - 600);
    RunFigures run = largestRun(directory);
    std::printf(
        "largest text (999 lines x 80) run at speed 9, highlight on, pty: %.2f s, "
        "%.0f screen updates/s, %.0f bytes/s\n",
        run.seconds, run.seconds > 0 ? static_cast<double>(run.updates) / run.seconds : 0,
        run.seconds > 0 ? static_cast<double>(run.bytes) / run.seconds : 0);
    std::printf("peak memory (VmHWM) after loading and running it: %ld kB\n", run.peakKilobytes);
    std::string cleanup = "rm -rf " + directory;
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
