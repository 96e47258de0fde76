// A teacher's world designed in the real terminal, then a program run on it.

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "tmux_driver.h"

namespace {

using e2e::TmuxSession;

// The character at column x (1-based) of a UTF-8 row, as UTF-8.
std::string cell(const std::string& row, int x) {
    int column = 0;
    for (std::size_t i = 0; i < row.size();) {
        std::size_t length = 1;
        while (i + length < row.size() &&
               (static_cast<unsigned char>(row[i + length]) & 0xC0) == 0x80)
            ++length;
        if (++column == x) return row.substr(i, length);
        i += length;
    }
    return " ";  // trailing blanks are cut from captured rows
}

// Place (x, y) of the world is drawn at column x, row y + 1.
std::string place(TmuxSession& tmux, int x, int y) { return cell(tmux.row(y + 1), x); }

TEST(WorldDesign, DesignedWallAndBeeperMeetAProgramInTheTerminal) {
    testing_support::TempDir dir;
    TmuxSession tmux(KAREL_BINARY, dir.path());
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitForRow(1, "KENTTÄ:")) << tmux.capture();
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(1, "KENTÄN SUUNNITTELU:  Beepereitä: 0")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForRow(3, "HUOM!")) << tmux.capture();

    // A beeper on (4, 22), east of Karel's start.
    tmux.sendKeys({"Right"});
    for (int i = 0; i < 10; ++i) tmux.sendKeys({"Down"});
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(1, "KENTÄN SUUNNITTELU:  Beepereitä: 1")) << tmux.capture();
    // A wall east of (6, 22): from the border square (7, 23) up to (7, 21).
    tmux.sendKeys({"F1", "Right", "F2", "Up"});
    ASSERT_TRUE(tmux.waitFor("KENTÄN SUUNNITTELU:")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForRow(1, "KENTÄN SUUNNITTELU:" + std::string(20, ' ') + "│"))
        << tmux.capture();
    EXPECT_EQ(place(tmux, 7, 22), "║") << tmux.capture();
    EXPECT_EQ(place(tmux, 7, 23), "╩") << tmux.capture();
    EXPECT_EQ(cell(tmux.row(14), 40), "T") << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "KENTTÄ:")) << tmux.capture();
    EXPECT_EQ(place(tmux, 4, 22), "☺") << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();

    // The program: take the beeper, walk to the wall, leave the beeper there.
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    tmux.sendKeys({"F2"});
    for (const char* line : {"BEGINNING-OF-PROGRAM", "MOVE;", "PICKBEEPER;",
                             "WHILE FRONT-IS-CLEAR DO MOVE;", "PUTBEEPER;", "TURNOFF"}) {
        // tmux takes a ';' that ends an argument for its command separator: a blank after it
        // keeps it, and the editor drops blanks at the end of a line.
        tmux.type(std::string(line) + " ");
        tmux.sendKeys({"Enter"});
    }
    tmux.type("END-OF-PROGRAM");
    ASSERT_TRUE(tmux.waitFor("END-OF-PROGRAM")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();

    tmux.sendKeys({"F3"});
    ASSERT_TRUE(tmux.waitForRow(1, "AJO:")) << tmux.capture();
    tmux.sendKeys({"9"});
    ASSERT_TRUE(tmux.waitFor("TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)"))
        << tmux.capture();
    // Karel stopped at the wall, on the beeper it carried there; the first place is bare.
    EXPECT_EQ(place(tmux, 6, 22), "►") << tmux.capture();
    EXPECT_EQ(place(tmux, 4, 22), "┼") << tmux.capture();
    EXPECT_EQ(place(tmux, 7, 22), "║") << tmux.capture();
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
}

}  // namespace
