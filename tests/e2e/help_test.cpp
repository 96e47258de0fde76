// The help viewer in a real terminal: Ctrl+A in a menu, paging a longer page, Ctrl+P back.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/temp_dir.h"
#include "tmux_driver.h"

namespace {

using e2e::TmuxSession;

const std::string Karel = KAREL_BINARY;
const char* const HelpKeys = "APUTEKSTI: ^P=palaa takaisin aputekstistä";

// Polls until the pane shows exactly the expected screen again.
bool settlesTo(TmuxSession& tmux, const std::string& expected) {
    auto deadline = std::chrono::steady_clock::now() + e2e::DefaultTimeout;
    while (tmux.capture() != expected) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Googletest builds a new fixture for each test, so each starts Karel in its own directory. The
// session is local to the test body and is therefore destroyed before the directory.
class Help : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
};

TEST_F(Help, CtrlAInTheMainMenuShowsItsPageAndCtrlPGivesTheScreenBack) {
    TmuxSession tmux(Karel, dir.path());
    ASSERT_TRUE(tmux.waitForRow(25, "^A=apu")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    // This capture is the reference for settlesTo, so both the bottom row and the title are waited
    // for first; a half-drawn menu stored here might never come back.
    const std::string menu = tmux.capture();

    tmux.sendKeys({"C-a"});
    ASSERT_TRUE(tmux.waitForRow(25, HelpKeys)) << tmux.capture();
    ASSERT_TRUE(tmux.waitForRow(4, "PÄÄVALIKON APU:")) << tmux.capture();
    // Nothing may follow the title here: a help that fits one page offers no paging key, unlike
    // the world menu's below. The row still begins with the menu's own title, so the help leaves
    // that part uncovered.
    EXPECT_TRUE(tmux.row(1).ends_with("│APU:")) << tmux.row(1);
    EXPECT_TRUE(tmux.row(1).starts_with("PÄÄVALIKKO:")) << tmux.row(1);

    tmux.sendKeys({"C-p"});
    EXPECT_TRUE(settlesTo(tmux, menu)) << tmux.capture();
}

TEST_F(Help, PgDnPagesTheWorldMenuHelpAndCtrlPStaysInTheWorldMenu) {
    TmuxSession tmux(Karel, dir.path());
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitForRow(25, "^O=ohje")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForRow(1, "KENTTÄ:")) << tmux.capture();
    const std::string menu = tmux.capture();

    tmux.sendKeys({"C-a"});
    ASSERT_TRUE(tmux.waitForRow(1, "│APU: PgDn=näyttö alas")) << tmux.capture();
    EXPECT_TRUE(tmux.row(3).ends_with("║ NÄPPÄIMET:")) << tmux.capture();

    tmux.sendKeys({"NPage"});
    // The changed hint shows that the second page is up; the row checks after it read the screen
    // once, without waiting.
    ASSERT_TRUE(tmux.waitForRow(1, "│APU: PgUp=näyttö ylös")) << tmux.capture();
    EXPECT_TRUE(tmux.row(3).ends_with("║ ^P")) << tmux.capture();
    EXPECT_TRUE(tmux.row(4).ends_with("Paluu päävalikkoon. Kenttään tehdyt")) << tmux.capture();
    EXPECT_TRUE(tmux.row(12).ends_with("║")) << tmux.capture();  // past the end: blank

    tmux.sendKeys({"C-p"});
    EXPECT_TRUE(settlesTo(tmux, menu)) << tmux.capture();
    tmux.sendKeys({"C-p"});  // the help's Ctrl+P was not passed on: this one leaves the menu
    EXPECT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
}

}  // namespace
