// The text editor in a real terminal: a program typed into the real binary, and the keys
// that come as escape sequences (Ctrl+arrows, Home, End, Del, Ins) and as UTF-8 (ä).

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "tmux_driver.h"

namespace {

using e2e::TmuxSession;

// Characters from..to (1-based) of a UTF-8 row, blank-filled to their full width.
std::string columns(const std::string& row, int from, int to) {
    std::string out;
    int column = 0;
    for (std::size_t i = 0; i < row.size(); ++i) {
        auto c = static_cast<unsigned char>(row[i]);
        if ((c & 0xC0) != 0x80) ++column;
        if (column >= from && column <= to) out += row[i];
    }
    int shown = column < from ? 0 : std::min(column, to) - from + 1;
    return out + std::string(static_cast<std::size_t>(to - from + 1 - shown), ' ');
}

std::string pane(const std::string& utf8) {
    int count = 0;
    for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
    return utf8 + std::string(static_cast<std::size_t>(40 - count), ' ');
}

TEST(TextEditorTerminal, TypedProgramAndLineKeys) {
    testing_support::TempDir dir;
    TmuxSession tmux(KAREL_BINARY, dir.path());
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(25, "F1=alku F2=loppu")) << tmux.capture();

    // Enter indents each new line like the one above.
    tmux.type("BEGINNING-OF-PROGRAM");
    tmux.sendKeys({"Enter"});
    tmux.type("  BEGINNING-OF-EXECUTION");
    tmux.sendKeys({"Enter"});
    // tmux reads an argument that ends in ';' as a command separator; the editor drops the
    // trailing blank again.
    tmux.type("  MOVE; ");
    tmux.sendKeys({"Enter"});
    tmux.type("TURNOFF");
    ASSERT_TRUE(tmux.waitForRow(5, "TURNOFF")) << tmux.capture();
    EXPECT_EQ(columns(tmux.row(2), 41, 80), pane("BEGINNING-OF-PROGRAM"));
    EXPECT_EQ(columns(tmux.row(3), 41, 80), pane("  BEGINNING-OF-EXECUTION"));
    EXPECT_EQ(columns(tmux.row(4), 41, 80), pane("    MOVE;"));
    EXPECT_EQ(columns(tmux.row(5), 41, 80), pane("    TURNOFF"));

    // Ctrl+Left from the end lands on the last character, Ctrl+Right from column 1 on the word.
    tmux.sendKeys({"C-Left"});
    tmux.type("x");
    tmux.sendKeys({"Home", "C-Right"});
    tmux.type("y");
    tmux.sendKeys({"End"});
    tmux.type("!");
    ASSERT_TRUE(tmux.waitForRow(5, "yTURNOFxF!")) << tmux.capture();
    EXPECT_EQ(columns(tmux.row(5), 41, 80), pane("    yTURNOFxF!"));

    // Del at column 1, then overwrite mode: z and ä replace the next two characters.
    tmux.sendKeys({"Home", "DC", "IC"});
    ASSERT_TRUE(tmux.waitForRow(25, "│OVR")) << tmux.row(25);
    tmux.type("zä");
    ASSERT_TRUE(tmux.waitForRow(5, "zä yTURNOFxF!")) << tmux.capture();
    EXPECT_EQ(columns(tmux.row(5), 41, 80), pane("zä yTURNOFxF!"));

    // Back to insert mode; Backspace at column 1 joins with the line above.
    tmux.sendKeys({"IC", "Home", "BSpace"});
    ASSERT_TRUE(tmux.waitForRow(4, "MOVE;zä")) << tmux.capture();
    EXPECT_EQ(columns(tmux.row(4), 41, 80), pane("    MOVE;zä yTURNOFxF!"));
    EXPECT_EQ(columns(tmux.row(5), 41, 80), pane(""));

    // Ctrl+P leaves to the text menu, which keeps the text on screen.
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(25, "F1=lataa")) << tmux.capture();
    EXPECT_EQ(columns(tmux.row(2), 41, 80), pane("BEGINNING-OF-PROGRAM"));
}

}  // namespace
