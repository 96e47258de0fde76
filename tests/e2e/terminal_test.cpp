// The real program in a real terminal: start-up, menus, the insert indicator, Ctrl+C, exit,
// signals and resizing, as a user sees them in an 80x25 tmux pane.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tmux_driver.h"

namespace {

using e2e::TmuxSession;

const std::string Karel = KAREL_BINARY;
const char* const MainKeys = "F1=kenttä, F2=teksti, F3=ajo, F4=kentän päivitys, ^P=poistuminen";
const char* const TooSmall = "Pääte on liian pieni: Karel tarvitsee vähintään 80x25 merkkiä.";

// Characters, not bytes, of a UTF-8 text.
std::size_t width(const std::string& utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
    return count;
}

class Terminal : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
};

// The program is in its main menu, waiting for a key: the title has flashed and its bar at
// column 40 stands.
void expectMainMenu(TmuxSession& tmux) {
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:" + std::string(28, ' ') + "│")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForRow(25, MainKeys)) << tmux.capture();
}

TEST_F(Terminal, StartsInTheMainMenuWithTitlesAndIndicator) {
    TmuxSession tmux(Karel, dir.path());
    ASSERT_TRUE(tmux.started());
    expectMainMenu(tmux);
    std::string top = tmux.row(1);
    EXPECT_NE(top.find("│Karel"), std::string::npos) << top;
    EXPECT_EQ(width(top.substr(0, top.find("│"))), 39u) << "bar at column 40: " << top;
    std::string bottom = tmux.row(25);
    EXPECT_EQ(width(bottom), 80u);
    EXPECT_TRUE(bottom.ends_with("│INS")) << bottom;
}

TEST_F(Terminal, InsTogglesTheIndicator) {
    TmuxSession tmux(Karel, dir.path());
    expectMainMenu(tmux);
    tmux.sendKeys({"IC"});
    EXPECT_TRUE(tmux.waitForRow(25, "│OVR")) << tmux.row(25);
    tmux.sendKeys({"IC"});
    EXPECT_TRUE(tmux.waitForRow(25, "│INS")) << tmux.row(25);
}

TEST_F(Terminal, F1OpensTheWorldMenuAndCtrlPReturns) {
    TmuxSession tmux(Karel, dir.path());
    expectMainMenu(tmux);
    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitForRow(1, "KENTTÄ:")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    expectMainMenu(tmux);
}

TEST_F(Terminal, CtrlCChangesNothing) {
    TmuxSession tmux(Karel, dir.path());
    expectMainMenu(tmux);
    ASSERT_TRUE(tmux.waitForRow(25, "│INS"));
    std::string before = tmux.capture();
    // Ins after Ctrl+C: once the indicator turns, Ctrl+C has been dealt with.
    tmux.sendKeys({"C-c", "C-z", "C-s", "C-q", "IC"});
    ASSERT_TRUE(tmux.waitForRow(25, "│OVR")) << tmux.capture();
    std::string after = tmux.capture();
    after.replace(after.find("│OVR"), std::string("│OVR").size(), "│INS");
    EXPECT_EQ(after, before);
    EXPECT_TRUE(tmux.running());
}

// Runs the program from an interactive shell that notes the terminal's modes before and
// compares them after.
void startFromShell(TmuxSession& tmux) {
    ASSERT_TRUE(tmux.waitForRow(1, "$"));
    tmux.type("ulimit -c 0; stty -g > modes; " + Karel +
              "; echo EXIT:$?; stty -g | cmp -s - modes && echo MODES-SAME");
    tmux.sendKeys({"Enter"});
    expectMainMenu(tmux);
}

void expectShellBack(TmuxSession& tmux, int status) {
    std::string exit = "EXIT:" + std::to_string(status);
    ASSERT_TRUE(tmux.waitFor(exit)) << tmux.capture();
    EXPECT_TRUE(tmux.waitFor("MODES-SAME")) << tmux.capture();
    // The alternate screen is left: the shell's own screen, with the command, is back.
    EXPECT_TRUE(tmux.row(1).starts_with("$ ulimit -c 0; stty -g > modes;")) << tmux.capture();
    EXPECT_EQ(tmux.capture().find("PÄÄVALIKKO"), std::string::npos) << tmux.capture();
}

TEST_F(Terminal, EscAloneAnswersTheExitQuestionAtOnce) {
    TmuxSession tmux(Karel, dir.path());
    expectMainMenu(tmux);
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitFor("(K/E)?")) << tmux.capture();
    tmux.sendKeys({"Escape"});  // nothing follows: the key stands alone after the short delay
    ASSERT_TRUE(tmux.waitForGone("(K/E)?")) << tmux.capture();
    expectMainMenu(tmux);
    EXPECT_TRUE(tmux.running());
}

TEST_F(Terminal, CtrlPThenKEndsWithZeroAndGivesTheShellBackAsItWas) {
    TmuxSession tmux("PS1='$ ' sh", dir.path());
    startFromShell(tmux);
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitFor("(K/E)?")) << tmux.capture();
    tmux.sendKeys({"k"});
    expectShellBack(tmux, 0);
}

// The program's process: the innermost descendant of the pane's command (a shell that runs
// the interactive shell that runs the program).
pid_t programPid(TmuxSession& tmux) {
    pid_t pid = tmux.panePid();
    for (;;) {
        std::string id = std::to_string(pid);
        std::ifstream children("/proc/" + id + "/task/" + id + "/children");
        pid_t child = 0;
        if (!(children >> child)) return pid;
        pid = child;
    }
}

struct SignalCase {
    int sig;
    const char* name;
};

class EndingSignal : public Terminal, public ::testing::WithParamInterface<SignalCase> {};

// Told to end, or crashing, the program still leaves the terminal as it found it.
TEST_P(EndingSignal, RestoresTheTerminalAndDiesByTheSignal) {
    TmuxSession tmux("PS1='$ ' sh", dir.path());
    startFromShell(tmux);
    tmux.sendKeys({"IC"});  // some state, and proof that the program is reading keys
    ASSERT_TRUE(tmux.waitForRow(25, "│OVR"));
    pid_t program = programPid(tmux);
    ASSERT_GT(program, 0);
    ASSERT_EQ(kill(program, GetParam().sig), 0);
    expectShellBack(tmux, 128 + GetParam().sig);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values(SignalCase{SIGTERM, "TERM"}, SignalCase{SIGHUP, "HUP"},
                                           SignalCase{SIGQUIT, "QUIT"}, SignalCase{SIGSEGV, "SEGV"},
                                           SignalCase{SIGABRT, "ABRT"}),
                         [](const auto& param) { return std::string(param.param.name); });

// A program file full of control bytes shows them as glyphs: nothing reaches the terminal as
// a control code (no clearing, no window title, no colour change, no character set switch).
TEST_F(Terminal, ControlBytesInAProgramFileShowAsGlyphs) {
    dir.write("inject.kgb",
              "\x1b[2J\x1b]2;pwned\x07\x9b"
              "31m\x0e\x0fX\r\n");
    TmuxSession tmux(Karel, dir.path());
    expectMainMenu(tmux);
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    tmux.sendKeys({"F1", "C-x"});
    tmux.type("inject.kgb");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitFor("←[2J←]2;pwned•¢31m♫☼X")) << tmux.capture();
    EXPECT_TRUE(tmux.row(1).starts_with("TEKSTI:")) << tmux.capture();
    EXPECT_EQ(tmux.paneTitle().find("pwned"), std::string::npos);
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Closing the window is handled outside the signal handler: unsaved work is written, then the
// program ends.
TEST_F(Terminal, ClosingTheTerminalKeepsUnsavedTextAndEnds) {
    TmuxSession tmux(Karel, dir.path());
    expectMainMenu(tmux);
    tmux.sendKeys({"F2", "F2"});
    tmux.type("MOVE;");
    ASSERT_TRUE(tmux.waitFor("MOVE;")) << tmux.capture();
    pid_t program = programPid(tmux);
    tmux.hangUp();
    std::string copy = dir.at("karel.KGB.save");
    for (int tries = 0; tries < 500 && (kill(program, 0) == 0 || !exists(copy)); ++tries)
        usleep(20'000);
    EXPECT_NE(kill(program, 0), 0) << "still running";
    ASSERT_TRUE(exists(copy));
    EXPECT_NE(dir.read("karel.KGB.save").find("MOVE;"), std::string::npos);
}

TEST_F(Terminal, SmallTerminalShowsNoticeIgnoresKeysAndRecoversOnResize) {
    TmuxSession tmux(Karel, dir.path(), 70, 20);
    ASSERT_TRUE(tmux.waitForRow(1, TooSmall)) << tmux.capture();
    tmux.resize(30, 10);  // wrapped to the width
    ASSERT_TRUE(tmux.waitForRow(2, "tarvitsee vähintään 80x25")) << tmux.capture();
    EXPECT_EQ(tmux.row(1), "Pääte on liian pieni: Karel");
    EXPECT_EQ(tmux.row(2), "tarvitsee vähintään 80x25");
    EXPECT_EQ(tmux.row(3), "merkkiä.");
    tmux.sendKeys({"F1"});  // typed while too small: ignored
    tmux.resize(80, 25);
    expectMainMenu(tmux);
    EXPECT_EQ(tmux.capture().find("liian pieni"), std::string::npos) << tmux.capture();
    tmux.sendKeys({"IC"});
    ASSERT_TRUE(tmux.waitForRow(25, "│OVR")) << tmux.capture();
    EXPECT_NE(tmux.row(1).find("PÄÄVALIKKO:"), std::string::npos) << tmux.capture();
}

TEST_F(Terminal, ResizedWhileRunningKeepsStateAndLargerTerminalShowsScreenTopLeft) {
    TmuxSession tmux(Karel, dir.path());
    expectMainMenu(tmux);
    tmux.sendKeys({"F1", "IC"});
    ASSERT_TRUE(tmux.waitForRow(25, "│OVR")) << tmux.capture();
    tmux.resize(60, 25);
    ASSERT_TRUE(tmux.waitForRow(1, "Pääte on liian pieni")) << tmux.capture();
    tmux.resize(100, 30);
    ASSERT_TRUE(tmux.waitForRow(1, "KENTTÄ:")) << tmux.capture();
    std::string bottom = tmux.row(25);
    EXPECT_EQ(width(bottom), 80u) << bottom;
    EXPECT_TRUE(bottom.ends_with("│OVR")) << bottom;
    for (int y = 26; y <= 30; ++y) EXPECT_EQ(tmux.row(y), "") << y;
}

// After a resize the terminal is cleared, so every row must be sent again, also those whose
// cells did not change: both panes come back whole, not just the title and the key line.
TEST_F(Terminal, EveryRowOfBothPanesComesBackAfterAResize) {
    TmuxSession tmux(Karel, dir.path());
    expectMainMenu(tmux);
    tmux.sendKeys({"F2", "F2"});
    ASSERT_TRUE(tmux.waitForRow(25, "F1=alku")) << tmux.capture();
    for (const char* line :
         {"BEGINNING-OF-PROGRAM", "  MOVE;", "  TURNLEFT;", "  TURNOFF", "END-OF-PROGRAM"}) {
        tmux.type(line);
        tmux.sendKeys({"Enter"});
    }
    tmux.sendKeys({"C-p", "C-p"});
    expectMainMenu(tmux);
    ASSERT_TRUE(tmux.waitFor("END-OF-PROGRAM")) << tmux.capture();
    const std::vector<std::string> before = tmux.rows();
    ASSERT_EQ(before.size(), 25u);
    // Through a size too small: the notice covers the panes, and every row then is stale.
    for (int columns : {60, 79}) {
        tmux.resize(columns, 25);
        ASSERT_TRUE(tmux.waitForRow(1, "Pääte on liian pieni")) << tmux.capture();
        tmux.resize(80, 25);
        expectMainMenu(tmux);
        ASSERT_TRUE(tmux.waitFor("END-OF-PROGRAM")) << tmux.capture();
        const std::vector<std::string> after = tmux.rows();
        ASSERT_EQ(after.size(), 25u);
        for (std::size_t y = 0; y < 25; ++y)
            EXPECT_EQ(after[y], before[y]) << "row " << y + 1 << " after " << columns << " columns";
    }
}

}  // namespace
