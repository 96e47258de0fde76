// A run in a real terminal: a program typed in, F3, single steps, full speed, the TurnOff
// message and back to the main menu.

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "tmux_driver.h"

namespace {

using e2e::TmuxSession;

// The column (1-based) at which a UTF-8 row shows text, or 0.
int columnOf(const std::string& row, const std::string& text) {
    std::size_t at = row.find(text);
    if (at == std::string::npos) return 0;
    int column = 1;
    for (std::size_t i = 0; i < at; ++i)
        column += (static_cast<unsigned char>(row[i]) & 0xC0) != 0x80;
    return column;
}

TEST(RunTerminal, TypedProgramStepsThenRunsToTurnOff) {
    testing_support::TempDir dir;
    TmuxSession tmux(KAREL_BINARY, dir.path());
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(25, "F1=alku F2=loppu")) << tmux.capture();
    // tmux reads an argument that ends in ';' as a command separator: a blank follows it.
    tmux.type("BEGINNING-OF-PROGRAM");
    tmux.sendKeys({"Enter"});
    tmux.type("  ITERATE 5 TIMES MOVE; ");
    tmux.sendKeys({"Enter"});
    tmux.type("TURNOFF");
    tmux.sendKeys({"Enter"});
    tmux.type("END-OF-PROGRAM");
    ASSERT_TRUE(tmux.waitForRow(5, "END-OF-PROGRAM")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(25, "F1=lataa, F2=muokkaa")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();

    tmux.sendKeys({"F3"});
    ASSERT_TRUE(tmux.waitForRow(25, "0=askellus,  1-9=suoritusnopeus,  +=älä näytä suoritusta"))
        << tmux.capture();
    EXPECT_EQ(columnOf(tmux.row(1), "AJO:"), 1);
    EXPECT_EQ(columnOf(tmux.row(23), "►"), 2) << "nothing happens before a key";
    // The ITERATE, then one MOVE a key.
    tmux.sendKeys({"Enter", "Enter"});
    ASSERT_TRUE(tmux.waitForRow(23, "┼─►")) << tmux.row(23);
    EXPECT_EQ(columnOf(tmux.row(23), "►"), 4);
    tmux.sendKeys({"x"});
    ASSERT_TRUE(tmux.waitFor("┼─┼─►")) << tmux.row(23);
    EXPECT_EQ(columnOf(tmux.row(23), "►"), 6);

    tmux.sendKeys({"9"});
    ASSERT_TRUE(tmux.waitForRow(13, "TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)"))
        << tmux.capture();
    EXPECT_EQ(columnOf(tmux.row(23), "►"), 12) << "five MOVEs in all";
    tmux.sendKeys({"Space"});
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForRow(25, "F1=kenttä, F2=teksti, F3=ajo")) << tmux.capture();
    EXPECT_EQ(columnOf(tmux.row(23), "►"), 12) << "the world stays as the run left it";
}

// Keys typed ahead in single-step mode wait for their instructions while an empty loop looks
// at the keyboard; an Esc behind them is still found in an endless one.
TEST(RunTerminal, EmptyLoopsLeaveTypedAheadStepsAndAnswerEsc) {
    testing_support::TempDir dir;
    TmuxSession tmux(KAREL_BINARY, dir.path());
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    tmux.sendKeys({"F2", "F2"});
    ASSERT_TRUE(tmux.waitForRow(25, "F1=alku F2=loppu")) << tmux.capture();
    for (const char* line : {"BEGINNING-OF-PROGRAM", "  ITERATE 5000 TIMES BEGIN END; ",
                             "MOVE; MOVE; ", "WHILE FRONT-IS-CLEAR DO BEGIN END"}) {
        tmux.type(line);
        tmux.sendKeys({"Enter"});
    }
    tmux.type("END-OF-PROGRAM");
    ASSERT_TRUE(tmux.waitForRow(6, "END-OF-PROGRAM")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();

    tmux.sendKeys({"F3"});
    ASSERT_TRUE(tmux.waitForRow(25, "0=askellus")) << tmux.capture();
    tmux.sendKeys({"Space", "Space", "Space"});  // the ITERATE and the two MOVEs
    ASSERT_TRUE(tmux.waitForRow(23, "┼─┼─►")) << tmux.row(23);
    EXPECT_EQ(columnOf(tmux.row(23), "►"), 6);
    tmux.sendKeys({"Space"});  // the WHILE, for ever
    tmux.sendKeys({"Space", "Space", "Escape"});
    ASSERT_TRUE(tmux.waitFor("Haluatko keskeyttää ohjelman ajon")) << tmux.capture();
    tmux.sendKeys({"k"});
    EXPECT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
}

}  // namespace
