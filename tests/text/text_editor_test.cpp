/*
 * Drives the text editor pane key by key on a headless console and checks the text, the cursor,
 * the scroll position and the cells on screen. A test fills the program text, starts the editor
 * with open() and then feeds it key lists through keys(); control comes back when the editor waits
 * for a key, so the checks see a settled state. Two tables of cases cover cursor movement and text
 * changes, and single tests cover marking, sideways scrolling, the line limit and leaving the
 * editor. The last test installs a console of its own to see how redrawing and key reading
 * interleave.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/session.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "text_fixture.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

using text_fixture::Lines;
using text_fixture::loadLines;
using text_fixture::loadNumbered;
using text_fixture::numberedLine;
using text_fixture::textLines;
namespace keys = ui::keys;
using Keys = std::vector<ui::KeyEvent>;

// Makes one plain key per byte. The cast keeps CP437 letters such as \x84 at 0x84 where char is
// signed and would otherwise give a negative value.
Keys typed(const std::string& s) {
    Keys out;
    for (char c : s) out.push_back(keys::plain(static_cast<std::uint8_t>(c)));
    return out;
}

Keys repeat(ui::KeyEvent key, int times) { return Keys(static_cast<std::size_t>(times), key); }

// Lets the case tables chain key lists. A bare brace list cannot be an operand of +, which is why
// the tables spell out Keys{...}.
Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs the editor on the headless console; the test gets control whenever it waits.
class EditorTest : public ::testing::Test, public text_fixture::TextOnScreen {
  protected:
    int currentLine() const { return pane.view.topLine + pane.view.cursorRow - 1; }
    // May be called again once the editor has ended; the pane and the text belong to the fixture,
    // so their state carries over to the next run.
    void open() {
        headless().startProgram([this] {
            pane.textEditor();
            return 0;
        });
    }
    // Queues the whole list before resuming once, so the checks that follow see only the state
    // after the last key. Calls such as keys({keys::F3}) work because lookup before :: ignores
    // functions and finds the namespace alias.
    void keys(const Keys& list) {
        for (ui::KeyEvent key : list) press(key);
        headless().resume();
    }
    // Every pane row shows its line from firstColumn on, or blanks below the text.
    void expectPaneShowsView() const {
        for (int r = 1; r <= text::PaneRows; ++r) {
            int n = pane.view.topLine + r - 1;
            std::string shown = n <= program.lineCount() ? program.getLine(n) : "";
            // The minimum guards substr, which throws when the start lies beyond the end: a line
            // shorter than the scrolled-off part must give an empty string instead.
            shown = shown.substr(std::min<std::size_t>(shown.size(), pane.view.firstColumn - 1));
            shown.resize(40, ' ');
            // Pane row r is screen row r + 1. The conversion to UTF-8 comes after the cutting and
            // padding, while one byte is still one column.
            EXPECT_EQ(rowText(r + 1, 41, 80), platform::cp437ToUtf8(shown)) << "row " << r;
        }
    }
    // Draws the attributes of a pane row as 40 characters, '#' for highlighted, so that a failure
    // shows which columns differ from what marked() gives.
    std::string highlight(int row) const {
        std::string out;
        for (int x = 41; x <= 80; ++x)
            out += attrAt(x, row + 1) == screen.colours.barAttr ? '#' : '.';
        return out;
    }
    // The expected counterpart of highlight(), in screen columns 41-80. A range outside them, such
    // as marked(0, 0), gives a row without any highlight.
    static std::string marked(int fromX, int toX) {
        std::string out;
        for (int x = 41; x <= 80; ++x) out += x >= fromX && x <= toX ? '#' : '.';
        return out;
    }
};

struct MoveCase {
    const char* name;
    int lines;
    Keys keys;
    int topLine, cursorRow;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes of the structure.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class EditorMoves : public EditorTest, public ::testing::WithParamInterface<MoveCase> {};

// Moving must leave the text unmodified, and the hardware cursor must follow the view: it stands
// one screen row below cursorRow.
TEST_P(EditorMoves, ScrollJustFarEnoughAndStayOnText) {
    const MoveCase& c = GetParam();
    loadNumbered(program, c.lines, 50);
    open();
    keys(c.keys);
    EXPECT_EQ(pane.view.topLine, c.topLine);
    EXPECT_EQ(pane.view.cursorRow, c.cursorRow);
    expectPaneShowsView();
    EXPECT_EQ(platform::cursorY(), c.cursorRow + 1);
    EXPECT_FALSE(program.modified);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditorMoves,
    ::testing::Values(
        MoveCase{"DownInsidePane", 40, repeat(keys::Down, 22), 1, 23},
        MoveCase{"DownAtRow23ScrollsOneLine", 40, repeat(keys::Down, 23), 2, 23},
        MoveCase{"DownOnLastLineStays", 5, repeat(keys::Down, 9), 1, 5},
        MoveCase{"UpOnFirstLineStays", 5, {keys::Up}, 1, 1},
        MoveCase{"PgDnFromRow5", 40, repeat(keys::Down, 4) + Keys{keys::PgDn}, 5, 23},
        MoveCase{"PgDnBeyondTextStopsOnLastLine", 10, {keys::PgDn}, 1, 10},
        MoveCase{"PgUpFromLine27", 40, repeat(keys::Down, 4) + Keys{keys::PgDn, keys::PgUp}, 5, 1},
        MoveCase{"PgUpBeyondStartStopsOnFirstLine", 40, repeat(keys::Down, 10) + Keys{keys::PgUp},
                 1, 1},
        MoveCase{"CtrlPgDnPutsLastLineFirst", 40, {keys::CtrlPgDn}, 40, 1},
        MoveCase{"UpAfterCtrlPgDnScrollsBackOne", 40, {keys::CtrlPgDn, keys::Up, keys::Up}, 38, 1},
        MoveCase{"CtrlPgUpGoesToTop", 40, repeat(keys::Down, 30) + Keys{keys::CtrlPgUp}, 1, 1}),
    [](const ::testing::TestParamInfo<MoveCase>& param) { return std::string(param.param.name); });

// One run of keys over a small text. The flag defaults to true because only the Backspace at the
// very start of the text changes nothing.
struct EditKeysCase {
    const char* name;
    Lines before;
    Keys keys;
    Lines after;
    int line, column;  // the cursor afterwards
    bool modified = true;
};

void PrintTo(const EditKeysCase& c, std::ostream* os) { *os << c.name; }

class EditorEdits : public EditorTest, public ::testing::WithParamInterface<EditKeysCase> {};

TEST_P(EditorEdits, ChangeTextAndMoveCursor) {
    const EditKeysCase& c = GetParam();
    loadLines(program, c.before);
    open();
    keys(c.keys);
    EXPECT_EQ(textLines(program), c.after);
    EXPECT_EQ(currentLine(), c.line);
    EXPECT_EQ(pane.view.cursorColumn, c.column);
    EXPECT_EQ(program.modified, c.modified);
    expectPaneShowsView();
    // Column firstColumn is drawn at screen column 41. After the join onto the long line, column
    // 51 with firstColumn 12 gives 80.
    EXPECT_EQ(platform::cursorX(), c.column - pane.view.firstColumn + 41);
}

const Lines FiveLines{"one", "two", "three", "four", "five"};

// Enter copies the indentation: after "  MOVE;" the new line starts at column 3, and seven letters
// of TURNOFF lead to column 10. A cut across lines does not join what remains. In
// MarkCutPasteTwice it leaves "AB" and "KL"; the first paste at the end of "AB" gives "ABCDEF",
// "GHI", "J", "KL" with the cursor at (3,1), and the second paste there puts its own "J" before
// the old one. A paste within one line leaves the cursor in place, so three pastes of "BC" at
// column 4 stack up.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditorEdits,
    ::testing::Values(
        EditKeysCase{"TypingWithAutomaticIndentation",
                     {""},
                     typed("BEGIN") + Keys{keys::Enter} + typed("  MOVE;") + Keys{keys::Enter} +
                         typed("TURNOFF"),
                     {"BEGIN", "  MOVE;", "  TURNOFF"},
                     3,
                     10},
        EditKeysCase{"EnterInsideLineSplitsIt",
                     {"    MOVE;"},
                     repeat(keys::Right, 8) + Keys{keys::Enter},
                     {"    MOVE", "    ;"},
                     2,
                     5},
        EditKeysCase{"BackspaceAtColumnOneJoinsWithLineAbove",
                     FiveLines,
                     repeat(keys::Down, 4) + Keys{keys::Backspace},
                     {"one", "two", "three", "fourfive"},
                     4,
                     5},
        EditKeysCase{"BackspaceAtColumnTwoDeletesOnly",
                     FiveLines,
                     repeat(keys::Down, 4) + Keys{keys::Right, keys::Backspace},
                     {"one", "two", "three", "four", "ive"},
                     5,
                     1},
        EditKeysCase{"BackspaceAtStartOfTextDoesNothing",
                     {"ab", "cd"},
                     {keys::Backspace},
                     {"ab", "cd"},
                     1,
                     1,
                     false},
        EditKeysCase{"F5DeletesCurrentLine",
                     FiveLines,
                     Keys{keys::Down, keys::F5},
                     {"one", "three", "four", "five"},
                     2,
                     1},
        EditKeysCase{
            "F5OnLastLineMovesCursorUp", {"a", "b"}, Keys{keys::Down, keys::F5}, {"a"}, 1, 1},
        EditKeysCase{"TypingCP437Letters", {""}, typed("k\x84yt\x94"), {"k\x84yt\x94"}, 1, 6},
        // cut (1,3)-(3,2), paste it back at (1,3), and again at the cursor that left, (3,1)
        EditKeysCase{"MarkCutPasteTwice",
                     {"ABCDEF", "GHI", "JKL"},
                     Keys{keys::Right, keys::Right, keys::F1, keys::Down, keys::Down, keys::Left,
                          keys::F2, keys::F3, keys::Up, keys::End, keys::F4, keys::F4},
                     {"ABCDEF", "GHI", "CDEF", "GHI", "JJ", "KL"},
                     5,
                     1},
        EditKeysCase{"PasteOfOneLineKeepsCursor",
                     {"ABCDEF"},
                     Keys{keys::Right, keys::F1, keys::Right, keys::Right, keys::F2, keys::F3,
                          keys::F4, keys::F4, keys::F4},
                     {"ADEBCBCBCF"},
                     1,
                     4},
        EditKeysCase{"JoinOntoLongLineScrollsSideways",
                     {std::string(50, 'a'), "bc"},
                     Keys{keys::Down, keys::Backspace},
                     {std::string(50, 'a') + "bc"},
                     1,
                     51}),
    [](const ::testing::TestParamInfo<EditKeysCase>& param) {
        // Becomes part of the test's name, so the names in the table must be unique and made of
        // letters and digits.
        return std::string(param.param.name);
    });

// The pane shows 40 columns, here 12 to 51, so the join point lands on its right edge.
TEST_F(EditorTest, JoinOntoLongLineShowsTheJoinPoint) {
    loadLines(program, {std::string(50, 'a'), "bc"});
    open();
    keys({keys::Down, keys::Backspace});
    EXPECT_EQ(pane.view.firstColumn, 12);  // column 51 - 39
    EXPECT_EQ(platform::cursorX(), 80);
}

// The Down after F2 takes the cursor away from the mark, so the highlight checked here belongs to
// the mark and not to the cursor.
TEST_F(EditorTest, MarkFromLine2Column5ToLine4Column3IsHighlighted) {
    loadNumbered(program, 6, 60);
    open();
    keys(Keys{keys::Down} + repeat(keys::Right, 4) + Keys{keys::F1, keys::Down, keys::Down} +
         repeat(keys::Left, 2) + Keys{keys::F2, keys::Down});
    EXPECT_EQ(program.mark, (text::SourceSpan{2, 5, 4, 3}));
    EXPECT_EQ(highlight(1), marked(0, 0));
    // Column 5 is screen column 41 + 4 = 45. The highlight runs on to the pane's edge, as the mark
    // continues on the next line.
    EXPECT_EQ(highlight(2), marked(45, 80));
    EXPECT_EQ(highlight(3), marked(41, 80));
    // The end of a mark is exclusive: it stands at column 3, so only columns 1 and 2 are
    // highlighted.
    EXPECT_EQ(highlight(4), marked(41, 42));
    EXPECT_EQ(highlight(5), marked(0, 0));

    keys({keys::F3});
    EXPECT_EQ(program.mark, text::SourceSpan{});
    for (int r = 1; r <= text::PaneRows; ++r) EXPECT_EQ(highlight(r), marked(0, 0)) << r;
    EXPECT_EQ(textLines(program),
              (Lines{numberedLine(1, 60), numberedLine(2, 60).substr(0, 4),
                     numberedLine(4, 60).substr(2), numberedLine(5, 60), numberedLine(6, 60)}));
}

TEST_F(EditorTest, MarkKeysNormalise) {
    loadLines(program, {"abcdef", "ghijkl"});
    open();
    // F1 on an empty mark makes an empty mark at the cursor; F2 before the start exchanges.
    keys(Keys{keys::Down, keys::Right, keys::F1});
    EXPECT_EQ(program.mark, (text::SourceSpan{2, 2, 2, 2}));
    // The cursor goes up to (1,2), which is before the start at (2,2), so the two ends change
    // places.
    keys(Keys{keys::Up, keys::F2});
    EXPECT_EQ(program.mark, (text::SourceSpan{1, 2, 2, 2}));
    // F1 on an existing mark moves only its start
    keys(Keys{keys::Right, keys::Right, keys::F1});
    // The new start (1,4) still precedes the end (2,2), so nothing is exchanged.
    EXPECT_EQ(program.mark, (text::SourceSpan{1, 4, 2, 2}));
}

// The view scrolls just far enough to keep the cursor on the last pane column: column 45 gives
// firstColumn 45 - 39 = 6, and End on a line of 70 characters goes to column 71, which gives 32.
TEST_F(EditorTest, ScrollingSidewaysMovesEveryRow) {
    loadNumbered(program, 3, 70);
    open();
    keys(Keys{keys::Down} + repeat(keys::Right, 44));
    EXPECT_EQ(pane.view.cursorColumn, 45);
    EXPECT_EQ(pane.view.firstColumn, 6);
    expectPaneShowsView();
    EXPECT_EQ(platform::cursorX(), 80);
    keys({keys::End});
    EXPECT_EQ(pane.view.firstColumn, 32);
    expectPaneShowsView();
    keys({keys::Home});
    EXPECT_EQ(pane.view.firstColumn, 1);
    expectPaneShowsView();
}

TEST_F(EditorTest, EnterAtThousandLinesDoesNothing) {
    loadNumbered(program, 1000, 10);
    open();
    keys({keys::Right, keys::Enter});
    EXPECT_EQ(program.lineCount(), 1000);
    EXPECT_EQ(program.getLine(1), numberedLine(1, 10));
    EXPECT_EQ(currentLine(), 1);
    EXPECT_EQ(pane.view.cursorColumn, 2);
}

TEST_F(EditorTest, CtrlPLeavesAndKeepsEverythingForTheNextVisit) {
    loadNumbered(program, 40, 20);
    open();
    keys(repeat(keys::Down, 30) + Keys{keys::Right, keys::F1, keys::Right, keys::CtrlP});
    ASSERT_TRUE(headless().programEnded());
    EXPECT_EQ(platform::cursorX(), 1);
    EXPECT_EQ(platform::cursorY(), 1);
    // Copies, taken before the second visit can change the originals.
    text::TextView left = pane.view;
    text::SourceSpan mark = program.mark;
    open();
    EXPECT_EQ(pane.view.topLine, left.topLine);
    EXPECT_EQ(pane.view.cursorRow, left.cursorRow);
    // Two Rights from column 1. The F1 between them set the mark, which by itself does not count
    // as a change of the text.
    EXPECT_EQ(pane.view.cursorColumn, 3);
    EXPECT_EQ(program.mark, mark);
    EXPECT_FALSE(program.modified);
}

// A console that notes, at every key read, how far the pane's redraw had got.
class RecordingConsole : public platform::HeadlessConsole {
  public:
    // Must be set before the first key read, which uses it unchecked. It cannot come through a
    // constructor, since the console is installed before the pane exists.
    const text::TextPane* pane = nullptr;
    std::vector<int> redrawRowAtRead;
    // Notes the row before handing over to the base class, which may wait, so the entry tells the
    // state at the moment the editor asked for the key.
    platform::KeyPress readKeyPress() override {
        redrawRowAtRead.push_back(pane->view.nextRedrawRow);
        return HeadlessConsole::readKeyPress();
    }
};

TEST(EditorRedraw, KeyPressedDuringFullRepaintIsHandledFirst) {
    RecordingConsole console;
    platform::installBackend(&console);
    ui::Screen screen;
    text::ProgramText program;
    text_fixture::CountingTaskText taskText;
    text::TextPane pane(screen, program, taskText);
    console.pane = &pane;
    loadNumbered(program, 60, 30);
    console.startProgram([&pane] {
        pane.textEditor();
        return 0;
    });
    // The first PgDn moves the cursor to row 23, the second scrolls: a full repaint.
    console.pushKey(keys::PgDn);
    console.pushKey(keys::PgDn);
    console.pushKey(keys::plain('x'), 3);  // ready after three polls of the repaint
    console.resume();
    // Three keys and the final wait make four reads. This is an ASSERT because the entries are
    // indexed below.
    ASSERT_EQ(console.redrawRowAtRead.size(), 4u);
    EXPECT_EQ(console.redrawRowAtRead[0], 24);  // the first paint finished before the keys
    EXPECT_EQ(console.redrawRowAtRead[1], 24);
    EXPECT_GT(console.redrawRowAtRead[2], 1);
    EXPECT_LT(console.redrawRowAtRead[2], 10);  // 'x' read with most of the pane still due
    EXPECT_EQ(console.redrawRowAtRead[3], 24);  // and the rest drawn after it
    EXPECT_EQ(pane.view.topLine, 23);
    std::string typedInto = numberedLine(45, 30);
    typedInto.insert(0, 1, 'x');
    EXPECT_EQ(program.getLine(45), typedInto);
    EXPECT_EQ(platform::cellAt(41, 24).character, 'x');
    EXPECT_EQ(platform::cellAt(41, 2).character, 'L');
    // The program uses the local pane and console, so it is stopped before they go out of scope;
    // then the global backend pointer to this console is cleared.
    console.stopProgram();
    platform::installBackend(nullptr);
}

}  // namespace
