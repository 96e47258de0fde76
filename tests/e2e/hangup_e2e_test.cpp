// Hang-up in a real terminal: the pane's process gets SIGHUP or SIGTERM with unsaved work, and
// the emergency copies hold exactly the bytes that saving would have written.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/temp_dir.h"
#include "tmux_driver.h"
#include "world/world.h"

namespace {

using e2e::TmuxSession;
using testing_support::TempDir;

// The pane runs the binary itself, so the signal goes to Karel and not to a shell.
std::string command() { return std::string("exec ") + KAREL_BINARY; }

// Waits until Karel has ended after the signal (the pane stays open).
bool ended(TmuxSession& tmux) {
    for (int i = 0; i < 200 && tmux.running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return !tmux.running();
}

std::string recordBytes(const world::World& w) {
    return std::string(reinterpret_cast<const char*>(&w), sizeof w);
}

void openEditor(TmuxSession& tmux) {
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(25, "F1=alku F2=loppu")) << tmux.capture();
}

TEST(HangUpTerminal, UnsavedWorldAndTextAreCopiedIntoTheCurrentDirectory) {
    TempDir dir;
    TmuxSession tmux(command(), dir.path());
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    // Karel placed at the editor's first place (2,2), heading north, an empty bag.
    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitForRow(1, "KENTTÄ:")) << tmux.capture();
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(1, "KENTÄN SUUNNITTELU:")) << tmux.capture();
    tmux.sendKeys({"Space", "Up"});
    ASSERT_TRUE(tmux.waitFor("Montako beeperiä Karelilla on alussa pussissaan?")) << tmux.capture();
    tmux.sendKeys({"Enter", "C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "KENTTÄ:")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    openEditor(tmux);
    tmux.type("TURNLEFT");
    tmux.sendKeys({"Enter"});
    tmux.type("ÄÖ");
    ASSERT_TRUE(tmux.waitForRow(3, "ÄÖ")) << tmux.capture();

    ASSERT_EQ(::kill(tmux.panePid(), SIGHUP), 0);
    ASSERT_TRUE(ended(tmux));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"karel.KAR.save", "karel.KGB.save"}));
    EXPECT_EQ(dir.read("karel.KGB.save"), "TURNLEFT\r\n\x8E\x99\r\n");  // CP437, CR LF

    world::World expected{};  // the bytes behind the task lines' lengths are zero as well
    world::clearWorld(expected);
    expected.karelX = 2;
    expected.karelY = 2;
    expected.direction = world::DirNorth;
    expected.beeperBag = 0;
    std::string saved = dir.read("karel.KAR.save");
    ASSERT_EQ(saved.size(), sizeof(world::World));
    std::string wanted = recordBytes(expected);
    auto differ = std::mismatch(saved.begin(), saved.end(), wanted.begin());
    EXPECT_EQ(differ.first - saved.begin(), static_cast<long>(saved.size()))
        << "the first byte that differs";
}

TEST(HangUpTerminal, TermSavesANamedTextBesideItsFileUnderAFreeName) {
    TempDir dir;
    dir.write("KIERROS.KGB", "BEGINNING-OF-PROGRAM\r\n");
    dir.write("KIERROS.KGB.save", "older");
    TmuxSession tmux(command(), dir.path());
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTIN LATAUS:")) << tmux.capture();
    tmux.type("KIERROS.KGB");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForRow(2, "BEGINNING-OF-PROGRAM")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    tmux.sendKeys({"F2", "End"});
    tmux.type(" X");
    ASSERT_TRUE(tmux.waitForRow(2, "BEGINNING-OF-PROGRAM X")) << tmux.capture();

    ASSERT_EQ(::kill(tmux.panePid(), SIGTERM), 0);
    ASSERT_TRUE(ended(tmux));
    EXPECT_EQ(dir.read("KIERROS.KGB"), "BEGINNING-OF-PROGRAM\r\n");
    EXPECT_EQ(dir.read("KIERROS.KGB.save"), "older");
    EXPECT_EQ(dir.read("KIERROS.KGB.save.1"), "BEGINNING-OF-PROGRAM X\r\n");
    EXPECT_EQ(dir.names().size(), 3u);  // no world copy: the world was not changed
}

// A name so long that ".save" would make it longer than a name may be: the copy keeps the
// name's start, with a hash of the whole name, and Karel says where it went.
TEST(HangUpTerminal, HangUpCopiesTextWhoseNameHasNoRoomForTheEnding) {
    TempDir dir;
    const std::string name = std::string(248, 'K') + ".KGB";  // 252 bytes
    dir.write(name, "BEGINNING-OF-PROGRAM\r\n");
    TmuxSession tmux(command(), dir.path());
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTIN LATAUS:")) << tmux.capture();
    tmux.type(name);
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForRow(2, "BEGINNING-OF-PROGRAM")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    tmux.sendKeys({"F2", "End"});
    tmux.type(" X");
    ASSERT_TRUE(tmux.waitForRow(2, "BEGINNING-OF-PROGRAM X")) << tmux.capture();

    ASSERT_EQ(::kill(tmux.panePid(), SIGHUP), 0);
    ASSERT_TRUE(ended(tmux));
    const std::vector<std::string> names = dir.names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(dir.read(name), "BEGINNING-OF-PROGRAM\r\n");
    const std::string copy = names[0] == name ? names[1] : names[0];
    EXPECT_EQ(copy.size(), 251u) << copy;
    EXPECT_EQ(copy.substr(0, 233), name.substr(0, 233));
    EXPECT_EQ(copy[233], '~');
    EXPECT_TRUE(copy.ends_with(".KGB.save")) << copy;
    EXPECT_EQ(dir.read(copy), "BEGINNING-OF-PROGRAM X\r\n");
}

TEST(HangUpTerminal, ARunAtSpeedNineStopsForTheHangUpAndTheTextIsCopied) {
    TempDir dir;
    TmuxSession tmux(command(), dir.path());
    openEditor(tmux);
    // Nine hundred million turns: far longer than the test.
    tmux.type("BEGINNING-OF-PROGRAM ITERATE 30000 TIMES ITERATE 30000 TIMES TURNLEFT");
    tmux.sendKeys({"Enter"});
    tmux.type("END-OF-PROGRAM");
    ASSERT_TRUE(tmux.waitForRow(3, "END-OF-PROGRAM")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    tmux.sendKeys({"F3"});
    ASSERT_TRUE(tmux.waitFor("0=askellus")) << tmux.capture();
    tmux.sendKeys({"9"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(tmux.running());
    EXPECT_EQ(tmux.row(1).rfind("AJO:", 0), 0u) << tmux.capture();  // still running

    ASSERT_EQ(::kill(tmux.panePid(), SIGHUP), 0);
    ASSERT_TRUE(ended(tmux));
    EXPECT_EQ(dir.read("karel.KGB.save"),
              "BEGINNING-OF-PROGRAM ITERATE 30000 TIMES ITERATE 30000 TIMES TURNLEFT\r\n"
              "END-OF-PROGRAM\r\n");
}

TEST(HangUpTerminal, NothingUnsavedLeavesNoFile) {
    TempDir dir;
    TmuxSession tmux(command(), dir.path());
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    ASSERT_EQ(::kill(tmux.panePid(), SIGHUP), 0);
    ASSERT_TRUE(ended(tmux));
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

}  // namespace

// An ordinary user in a directory that takes no file and with a home that does not exist
// (nobody's): the copy goes to the temporary directory, and standard error says where and
// which places refused it first.
TEST(HangUpTerminal, CopyFallsBackToTheTemporaryDirectoryAndSaysWhere) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run Karel as a user without a home";
    TempDir dir;
    TempDir out;
    ::chmod(dir.path().c_str(), 0755);  // root's: nobody may not write here
    const std::string errors = out.at("stderr");
    TmuxSession tmux("exec setpriv --reuid=65534 --regid=65534 --clear-groups " +
                         std::string(KAREL_BINARY) + " 2>" + errors,
                     dir.path());
    openEditor(tmux);
    tmux.type("MOVE");
    ASSERT_TRUE(tmux.waitForRow(2, "MOVE")) << tmux.capture();
    ASSERT_EQ(::kill(tmux.panePid(), SIGTERM), 0);
    ASSERT_TRUE(ended(tmux));
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
    const std::string said = out.read("stderr");
    const std::string prefix = "Karel: Tallentamaton ohjelma tallennettiin tiedostoon /tmp/";
    ASSERT_EQ(said.rfind(prefix, 0), 0u) << said;
    ASSERT_EQ(said.back(), '\n');
    const std::string refusals = " (ei voitu tallentaa: karel.KGB.save: Permission denied; ";
    const std::size_t refused = said.find(refusals);
    ASSERT_NE(refused, std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line";
    const std::string copy = said.substr(prefix.size() - 5, refused - prefix.size() + 5);
    EXPECT_EQ(copy.rfind("/tmp/karel.KGB.save", 0), 0u) << copy;
    std::ifstream in(copy, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "MOVE\r\n");
    struct stat st;
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ::unlink(copy.c_str());
}
