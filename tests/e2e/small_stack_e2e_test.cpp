// The real program under tight limits: an address space too small for the full logic stack
// and a 128 KiB stack from the shell. Deep programs compile or get their message; nothing
// crashes, and the program ends in order.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "tmux_driver.h"

namespace {

using e2e::TmuxSession;
using testing_support::TempDir;

// levels IFs, four to a line, around a TURNOFF.
std::string nestedIfs(int levels) {
    std::string text = "BEGINNING-OF-PROGRAM\r\n";
    for (int done = 0; done < levels; done += 4) {
        for (int i = done; i < levels && i < done + 4; ++i) text += "IF FACING-EAST THEN ";
        text += "\r\n";
    }
    return text + "TURNOFF END-OF-PROGRAM\r\n";
}

struct LimitCase {
    const char* name;
    int levels;
    const char* shown;       // what the screen shows after F3
    const char* closingKey;  // what ends the run or closes its message
};

std::ostream& operator<<(std::ostream& out, const LimitCase& c) { return out << c.name; }

class TightLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(TightLimits, DeepProgramRunsOrGetsItsMessageAndKarelEndsInOrder) {
    const LimitCase& c = GetParam();
    TempDir dir;
    dir.write("deep.kgb", nestedIfs(c.levels));
    TmuxSession tmux(
        std::string("ulimit -c 0; ulimit -v 900000; ulimit -s 128; exec ") + KAREL_BINARY,
        dir.path());
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTIN LATAUS:")) << tmux.capture();
    tmux.type("deep.kgb");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForRow(2, "BEGINNING-OF-PROGRAM")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    tmux.sendKeys({"F3"});
    ASSERT_TRUE(tmux.waitFor(c.shown)) << tmux.capture();
    tmux.sendKeys({c.closingKey});
    if (std::string(c.closingKey) == "Escape") {
        ASSERT_TRUE(tmux.waitFor("Haluatko keskeyttää ohjelman ajon")) << tmux.capture();
        tmux.sendKeys({"k"});
    }
    // A compile error leads to the editor; Ctrl+P climbs back to the main menu.
    for (int i = 0; i < 3 && !tmux.waitForRow(1, "PÄÄVALIKKO:", e2e::DefaultTimeout / 5); ++i)
        tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitFor("(K/E)?")) << tmux.capture();
    tmux.sendKeys({"k"});
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.capture();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, TightLimits,
    ::testing::Values(LimitCase{"1400 levels run", 1400, "ESC=keskeytys", "Escape"},
                      LimitCase{"3988 levels fill the array", 3988,
                                "Liian suuri ohjelma (ylittää kääntäjän kapasiteetin)", "Enter"}));

}  // namespace
