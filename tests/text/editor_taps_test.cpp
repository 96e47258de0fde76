// Taps on the text pane while the text editor is open move its cursor.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "support/session.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "text_fixture.h"

namespace {

using testing_support::Session;
namespace keys = ui::keys;

// Lines of different kinds for the taps: indented, empty, and one of 60 characters, wider than the
// 40 columns of the pane.
const text_fixture::Lines Text = {
    "BEGINNING-OF-PROGRAM",
    "  MOVE;",
    "",
    text_fixture::numberedLine(4, 60),
};

// The text loaded in the main menu, then the editor opened on it.
struct Editor {
    Session s;
    // The text goes straight into the workspace before the editor opens, so no typed key has moved
    // the cursor or added an indent.
    Editor() {
        text_fixture::loadLines(s.workspace().program, Text);
        s.run({keys::F2, keys::F2});
    }
    int line() {
        const text::TextView& view = s.workspace().textPane.view;
        return view.topLine + view.cursorRow - 1;
    }
};

// A tap at screen cell (x, y) and the text line and column where the cursor should land.
struct TapCase {
    const char* name;
    int x, y;
    int line, column;
};

const TapCase TapCases[] = {
    {"a character", 45, 2, 1, 5},      {"past a line's end", 60, 3, 2, 8},
    {"an empty line", 70, 4, 3, 1},    {"the pane's last column", 80, 5, 4, 40},
    {"below the text", 50, 20, 4, 61},
};

TEST(EditorTaps, ATapPutsTheCursorWhereTheNextKeyActs) {
    for (const TapCase& c : TapCases) {
        // A new program for each case, so an X typed in one does not change the text of the next.
        Editor e;
        e.s.tap(c.x, c.y);
        e.s.run();
        EXPECT_EQ(e.line(), c.line) << c.name;
        EXPECT_EQ(e.s.workspace().textPane.view.cursorColumn, c.column) << c.name;
        EXPECT_EQ(platform::cursorX(), 40 + c.column) << c.name;
        e.s.type("X");
        e.s.run();
        const std::string& typed = e.s.workspace().program.getLine(c.line);
        ASSERT_GE(typed.size(), static_cast<std::size_t>(c.column)) << c.name;
        EXPECT_EQ(typed[static_cast<std::size_t>(c.column - 1)], 'X') << c.name << ": " << typed;
        // One character longer than before: the X was inserted and replaced nothing.
        EXPECT_EQ(typed.size(), Text[static_cast<std::size_t>(c.line - 1)].size() + 1) << c.name;
    }
}

TEST(EditorTaps, TapsOffThePaneAndOutsideTheEditorMoveNothing) {
    Editor e;
    e.s.run({keys::Down, keys::End});
    const platform::CellMemory screen = platform::videoMemory();
    // Just left of the pane, on the left half, on the row above the pane and on the bottom row.
    for (auto [x, y] : {std::pair{40, 3}, {10, 5}, {60, 1}, {76, 25}}) e.s.tap(x, y);
    e.s.run();
    EXPECT_EQ(platform::videoMemory(), screen);
    EXPECT_EQ(e.line(), 2);
    EXPECT_EQ(e.s.workspace().textPane.view.cursorColumn, 8);

    // The text menu shows the pane too, but has no cursor in it.
    e.s.run({keys::CtrlP});
    e.s.tap(45, 2);
    e.s.run({keys::F2});
    EXPECT_EQ(e.line(), 2);
    EXPECT_EQ(e.s.workspace().textPane.view.cursorColumn, 8);
}

TEST(EditorTaps, AnEndLeftOfTheShownColumnsScrollsThePaneBack) {
    Editor e;
    e.s.run({keys::Down, keys::Down, keys::Down, keys::End});
    // End puts the cursor at column 61, after the 60 characters. It has to lie within the 40 shown
    // columns, and 61 - 39 = 22 is the smallest first column that allows it.
    ASSERT_EQ(e.s.workspace().textPane.view.firstColumn, 22);
    e.s.tap(50, 3);  // "  MOVE;" lies wholly left of column 22
    e.s.run();
    EXPECT_EQ(e.line(), 2);
    EXPECT_EQ(e.s.workspace().textPane.view.cursorColumn, 8);
    EXPECT_EQ(e.s.workspace().textPane.view.firstColumn, 1);
    EXPECT_EQ(e.s.rowText(3, 41, 48), "  MOVE; ");
    EXPECT_EQ(e.s.rowText(5, 41, 44), "L4:4");
    EXPECT_EQ(platform::cursorX(), 48);
}

}  // namespace
