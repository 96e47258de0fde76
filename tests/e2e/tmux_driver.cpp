/*
 * Runs a program in a detached tmux pane so that a test can type into it, read its screen and wait
 * for its end. Every operation goes through tmux(), which spawns one short-lived client against
 * the session's own socket and blocks until it exits; no screen contents are kept between calls.
 * The constructor starts server and pane together, and the destructor kills the server. The
 * waiting methods share poll(), which asks tmux afresh until a condition holds or the deadline has
 * passed.
 */
#include "tmux_driver.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

constexpr auto PollStep = 20ms;

// The environment of tmux and so of the pane: a UTF-8 locale, and nothing that would tie it
// to a tmux the tests themselves may run in.
std::vector<std::string> paneEnvironment() {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view item(*entry);
        // "LC_" and "TMUX" match as prefixes, so LC_CTYPE and TMUX_PANE go too. Dropping the old
        // entries first keeps the two locale values appended below from being duplicates.
        if (item.starts_with("LANG=") || item.starts_with("LC_") || item.starts_with("TMUX"))
            continue;
        result.emplace_back(item);
    }
    result.emplace_back("LANG=C.UTF-8");
    result.emplace_back("LC_ALL=C.UTF-8");
    return result;
}

// The result points into the strings' own buffers, so the vector passed in must outlive it and
// stay unchanged. The closing null ends the list, as argv and envp require.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

std::string uniqueSocket() {
    static std::atomic<int> counter{0};
    // The pid separates test processes running in parallel, the atomic counter the sessions within
    // one process.
    return "karel-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// tmux takes a ";" at the end of an argument for the end of the command.
std::string keepSemicolon(std::string_view argument) {
    // "MOVE;" becomes "MOVE\;", while a semicolon further inside the argument needs no change.
    if (!argument.ends_with(';')) return std::string(argument);
    return std::string(argument.substr(0, argument.size() - 1)) + "\\;";
}

// tmux sees the pane die (its terminal closes) before it reaps the process, and under load it
// sometimes never does; the kernel still keeps the exit status of the unreaped process.
int zombieStatus(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The process name stands in parentheses and may itself hold blanks or ")", so only the last
    // ")" ends it. An unreadable file gives an empty string and so -1.
    std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return -1;
    std::istringstream fields(stat.substr(nameEnd + 2));  // from the state, field 3
    std::vector<std::string> values;
    for (std::string value; fields >> value;) values.push_back(value);
    // The exit code is field 52 and values[0] is field 3, hence index 49.
    constexpr std::size_t ExitCodeField = 52 - 3;
    // Only a zombie (state Z) has a final exit code. It is in wait() form: 768 gives status 3, and
    // 9 gives 128 + 9 = 137.
    if (values.size() <= ExitCodeField || values[0] != "Z") return -1;
    int wait = std::stoi(values[ExitCodeField]);
    return WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait);
}

}  // namespace

// No status line, a pane that stays after its command, Esc passed on at once.
const char* const ServerOptions[][2] = {
    {"default-terminal", "tmux-256color"},
    {"default-shell", "/bin/sh"},
    {"remain-on-exit", "on"},
    {"status", "off"},
    {"escape-time", "0"},
};

TmuxSession::TmuxSession(const std::string& command, const std::string& directory, int columns,
                         int rows)
    : socket(uniqueSocket()), target("karel") {
    // One client call carries the whole list, each ";" argument parting two commands. The options
    // come before new-session so that they already hold when the pane starts, even for a command
    // that ends at once.
    std::vector<std::string> args = {"start-server"};
    for (const auto& option : ServerOptions)
        args.insert(args.end(), {";", "set", "-g", option[0], option[1]});
    args.insert(args.end(), {";", "new-session", "-d", "-s", target, "-x", std::to_string(columns),
                             "-y", std::to_string(rows), "-c", directory, command});
    int status = -1;
    // Output goes to /dev/null because the server is born from this client: if it held the pipe's
    // write end, the read loop in tmux() would not see the end of file.
    tmux(args, &status, false);
    isStarted = status == 0;
}

TmuxSession::~TmuxSession() { tmux({"kill-server"}); }

std::string TmuxSession::tmux(const std::vector<std::string>& args, int* status, bool keepOutput) {
    std::vector<std::string> argv = {"tmux", "-L", socket, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = paneEnvironment();
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> envPointers = pointers(env);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return "";  // the server must not inherit it
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on stdout does not inherit O_CLOEXEC, so it survives the exec while both
    // original pipe ends close.
    if (keepOutput)
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int spawned =
        posix_spawnp(&child, "tmux", &actions, nullptr, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must close before reading, or read() would never report the end.
    // After a failed spawn no writer is left and the loop ends at once.
    close(out[1]);

    std::string output;
    char buffer[4096];
    // The pipe is drained before waitpid: a client blocked on a full pipe could not exit.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int waitStatus = 0;
    if (spawned == 0) waitpid(child, &waitStatus, 0);
    if (status != nullptr)
        *status = spawned == 0 && WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    return output;
}

void TmuxSession::sendKeys(std::initializer_list<std::string_view> names) {
    std::vector<std::string> args = {"send-keys", "-t", target};
    for (std::string_view name : names) args.push_back(keepSemicolon(name));
    tmux(args);
}

void TmuxSession::type(std::string_view text) {
    // With -l the text "Enter" is typed as five letters instead of pressing the key.
    tmux({"send-keys", "-t", target, "-l", keepSemicolon(text)});
}

void TmuxSession::sendBytes(std::string_view bytes) {
    std::vector<std::string> args = {"send-keys", "-t", target, "-H"};
    // Unsigned bytes keep values from 0x80 up at two digits: 0xC3 gives "c3", where a negative
    // char would widen to "ffffffc3" and be cut.
    for (unsigned char byte : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        args.emplace_back(hex);
    }
    tmux(args);
}

std::string TmuxSession::capture() { return tmux({"capture-pane", "-p", "-t", target}); }

std::vector<std::string> TmuxSession::rows() {
    std::vector<std::string> lines;
    std::istringstream text(capture());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

std::string TmuxSession::row(int y) {
    std::vector<std::string> lines = rows();
    return y >= 1 && y <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(y - 1)]
                                                         : "";
}

template <typename Condition>
bool TmuxSession::poll(Condition done, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The condition is tested before the clock, so it runs at least once even with a zero
        // timeout, and once more after the last sleep.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(PollStep);
    }
}

bool TmuxSession::waitFor(std::string_view text, std::chrono::milliseconds timeout) {
    // Rows are joined by newlines, so a text that wraps onto the next row is not found.
    return poll([&] { return capture().find(text) != std::string::npos; }, timeout);
}

bool TmuxSession::waitForRow(int y, std::string_view text, std::chrono::milliseconds timeout) {
    return poll([&] { return row(y).find(text) != std::string::npos; }, timeout);
}

bool TmuxSession::waitForGone(std::string_view text, std::chrono::milliseconds timeout) {
    // This succeeds at once if the text has not appeared yet; wait for it to appear first.
    return poll([&] { return capture().find(text) == std::string::npos; }, timeout);
}

std::string TmuxSession::cursor() {
    std::string place = tmux({"display-message", "-p", "-t", target, "#{cursor_x} #{cursor_y}"});
    std::istringstream numbers(place);
    // tmux counts from 0, hence the + 1 below. With no answer both stay -1 and the result is
    // "0,0", which matches no real position.
    int x = -1;
    int y = -1;
    numbers >> x >> y;
    return std::to_string(x + 1) + "," + std::to_string(y + 1);
}

bool TmuxSession::waitForCursor(int x, int y, std::chrono::milliseconds timeout) {
    const std::string want = std::to_string(x) + "," + std::to_string(y);
    return poll([&] { return cursor() == want; }, timeout);
}

void TmuxSession::resize(int columns, int rows) {
    tmux(
        {"resize-window", "-t", target, "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

void TmuxSession::hangUp() { tmux({"kill-pane", "-t", target}); }

std::string TmuxSession::paneTitle() {
    // The newline that tmux prints after the title is part of the result.
    return tmux({"display-message", "-p", "-t", target, "#{pane_title}"});
}

int TmuxSession::panePid() {
    std::string pid = tmux({"display-message", "-p", "-t", target, "#{pane_pid}"});
    return pid.empty() || pid == "\n" ? -1 : std::stoi(pid);
}

bool TmuxSession::running() {
    // An empty answer, as when the pane is gone, also counts as not running.
    return tmux({"display-message", "-p", "-t", target, "#{pane_dead}"}) == "0\n";
}

int TmuxSession::waitForExit(std::chrono::milliseconds timeout) {
    int status = -1;
    poll(
        [&] {
            // The closing colon lets both searches below succeed even when fields are empty.
            // "1:0::" gives status 0, "1::9:" gives 137, and "1:::" leaves it to zombieStatus().
            std::string dead = tmux({"display-message", "-p", "-t", target,
                                     "#{pane_dead}:#{pane_dead_status}:#{pane_dead_signal}:"});
            if (!dead.starts_with("1:")) return false;
            std::size_t colon = dead.find(':', 2);
            std::string exited = dead.substr(2, colon - 2);
            std::string signal = dead.substr(colon + 1, dead.find(':', colon + 1) - colon - 1);
            if (!exited.empty())
                status = std::stoi(exited);
            else if (!signal.empty())
                status = 128 + std::stoi(signal);  // as a shell reports it
            else
                status = zombieStatus(panePid());
            // A status still at -1 keeps the polling going, since a later query may find it.
            return status >= 0;
        },
        timeout);
    return status;
}

std::string TmuxSession::cell(int x, int y) {
    const std::string text = row(y);
    int column = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so each step takes one whole
    // character and counts it as one column. In "►─☺", three bytes each, column 3 is bytes 6 to 8.
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        while (i + length < text.size() &&
               (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
            ++length;
        if (++column == x) return text.substr(i, length);
        i += length;
    }
    return " ";  // capture cuts trailing blanks
}

}  // namespace e2e
