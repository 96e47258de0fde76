// The real program in a real terminal under what a user's shell, disk and colleagues can bring:
// a terminal that cannot draw, few descriptors, a small address space, a file-size limit at a
// hang-up, a second Karel saving the same file, and a file that never ends.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "tmux_driver.h"

namespace {

using e2e::TmuxSession;
using testing_support::shellWord;
using testing_support::TempDir;

const std::string Karel = KAREL_BINARY;

// A program of 999 lines that runs to its TURNOFF.
std::string longProgram() {
    std::string text = "BEGINNING-OF-PROGRAM\r\n";
    for (int n = 0; n < 996; ++n) text += "  TURNLEFT;\r\n";
    return text + "  TURNOFF\r\nEND-OF-PROGRAM\r\n";
}

// Presses key, then waits until row y shows text.
void press(TmuxSession& tmux, std::string_view key, int y, std::string_view text) {
    tmux.sendKeys({key});
    ASSERT_TRUE(tmux.waitForRow(y, text)) << tmux.capture();
}

// The file dialog that key opens (its title on row 1) confirmed with name.
void dialog(TmuxSession& tmux, std::string_view key, std::string_view title,
            const std::string& name) {
    press(tmux, key, 1, title);
    tmux.sendKeys({"C-x"});
    tmux.type(name);
    tmux.sendKeys({"Enter"});
}

// From the main menu: the text menu's load of name.
void load(TmuxSession& tmux, const std::string& name) {
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    press(tmux, "F2", 1, "TEKSTI:");
    dialog(tmux, "F1", "TEKSTIN LATAUS:", name);
}

void save(TmuxSession& tmux, const std::string& name) {
    dialog(tmux, "F3", "TEKSTIN TALLETUS:", name);
}

// From the text menu: a word typed at the end of the first line, and the menu back.
void edit(TmuxSession& tmux, const std::string& word) {
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    press(tmux, "F2", 25, "F1=alku F2=loppu");
    tmux.sendKeys({"End"});
    tmux.type(" " + word);
    ASSERT_TRUE(tmux.waitFor(word)) << tmux.capture();
    press(tmux, "C-p", 1, "TEKSTI:");
}

// From the main menu: a beeper put down in the world editor, and the main menu back.
void changeWorld(TmuxSession& tmux) {
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    press(tmux, "F1", 1, "KENTTÄ:");
    press(tmux, "F2", 1, "KENTÄN SUUNNITTELU:");
    tmux.sendKeys({"F2"});
    press(tmux, "C-p", 1, "KENTTÄ:");
    press(tmux, "C-p", 1, "PÄÄVALIKKO:");
}

// From the text menu: Ctrl+P twice and K, as a user leaves.
void leave(TmuxSession& tmux) {
    press(tmux, "C-p", 1, "PÄÄVALIKKO:");
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitFor("(K/E)?")) << tmux.capture();
    tmux.sendKeys({"k"});
}

// The menu's title comes back as the dialog closes, before the file is written: the file is
// polled for.
bool fileBecomes(const TempDir& dir, const std::string& name, const std::string& bytes) {
    for (int i = 0; i < 400 && dir.read(name) != bytes; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return dir.read(name) == bytes;
}

bool ended(TmuxSession& tmux) {
    for (int i = 0; i < 400 && tmux.running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return !tmux.running();
}

// Karel run by a shell that marks the screen before and says the status after, with the
// terminal modes kept before and after: a Karel that left the alternate screen on would hide
// the mark, one that left raw modes would change the modes. Karel starts at the first Enter,
// once the mark shows (tmux clears what a pane writes before it is ready), and the pane stays
// alive afterwards (a dead pane's screen moves). Its standard error goes to a file before the
// limit, so that the limit falls on Karel alone.
std::string marked(const TempDir& out, const std::string& limit) {
    return "printf 'BEFORE\\n'; read go; stty -g >" + shellWord(out.at("before")) + "; (exec 2>" +
           shellWord(out.at("err")) + "; " + limit + " exec " + shellWord(Karel) +
           "); echo \"status $?\"; stty -g >" + shellWord(out.at("after")) + "; exec sleep 600";
}

void startMarked(TmuxSession& tmux) {
    ASSERT_TRUE(tmux.waitForRow(1, "BEFORE")) << tmux.capture();
    tmux.sendKeys({"Enter"});
}

struct RefusalCase {
    const char* name;
    const char* limit;  // shell commands before Karel
    const char* said;   // the start of the one line on standard error
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) { return out << c.name; }

class Refused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refused, OneLineNamesWhatIsMissingAndTheTerminalIsUntouched) {
    const RefusalCase& c = GetParam();
    TempDir dir;
    TempDir out;
    TmuxSession tmux(marked(out, c.limit), dir.path());
    startMarked(tmux);
    ASSERT_TRUE(tmux.waitForRow(3, "status 1")) << tmux.capture();
    EXPECT_EQ(tmux.row(1), "BEFORE") << tmux.capture();
    const std::string said = out.read("err");
    EXPECT_TRUE(said.starts_with(c.said)) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_EQ(out.read("before"), out.read("after"));
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, Refused,
    ::testing::Values(
        RefusalCase{"dumb", "TERM=dumb;",
                    "Karel: pääte \"dumb\" ei osaa siirtää kohdistinta (sen kuvauksesta puuttuu "
                    "cup).\n"},
        RefusalCase{"unknown", "TERM=no-such-terminal;",
                    "Karel: päätteen \"no-such-terminal\" kuvausta ei löydy "
                    "terminfo-tietokannasta.\n"},
        RefusalCase{"five_descriptors", "ulimit -n 5;",
                    "Karel: tiedostokahvat loppuivat (ulimit -n 5); Karel tarvitsee niitä "
                    "vähintään "},
        RefusalCase{"seven_descriptors", "ulimit -n 7;",
                    "Karel: tiedostokahvat loppuivat (ulimit -n 7); Karel tarvitsee niitä "
                    "vähintään "},
        RefusalCase{"small_address_space", "ulimit -v 8000;",
                    "Karel: muisti ei riitä (ulimit -v 8000).\n"}),
    [](const auto& param) { return std::string(param.param.name); });

// A small stack together with an address space too small for a large thread of its own: Karel
// starts and is left as a user leaves it, or says in one line that memory is short and ends
// with status 1, never by a signal.
TEST(StackAndAddressSpace, EveryPairStartsOrSaysWhyNeverASignal) {
    // 24 KiB is the smallest stack the dynamic loader itself starts with every time.
    const std::pair<int, int> pairs[] = {{14000, 24}, {13000, 128}, {13000, 24},
                                         {11000, 24}, {16000, 32},  {20000, 64}};
    for (auto [space, stack] : pairs) {
        const std::string limits = "ulimit -c 0; ulimit -v " + std::to_string(space) +
                                   "; ulimit -s " + std::to_string(stack) + ";";
        SCOPED_TRACE(limits);
        TempDir dir;
        TempDir out;
        TmuxSession tmux(marked(out, limits), dir.path());
        startMarked(tmux);
        for (int i = 0; i < 400; ++i) {
            const std::string screen = tmux.capture();
            if (screen.find("PÄÄVALIKKO:") != std::string::npos ||
                screen.find("status ") != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        if (tmux.capture().find("PÄÄVALIKKO:") != std::string::npos) {
            tmux.sendKeys({"C-p"});
            ASSERT_TRUE(tmux.waitFor("(K/E)?")) << tmux.capture();
            tmux.sendKeys({"k"});
            ASSERT_TRUE(tmux.waitFor("status 0")) << tmux.capture();
            EXPECT_EQ(out.read("err"), "");
        } else {
            ASSERT_TRUE(tmux.waitFor("status 1")) << tmux.capture();
            const std::string said = out.read("err");
            EXPECT_TRUE(
                said.starts_with("Karel: muisti ei riitä (ulimit -v " + std::to_string(space)))
                << said;
            EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        }
        // The shell writes the modes after the status line shows.
        for (int i = 0; i < 200 && out.read("after").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(out.read("before"), out.read("after"));
        EXPECT_EQ(dir.names(), std::vector<std::string>{});
    }
}

// With few descriptors to spare, saving over a file works exactly when saving a new one does.
TEST(FewDescriptors, SavingOverAFileWorksLikeSavingANewOne) {
    for (const char* limit : {"8", "10"}) {
        TempDir dir;
        dir.write("P.KGB", "BEGINNING-OF-PROGRAM\r\n");
        TmuxSession tmux("ulimit -n " + std::string(limit) + "; exec " + shellWord(Karel),
                         dir.path());
        load(tmux, "P.KGB");
        edit(tmux, "MOVE;");
        save(tmux, "P.KGB");
        ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
        EXPECT_FALSE(tmux.waitFor("L E V Y V I R H E", std::chrono::milliseconds(300)))
            << "-n " << limit;
        EXPECT_TRUE(fileBecomes(dir, "P.KGB", "BEGINNING-OF-PROGRAM MOVE;\r\n")) << "-n " << limit;
        save(tmux, "NEW.KGB");
        ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
        EXPECT_TRUE(fileBecomes(dir, "NEW.KGB", "BEGINNING-OF-PROGRAM MOVE;\r\n"))
            << "-n " << limit;
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"NEW.KGB", "P.KGB"}));
        leave(tmux);
        EXPECT_EQ(tmux.waitForExit(), 0) << tmux.capture();
    }
}

// A small address space: the logic's stack leaves the heap enough for a program of 999 lines
// to load, run and be saved.
TEST(SmallAddressSpace, LongProgramLoadsRunsAndIsSaved) {
    for (const char* limit : {"12000", "16000", "25000"}) {
        TempDir dir;
        dir.write("LONG.KGB", longProgram());
        TmuxSession tmux("ulimit -v " + std::string(limit) + "; exec " + shellWord(Karel),
                         dir.path());
        load(tmux, "LONG.KGB");
        ASSERT_TRUE(tmux.waitForRow(2, "BEGINNING-OF-PROGRAM")) << "-v " << limit << "\n"
                                                                << tmux.capture();
        ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
        press(tmux, "C-p", 1, "PÄÄVALIKKO:");
        press(tmux, "F3", 25, "0=askellus");
        tmux.sendKeys({"9"});
        ASSERT_TRUE(tmux.waitFor("TurnOff")) << "-v " << limit << "\n" << tmux.capture();
        press(tmux, "Enter", 1, "PÄÄVALIKKO:");
        press(tmux, "F2", 1, "TEKSTI:");
        save(tmux, "COPY.KGB");
        ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
        EXPECT_TRUE(fileBecomes(dir, "COPY.KGB", longProgram())) << "-v " << limit;
        leave(tmux);
        EXPECT_EQ(tmux.waitForExit(), 0) << "-v " << limit << "\n" << tmux.capture();
    }
}

// Memory runs out for good (a file dialog over 60,000 long names in a small address space):
// the unsaved text is copied, the terminal restored, and standard error says what happened.
TEST(SmallAddressSpace, RunningOutOfMemoryEndsWithTheCopiesAndAMessage) {
    TempDir dir;
    TempDir out;
    const std::string name(200, 'N');
    for (int i = 0; i < 60'000; ++i) {
        int fd = ::open(dir.at(name + std::to_string(10'000 + i) + ".KGB").c_str(),
                        O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    TmuxSession tmux(marked(out, "ulimit -v 16000;"), dir.path());
    startMarked(tmux);
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    press(tmux, "F2", 1, "TEKSTI:");
    edit(tmux, "MOVE;");
    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitFor("status 1")) << tmux.capture();
    EXPECT_EQ(tmux.row(1), "BEFORE") << tmux.capture();
    EXPECT_EQ(out.read("err"),
              "Karel: muisti loppui, ja Karel lopetti.\n"
              "Karel: Tallentamaton ohjelma tallennettiin tiedostoon karel.KGB.save\n");
    EXPECT_EQ(dir.read("karel.KGB.save"), " MOVE;\r\n");
    EXPECT_EQ(out.read("before"), out.read("after"));
}

// ulimit -f 20 and an 80 KB program unsaved at a hang-up: its copy cannot be written anywhere
// and none is left looking whole; the world's copy is still written, the terminal restored and
// every refusal named.
TEST(FileSizeLimit, HangUpCopiesWhatFitsAndNamesWhatDoesNot) {
    TempDir dir;
    TempDir out;
    // 999 lines of 78 characters: as large as a whole program file gets.
    std::string big = "BEGINNING-OF-PROGRAM\r\n";
    for (int n = 1; n < 999; ++n) big += "  " + std::string(76, 'M') + "\r\n";
    dir.write("BIG.KGB", big);
    TmuxSession tmux(marked(out, "ulimit -f 20;"), dir.path());
    startMarked(tmux);
    changeWorld(tmux);
    load(tmux, "BIG.KGB");
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    edit(tmux, "XYZ");

    // The pane runs a shell: the signal goes to Karel itself.
    const std::string pid =
        testing_support::runCommand("pgrep -P " + std::to_string(tmux.panePid()) + " -x karel").out;
    ASSERT_FALSE(pid.empty());
    ASSERT_EQ(::kill(std::stoi(pid), SIGHUP), 0);
    ASSERT_TRUE(tmux.waitFor("status 129")) << tmux.capture();
    EXPECT_EQ(tmux.row(1), "BEFORE") << tmux.capture();
    EXPECT_EQ(out.read("before"), out.read("after"));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"BIG.KGB", "karel.KAR.save"}));
    EXPECT_EQ(dir.read("BIG.KGB"), big);
    const std::string said = out.read("err");
    EXPECT_TRUE(
        said.starts_with("Karel: Tallentamaton ohjelma ei voitu tallentaa: BIG.KGB.save: "
                         "File too large; "))
        << said;
    EXPECT_NE(said.find("\nKarel: Tallentamaton kenttä tallennettiin tiedostoon karel.KAR.save\n"),
              std::string::npos)
        << said;
}

// Two Karels load one file; the first saves its change; the second one's save asks, and E
// keeps the first one's work.
TEST(TwoKarels, TheSecondSaveAsksAndNoKeepsTheFirstOnesWork) {
    TempDir dir;
    dir.write("P.KGB", "BEGINNING-OF-PROGRAM\r\n");
    TmuxSession first("exec " + shellWord(Karel), dir.path());
    TmuxSession second("exec " + shellWord(Karel), dir.path());
    load(first, "P.KGB");
    load(second, "P.KGB");
    edit(first, "AAA");
    edit(second, "BBB");
    save(first, "P.KGB");
    ASSERT_TRUE(first.waitForRow(1, "TEKSTI:")) << first.capture();
    ASSERT_TRUE(fileBecomes(dir, "P.KGB", "BEGINNING-OF-PROGRAM AAA\r\n"));

    save(second, "P.KGB");
    ASSERT_TRUE(second.waitFor("Toinen ohjelma on muuttanut tiedostoa levyllä."))
        << second.capture();
    EXPECT_TRUE(second.waitFor("Tallennetaanko silti"));
    second.sendKeys({"e"});
    ASSERT_TRUE(second.waitForRow(1, "TEKSTI:")) << second.capture();
    EXPECT_EQ(dir.read("P.KGB"), "BEGINNING-OF-PROGRAM AAA\r\n");

    // Asked again and answered K, the second one's work replaces it knowingly.
    save(second, "P.KGB");
    ASSERT_TRUE(second.waitFor("Toinen ohjelma on muuttanut tiedostoa levyllä."))
        << second.capture();
    second.sendKeys({"k"});
    ASSERT_TRUE(second.waitForRow(1, "TEKSTI:")) << second.capture();
    EXPECT_TRUE(fileBecomes(dir, "P.KGB", "BEGINNING-OF-PROGRAM BBB\r\n"));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"P.KGB"});
}

// /proc/self/pagemap never ends: the load stops at its limit at once, says the file was cut,
// and the program answers keys and a hang-up as ever.
TEST(EndlessFile, LoadStopsAtOnceAndKarelAnswersKeysAndHangUp) {
    TempDir dir;
    TmuxSession tmux("exec " + shellWord(Karel), dir.path());
    changeWorld(tmux);
    auto start = std::chrono::steady_clock::now();
    load(tmux, "/proc/self/pagemap");
    ASSERT_TRUE(tmux.waitFor("Tiedosto oli liian suuri:")) << tmux.capture();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForGone("Tiedosto oli liian suuri:")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    ASSERT_EQ(::kill(tmux.panePid(), SIGHUP), 0);
    ASSERT_TRUE(ended(tmux));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"karel.KAR.save"});
}

}  // namespace
