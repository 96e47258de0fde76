/*
 * Drives the number box with whole key sequences and checks what is left afterwards: the value,
 * the key queue, the screen, the cursor and the count of beeps. The table-driven test queues its
 * keys first and then calls ui::inputNumber, which runs to its end on them. The second test starts
 * the box as a program instead, so that it can look at the screen each time the box waits for a
 * key.
 */
#include "ui/number_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

using testing_support::Console;
namespace keys = ui::keys;

struct NumberCase {
    const char* name;
    std::string keys;  // typed as plain keys; '\n' is Enter, '\x1b' Esc, '\x18' Ctrl+X
    std::int32_t result;
    int beeps = 0;  // the tenth character fills the field and beeps
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NumberCase; failures then show the case's name instead of its raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class NumberEntry : public ::testing::TestWithParam<NumberCase>, public Console {};

// The old value is 5; an entry that starts again is followed by "7\n", which in front of the
// old value gives 75: that shows the restart came back with 5 and the cursor on its first digit.
TEST_P(NumberEntry, AcceptsOnlyNonNegativeNumbers) {
    ui::Screen screen;
    // Row 12 lies under the box. With 'x' there instead of blanks, a box that cleared its rows on
    // closing rather than restoring them would differ from the copy taken next.
    screen.fillCells(1, 12, 80, 'x', 0x07);
    platform::CellMemory before = platform::videoMemory();
    // All keys are queued before the box opens. Enter has its own key event; Esc and Ctrl+X go in
    // as their character codes.
    for (char c : std::string(GetParam().keys))
        press(c == '\n' ? keys::Enter : keys::plain(static_cast<std::uint8_t>(c)));
    std::int32_t value = 5;
    ui::inputNumber(screen, "Montako?", value);
    EXPECT_EQ(value, GetParam().result);
    // An entry accepted too early would leave its "7\n" in the queue.
    EXPECT_EQ(headless().pendingKeys(), 0u);
    EXPECT_EQ(platform::videoMemory(), before);
    EXPECT_EQ(platform::cursorX(), 1);
    EXPECT_EQ(platform::cursorY(), 1);
    // Starting again is silent: "-3" is refused with no beep, and the ten nines beep once, for the
    // full field only.
    EXPECT_EQ(headless().bells, GetParam().beeps);
}

// A hex escape takes in every hex digit that follows, so "\x18" stands apart from "12" and "ab";
// before '-', '+', '$' or a blank no split is needed.
INSTANTIATE_TEST_SUITE_P(Entries, NumberEntry,
                         ::testing::Values(NumberCase{"Twelve",
                                                      "\x18"
                                                      "12\n",
                                                      12},
                                           NumberCase{"DigitsGoInFrontOfOldValue", "1\n", 15},
                                           NumberCase{"OldValueAccepted", "\n", 5},
                                           NumberCase{"NegativeStartsAgain", "\x18-3\n7\n", 75},
                                           NumberCase{"MinusZeroIsZero", "\x18-0\n", 0},
                                           NumberCase{"PlusSign", "\x18+8\n", 8},
                                           NumberCase{"LeadingSpaces", "\x18  4\n", 4},
                                           NumberCase{"LettersStartAgain",
                                                      "\x18"
                                                      "ab\n7\n",
                                                      75},
                                           NumberCase{"TrailingLetterStartsAgain",
                                                      "\x18"
                                                      "12a\n7\n",
                                                      75},
                                           NumberCase{"EmptyStartsAgain", "\x18\n7\n", 75},
                                           NumberCase{"Hexadecimal", "\x18$1F\n", 31},
                                           NumberCase{"HexadecimalLowerCase", "\x18$1f\n", 31},
                                           NumberCase{"DollarAloneStartsAgain", "\x18$\n7\n", 75},
                                           NumberCase{"LargestNumber",
                                                      "\x18"
                                                      "2147483647\n",
                                                      2147483647, 1},
                                           NumberCase{"TenNinesTooLarge",
                                                      "\x18"
                                                      "9999999999\n7\n",
                                                      75, 1},
                                           NumberCase{"EscKeepsOldValue",
                                                      "\x18"
                                                      "9\x1b",
                                                      5},
                                           NumberCase{"EscAfterRestartKeepsOldValue",
                                                      "\x18-3\n\x1b", 5}),
                         [](const ::testing::TestParamInfo<NumberCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(NumberBox, ShowsPromptAndOldValueWhileWaiting) {
    Console console;
    ui::Screen screen;
    std::int32_t value = 42;
    // The lambda refers to screen and value, so the box must have ended before they go out of
    // scope; the Esc below sees to that.
    console.headless().startProgram([&screen, &value] {
        ui::inputNumber(screen, "Montako?", value);
        return 0;
    });
    // Eight characters centred in 80 columns leave 36 on each side, hence columns 37 to 44. The
    // field below is ten wide, from column 35, and the old value is padded with blanks.
    EXPECT_EQ(console.rowText(12, 37, 44), "Montako?");
    EXPECT_EQ(console.rowText(14, 35, 44), "42        ");
    for (int y = 11; y <= 15; ++y) EXPECT_EQ(console.attrAt(1, y), screen.colours.barAttr);
    EXPECT_EQ(console.attrAt(35, 14), screen.colours.barAttr);
    // The cursor waits on the first digit, which is why typed digits land in front of the old
    // value.
    EXPECT_EQ(platform::cursorX(), 35);
    EXPECT_EQ(platform::cursorY(), 14);
    console.press(keys::End);
    console.headless().resume();
    // End goes just behind the last digit: 35 plus the two characters of "42".
    EXPECT_EQ(platform::cursorX(), 37);
    console.press(keys::Esc);
    console.headless().resume();
    EXPECT_TRUE(console.headless().programEnded());
    EXPECT_EQ(value, 42);
}

}  // namespace
