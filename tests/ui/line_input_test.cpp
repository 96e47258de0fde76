/*
 * Checks the one-line text editor a step at a time: keys are queued on a simulated console, and
 * each call of editLineStep shows the field, takes its input and updates the caller's text, cursor
 * and first visible position in place. The table of cases looks at that state, the bells and the
 * reported change after one or more steps. The separate tests at the end look at what a single
 * step shows, which key it returns and how it treats the insert mode, which is kept in the Screen
 * and not in the caller's variables.
 */
#include "ui/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

using testing_support::Console;
namespace keys = ui::keys;
using Keys = std::vector<ui::KeyEvent>;

// The cast keeps CP437 letters whole: where char is signed, "\x84" would otherwise reach plain as
// a negative number.
Keys typed(const std::string& s) {
    Keys out;
    for (char c : s) out.push_back(keys::plain(static_cast<std::uint8_t>(c)));
    return out;
}

struct StepCase {
    const char* name;
    std::string text;
    // Both count characters of the text from 1; first is the one shown at the field's left edge.
    // The cursor may stand beyond the end of the text: with "ab" and cursor 5, typing x gives "ab
    // x", the gap filled with spaces.
    int cursor, first;
    // When true, typing pushes the rest to the right: x at 2 in "abc" gives "axbc", and when false
    // "axc". Tab counts as four spaces in either mode, so overwriting at 2 in "abcdefgh" gives "a
    // fgh".
    bool insert;
    Keys keys;  // one step each
    // The width is the number of columns shown, while maxLength limits both the text and the
    // cursor. With a maximum of 5, typing x at 5 after "abcd" gives "abcdx", but the cursor stays
    // at 5 and the bell sounds. Inserting x at 1 into the full "abcde" drops the last letter and
    // gives "xabcd".
    int width, maxLength;
    // Spaces typed at the end are not in the text yet: a space after "ab" leaves "ab" and moves
    // the cursor to 4. They appear once another character follows, so a space and then x give "ab
    // x".
    std::string after;
    int cursorAfter, firstAfter;
    // Counted over all the steps of the case, unlike changed, which is the last step's alone.
    int beeps;
    // True doesn't prove that the text differs: a space or Tab at the end and Del beyond the end
    // report a change although the text comes out the same.
    bool changed;  // what the last step says of the text
};

// GoogleTest finds this function by its name and uses it to print a parameter, so a failure shows
// the case's name and not the raw bytes of the struct.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// Console supplies the key queue and the bell count, and the parameter supplies the case.
class LineStep : public ::testing::TestWithParam<StepCase>, public Console {};

TEST_P(LineStep, AppliesKeys) {
    const StepCase& c = GetParam();
    ui::Screen screen;
    screen.setInsertMode(c.insert);
    // Copies, because the parameter is const and editLineStep changes all three through
    // references.
    platform::Text text = c.text;
    auto cursor = static_cast<std::int16_t>(c.cursor);
    auto first = static_cast<std::int16_t>(c.first);
    ui::LineStep step;
    // One key is queued for each call, and text, cursor and first carry over from step to step, so
    // a case with several keys also tests that the state left by one step suits the next.
    for (ui::KeyEvent key : c.keys) {
        press(key);
        step =
            ui::editLineStep(screen, 10, 5, c.width, c.maxLength, text, cursor, first, '_', 0x70);
    }
    EXPECT_EQ(text, c.after);
    EXPECT_EQ(cursor, c.cursorAfter);
    EXPECT_EQ(first, c.firstAfter);
    EXPECT_EQ(headless().bells, c.beeps);
    EXPECT_EQ(step.changed, c.changed);
}

// Shared by the word-jump cases. The words take positions 1 to 3 and 5 to 7. Ctrl-Left from 5
// stops at 3, the end of the previous word, and a second one at 1; from 10, beyond the end, it
// goes to 7. Ctrl-Right goes from 1 to 5, from 6 to 7, and at 7 it beeps.
const std::string AbcDef = "abc def";

// In the scrolling cases the field is 5 wide. End in a text of ten letters puts the cursor at 11,
// so first becomes 11 - 5 + 1 = 7. Six steps left from there bring the cursor to 5, and first
// follows it down to 5. The function at the end names the tests after the cases, so each case name
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineStep,
    ::testing::Values(
        StepCase{"RightPastEndMovesIntoSpace",
                 "ab",
                 3,
                 1,
                 true,
                 {keys::Right},
                 40,
                 80,
                 "ab",
                 4,
                 1,
                 0,
                 false},
        StepCase{"RightAtMaximumBeepsAndStays",
                 "ab",
                 5,
                 1,
                 true,
                 {keys::Right},
                 40,
                 5,
                 "ab",
                 5,
                 1,
                 1,
                 false},
        StepCase{"LeftAtStartBeeps", "ab", 1, 1, true, {keys::Left}, 40, 80, "ab", 1, 1, 1, false},
        StepCase{"End", "abc", 2, 1, true, {keys::End}, 40, 80, "abc", 4, 1, 0, false},
        StepCase{"Home", "abc", 3, 1, true, {keys::Home}, 40, 80, "abc", 1, 1, 0, false},
        StepCase{"TypingPastEndFillsGap", "ab", 5, 1, true, typed("x"), 40, 80, "ab  x", 6, 1, 0,
                 true},
        StepCase{"InsertInside", "abc", 2, 1, true, typed("x"), 40, 80, "axbc", 3, 1, 0, true},
        StepCase{"OverwriteInside", "abc", 2, 1, false, typed("x"), 40, 80, "axc", 3, 1, 0, true},
        StepCase{"OverwriteJustAfterEndAppends", "ab", 3, 1, false, typed("x"), 40, 80, "abx", 4, 1,
                 0, true},
        StepCase{"SpaceAtEndOnlyMovesCursor", "ab", 3, 1, true, typed(" "), 40, 80, "ab", 4, 1, 0,
                 true},
        StepCase{"SpaceAtEndComesBackWithNextCharacter", "ab", 3, 1, true, typed(" x"), 40, 80,
                 "ab x", 5, 1, 0, true},
        StepCase{"TabInsertsFourSpaces",
                 "abcdef",
                 3,
                 1,
                 true,
                 {keys::Tab},
                 40,
                 80,
                 "ab    cdef",
                 7,
                 1,
                 0,
                 true},
        StepCase{"TabOverwritesFourCharacters",
                 "abcdefgh",
                 2,
                 1,
                 false,
                 {keys::Tab},
                 40,
                 80,
                 "a    fgh",
                 6,
                 1,
                 0,
                 true},
        StepCase{
            "TabAtEndOnlyMovesCursor", "ab", 3, 1, true, {keys::Tab}, 40, 80, "ab", 7, 1, 0, true},
        StepCase{"CtrlLeftFromWordStartToPreviousWordEnd",
                 AbcDef,
                 5,
                 1,
                 true,
                 {keys::CtrlLeft},
                 40,
                 80,
                 AbcDef,
                 3,
                 1,
                 0,
                 false},
        StepCase{"CtrlLeftTwiceReachesStart",
                 AbcDef,
                 5,
                 1,
                 true,
                 {keys::CtrlLeft, keys::CtrlLeft},
                 40,
                 80,
                 AbcDef,
                 1,
                 1,
                 0,
                 false},
        StepCase{"CtrlLeftPastEndGoesToLastCharacter",
                 AbcDef,
                 10,
                 1,
                 true,
                 {keys::CtrlLeft},
                 40,
                 80,
                 AbcDef,
                 7,
                 1,
                 0,
                 false},
        StepCase{"CtrlLeftAtStartBeeps",
                 AbcDef,
                 1,
                 1,
                 true,
                 {keys::CtrlLeft},
                 40,
                 80,
                 AbcDef,
                 1,
                 1,
                 1,
                 false},
        StepCase{"CtrlLeftOnEmptyTextBeeps",
                 "",
                 1,
                 1,
                 true,
                 {keys::CtrlLeft},
                 40,
                 80,
                 "",
                 1,
                 1,
                 1,
                 false},
        StepCase{"CtrlRightToNextWord",
                 AbcDef,
                 1,
                 1,
                 true,
                 {keys::CtrlRight},
                 40,
                 80,
                 AbcDef,
                 5,
                 1,
                 0,
                 false},
        StepCase{"CtrlRightInLastWordStopsOnLastCharacter",
                 AbcDef,
                 6,
                 1,
                 true,
                 {keys::CtrlRight},
                 40,
                 80,
                 AbcDef,
                 7,
                 1,
                 0,
                 false},
        StepCase{"CtrlRightAtEndBeeps",
                 AbcDef,
                 7,
                 1,
                 true,
                 {keys::CtrlRight},
                 40,
                 80,
                 AbcDef,
                 7,
                 1,
                 1,
                 false},
        StepCase{"BackspaceAtColumnOneChangesNothing",
                 "abc",
                 1,
                 1,
                 true,
                 {keys::Backspace},
                 40,
                 80,
                 "abc",
                 1,
                 1,
                 0,
                 false},
        StepCase{"BackspaceDeletesLeft",
                 "abc",
                 3,
                 1,
                 true,
                 {keys::Backspace},
                 40,
                 80,
                 "ac",
                 2,
                 1,
                 0,
                 true},
        StepCase{"DelDeletesAtCursor", "abc", 2, 1, true, {keys::Del}, 40, 80, "ac", 2, 1, 0, true},
        StepCase{"DelBeyondEndDeletesNothing",
                 "abc",
                 6,
                 1,
                 true,
                 {keys::Del},
                 40,
                 80,
                 "abc",
                 6,
                 1,
                 0,
                 true},
        StepCase{"CtrlXEmptiesFromAnywhere",
                 "abc def",
                 5,
                 1,
                 true,
                 {keys::CtrlX},
                 40,
                 80,
                 "",
                 1,
                 1,
                 0,
                 true},
        StepCase{"CtrlYOnFirstCharacterEmpties",
                 "abc",
                 1,
                 1,
                 true,
                 {keys::CtrlY},
                 40,
                 80,
                 "",
                 1,
                 1,
                 0,
                 true},
        StepCase{
            "CtrlYDeletesToEnd", "abc def", 3, 1, true, {keys::CtrlY}, 40, 80, "ab", 3, 1, 0, true},
        StepCase{"LastAllowedCharacterBeepsAndStays", "abcd", 5, 1, true, typed("x"), 40, 5,
                 "abcdx", 5, 1, 1, true},
        StepCase{"InsertIntoFullTextLosesLast", "abcde", 1, 1, true, typed("x"), 40, 5, "xabcd", 2,
                 1, 0, true},
        StepCase{"OtherControlKeysDoNothing",
                 "abc",
                 2,
                 1,
                 true,
                 {keys::Enter, keys::Esc, keys::CtrlP, keys::F1, keys::Up},
                 40,
                 80,
                 "abc",
                 2,
                 1,
                 0,
                 false},
        StepCase{"LongTextScrollsToKeepCursorInField",
                 "abcdefghij",
                 1,
                 1,
                 true,
                 {keys::End},
                 5,
                 20,
                 "abcdefghij",
                 11,
                 7,
                 0,
                 false},
        StepCase{"LeftPastFirstVisibleScrollsByOne", "abcdefghij", 11, 7, true, Keys(6, keys::Left),
                 5, 20, "abcdefghij", 5, 5, 0, false},
        StepCase{"TypingAtRightEdgeScrollsByOne", "abcde", 6, 2, true, typed("fg"), 5, 20,
                 "abcdefg", 8, 4, 0, true},
        StepCase{"FirstOutOfRangeIsReset",
                 "abc",
                 2,
                 30,
                 true,
                 {keys::Right},
                 5,
                 20,
                 "abc",
                 3,
                 1,
                 0,
                 false},
        StepCase{"CP437LettersAreTyped", "", 1, 1, true, typed("\x84\x94"), 40, 80, "\x84\x94", 3,
                 1, 0, true}),
    [](const ::testing::TestParamInfo<StepCase>& param) { return std::string(param.param.name); });

class LineField : public ::testing::Test, public Console {
  protected:
    // GoogleTest builds a new fixture for each test, so an insert mode changed in one doesn't
    // carry over to the next.
    ui::Screen screen;
};

TEST_F(LineField, ShowsStateBeforeKeyAndPutsCursorOnIt) {
    platform::Text text = "abcdefghij";
    // The first visible character is the third, c, so five columns show "cdefg".
    std::int16_t cursor = 4, first = 3;
    // Queued before the call, because the step reads its key while it runs.
    press(keys::Right);
    ui::editLineStep(screen, 10, 5, 5, 20, text, cursor, first, '_', 0x70);
    // The field is drawn before the key is applied, so the row still shows the state passed in.
    // Columns 9 and 15 lie just outside the field and must stay blank.
    EXPECT_EQ(rowText(5, 9, 15), " cdefg ");
    // Column 10 shows character 3, so character 4 is at 10 + 4 - 3 = 11. Had Right been applied
    // before the drawing, this would be 12.
    EXPECT_EQ(platform::cursorX(), 11);
    EXPECT_EQ(platform::cursorY(), 5);
    for (int x = 10; x <= 14; ++x) EXPECT_EQ(attrAt(x, 5), 0x70);

    platform::Text shortText = "ab";
    // The step above changed both variables, so they are set again for the second text.
    cursor = 1;
    first = 1;
    press(keys::Right);
    ui::editLineStep(screen, 10, 5, 5, 20, shortText, cursor, first, '_', 0x70);
    // The fill character covers the columns after a short text; it is just drawn and doesn't
    // become part of the text.
    EXPECT_EQ(rowText(5, 10, 14), "ab___");
}

TEST_F(LineField, TabComesBackAsSpace) {
    platform::Text text;
    std::int16_t cursor = 1, first = 1;
    press(keys::Tab);
    // A caller that acts on the returned key sees Space after a Tab, and so can't tell the two
    // apart by it.
    EXPECT_EQ(ui::editLineStep(screen, 10, 5, 40, 80, text, cursor, first, ' ', 0x07).key,
              keys::Space);
}

TEST_F(LineField, InsTogglesModeWithinTheStep) {
    screen.setInsertMode(true);
    platform::Text text = "abc";
    std::int16_t cursor = 1, first = 1;
    // Both keys are queued before the one call: Ins doesn't end a step, which goes on to take the
    // next key.
    press({keys::Ins, keys::plain('x')});
    ui::editLineStep(screen, 10, 5, 40, 80, text, cursor, first, ' ', 0x07);
    // The mode is already overwrite when x arrives, so x replaces a; in insert mode the text would
    // be "xabc".
    EXPECT_EQ(text, "xbc");
    // The switch is stored in the screen, so it outlasts the step and holds for later calls with
    // the same screen.
    EXPECT_FALSE(screen.insertMode());
}

}  // namespace
