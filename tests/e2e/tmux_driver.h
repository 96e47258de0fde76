#pragma once
// Drives a program in a real terminal: a tmux pane of a chosen size.
//
// Each TmuxSession starts a tmux server of its own (a private socket, no user configuration),
// so tests can run in parallel and never touch the user's tmux. The pane runs under a UTF-8
// locale (C.UTF-8) with TERM=tmux-256color and stays open when its command ends, so the
// screen and the exit status can still be read.
//
//     e2e::TmuxSession tmux(KAREL_BINARY, "/tmp/somewhere");  // 80x25
//     ASSERT_TRUE(tmux.waitFor("PÄÄVALIKKO:"));
//     tmux.sendKeys({"F1"});
//     ASSERT_TRUE(tmux.waitFor("KENTTÄ:"));
//     tmux.type("MOVE;");
//     tmux.sendKeys({"C-p", "k"});
//     EXPECT_EQ(tmux.waitForExit(), 0);
//
// Never sleep a fixed time: wait for what the screen must show (waitFor, waitForRow), which
// polls the pane until the text appears or the timeout passes. Texts are UTF-8.

#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
constexpr std::chrono::milliseconds DefaultTimeout = 10s;

class TmuxSession {
  public:
    // Runs command (a /bin/sh command line) in directory, in a detached pane of columns x rows.
    explicit TmuxSession(const std::string& command, const std::string& directory = ".",
                         int columns = 80, int rows = 25);
    ~TmuxSession();  // kills the server and everything in it
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return isStarted; }

    // Keys by tmux's names: "F1", "Enter", "Escape", "Tab", "BSpace", "IC" (Ins), "DC" (Del),
    // "Home", "End", "PPage", "NPage", "Up", "Left", "C-p" (Ctrl+P), "C-Left", or one character.
    void sendKeys(std::initializer_list<std::string_view> names);
    // Text typed as it stands (UTF-8), with no key names; a closing ";" is kept.
    void type(std::string_view text);
    // Bytes as a terminal sends them for a key (an escape sequence), in one write.
    void sendBytes(std::string_view bytes);

    // The visible pane, rows joined by newlines (trailing blanks cut).
    std::string capture();
    std::vector<std::string> rows();
    // Row y (1-based) of the pane, or "" when there is none.
    std::string row(int y);
    // The character at column x of row y (both 1-based) as UTF-8; a blank past the row's end.
    std::string cell(int x, int y);

    // Polls until the pane shows text somewhere; false after the timeout.
    bool waitFor(std::string_view text, std::chrono::milliseconds timeout = DefaultTimeout);
    // Polls until row y shows text; false after the timeout.
    bool waitForRow(int y, std::string_view text,
                    std::chrono::milliseconds timeout = DefaultTimeout);
    // Polls until the pane no longer shows text; false after the timeout.
    bool waitForGone(std::string_view text, std::chrono::milliseconds timeout = DefaultTimeout);

    // The terminal's cursor as "x,y", 1-based.
    std::string cursor();
    // Polls until the cursor stands at column x, row y (1-based); false after the timeout.
    bool waitForCursor(int x, int y, std::chrono::milliseconds timeout = DefaultTimeout);

    void resize(int columns, int rows);
    // Closes the pane as closing a terminal window does: its processes get SIGHUP and the
    // terminal goes away.
    void hangUp();

    // The title the program in the pane has set (by escape sequence), if any.
    std::string paneTitle();
    // The process id of the pane's command (the shell, when the command is a shell).
    int panePid();
    // True while the pane's command runs.
    bool running();
    // Waits for the command to end and returns its exit status (128 + the signal when a signal
    // ended it); -1 after the timeout.
    int waitForExit(std::chrono::milliseconds timeout = DefaultTimeout);

  private:
    // Runs tmux with args against this session's server; returns its standard output.
    std::string tmux(const std::vector<std::string>& args, int* status = nullptr,
                     bool keepOutput = true);
    template <typename Condition>
    bool poll(Condition done, std::chrono::milliseconds timeout);

    std::string socket;
    std::string target;
    bool isStarted = false;
};

}  // namespace e2e
