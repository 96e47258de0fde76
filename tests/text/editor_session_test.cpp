/*
 * Drives the whole program through its menus and checks what the text editor leaves in the text,
 * on the screen and at the cursor. A Session starts the program, keys are queued with press and
 * type, and run lets the program work through them until it waits again. Expectations therefore
 * come after a run, since queued keys have had no effect before it. From the main menu F2 twice
 * opens the editor and CtrlP twice leads back.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "support/session.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "text/text_commands.h"
#include "ui/screen.h"

namespace {

using testing_support::Session;
namespace keys = ui::keys;

// Counts characters, not bytes, by leaving out UTF-8 continuation bytes (10xxxxxx): PÄÄ is 5 bytes
// but 3 characters. The text must not be longer than width, or the difference turns negative and
// the cast makes it huge.
std::string padded(const std::string& utf8, int width) {
    int count = 0;
    for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
    return utf8 + std::string(static_cast<std::size_t>(width - count), ' ');
}

TEST(EditorSession, StartUpDrawsTheEmptyPaneAndSetsThePattern) {
    Session s;
    EXPECT_EQ(s.workspace().programFile.pattern, "*.KGB");
    EXPECT_EQ(s.workspace().programFile.fileName, "");
    EXPECT_EQ(s.workspace().program.lineCount(), 1);
    EXPECT_FALSE(s.workspace().program.modified);
    EXPECT_EQ(s.workspace().textPane.view.nextRedrawRow, 24);
    for (int y = 2; y <= 24; ++y) EXPECT_EQ(s.rowText(y, 41, 80), std::string(40, ' '));
}

TEST(EditorSession, TypedProgramStaysAndEditorReopensWhereItWasLeft) {
    Session s;
    s.run({keys::F2, keys::F2});
    EXPECT_EQ(
        s.rowText(25, 1, 76),
        padded("F1=alku F2=loppu F3=leikkaa F4=liimaa F5=rivi_pois ^O=ohje ^P=palaa ^A=Apu", 76));
    EXPECT_EQ(s.rowText(1, 1, 7), "TEKSTI:");
    // Enter indents each new line like the one above.
    for (const char* line : {"BEGINNING-OF-PROGRAM", "  BEGINNING-OF-EXECUTION", "  MOVE;"}) {
        s.type(line);
        s.press(keys::Enter);
    }
    s.type("TURNOFF");
    s.run({keys::CtrlP, keys::CtrlP});
    EXPECT_EQ(s.rowText(1, 1, 11), "PÄÄVALIKKO:");
    // The typed indents add up: MOVE; was typed with 2 spaces under a line that starts with 2,
    // which gives 4, and TURNOFF was typed with none and takes over the 4.
    const char* expected[] = {"BEGINNING-OF-PROGRAM", "  BEGINNING-OF-EXECUTION", "    MOVE;",
                              "    TURNOFF"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.workspace().program.getLine(i + 1), expected[i]);
        EXPECT_EQ(s.rowText(i + 2, 41, 80), padded(expected[i], 40));
    }
    EXPECT_EQ(s.workspace().program.lineCount(), 4);
    EXPECT_TRUE(s.workspace().program.modified);

    s.run({keys::F2, keys::F2});
    EXPECT_EQ(platform::cursorX(), 52);  // after "    TURNOFF"
    EXPECT_EQ(platform::cursorY(), 5);
    s.type("!");
    s.run({keys::Up, keys::End});
    s.type("!");
    s.run();
    EXPECT_EQ(s.workspace().program.getLine(4), "    TURNOFF!");
    EXPECT_EQ(s.workspace().program.getLine(3), "    MOVE;!");
    EXPECT_EQ(s.rowText(5, 41, 52), "    TURNOFF!");
}

// Columns 41-80 of row y as 'm' for a cell in the mark's colour and '.' for any other.
std::string markCells(const Session& s, int y) {
    std::string cells;
    for (int x = 41; x <= 80; ++x)
        cells += s.attrAt(x, y) == s.workspace().screen.colours.barAttr ? 'm' : '.';
    // Drops the unmarked cells after the last 'm'. Without any mark find_last_of gives npos, npos
    // + 1 wraps to 0, and the result is empty.
    return cells.substr(0, cells.find_last_of('m') + 1);
}

// The line editor draws the cursor's row while it waits for a key: with the mark on it.
TEST(EditorSession, CompileErrorWordStaysMarkedOnTheCursorsRow) {
    Session s;
    s.run({keys::F2, keys::F2});
    for (const char* line : {"BEGINNING-OF-PROGRAM", "  MOVE;", "HOP", "END-OF-PROGRAM"}) {
        s.type(line);
        s.press(keys::Enter);
    }
    // CtrlP twice returns to the main menu, where F3 compiles and stops at the unknown word HOP.
    s.run({keys::CtrlP, keys::CtrlP, keys::F3});
    ASSERT_EQ(s.rowText(13, 34, 47), "Kirjoitusvirhe");
    s.run({keys::Enter});
    ASSERT_EQ(s.rowText(25, 1, 9), "F1=alku F");
    EXPECT_EQ(platform::cursorY(), 4) << "the cursor on the error's line";
    EXPECT_EQ(markCells(s, 4), "..mmm") << "HOP, indented like the line above";
}

TEST(EditorSession, BlockMarkOnTheCursorsRowStaysVisible) {
    Session s;
    s.run({keys::F2, keys::F2});
    s.type("MOVE; MOVE");
    // The mark starts at column 1 and ends before column 7, where CtrlRight stops at the second
    // MOVE. Columns 1 to 6 are marked and the cursor stands at 40 + 7.
    s.run({keys::Home, keys::F1, keys::CtrlRight, keys::F2});
    EXPECT_EQ(platform::cursorX(), 47);
    EXPECT_EQ(markCells(s, 2), "mmmmmm");
    s.run({keys::Right});
    EXPECT_EQ(markCells(s, 2), "mmmmmm") << "and after the next key";
}

}  // namespace
