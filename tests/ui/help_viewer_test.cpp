/*
 * Tests the help viewer in two ways: as a running program that is stepped key by key, and through
 * the drawing and paging functions that the caller uses with a screenful number and end flag of
 * its own. The fixture fills the screen with a recognisable pattern first, so that both the
 * window's contents and the cells it must leave alone can be checked. expectLines() compares a
 * window with the page's source text, and whole images of video memory show when a key must change
 * nothing.
 */
#include "ui/help_viewer.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "support/session.h"
#include "ui/helppages/help_pages.h"
#include "ui/helppages/language_guide.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

using testing_support::Console;
using platform::operator""_cp;
namespace keys = ui::keys;
namespace pages = ui::helppages;

// Counts characters by leaving out UTF-8 continuation bytes, so "ä" takes one column of the width;
// the text must not be wider than the width.
std::string padded(std::string_view utf8, int width) {
    int count = 0;
    for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
    return std::string(utf8) + std::string(static_cast<std::size_t>(width - count), ' ');
}

const std::string Blank40(40, ' ');

// The viewer runs on the headless console's program thread, so the test can look at the
// screen whenever it waits for a key.
class HelpViewer : public ::testing::Test, public Console {
  protected:
    void SetUp() override {
        fillRecognisably();
        before = platform::videoMemory();
    }
    ui::Screen screen;
    // Returns when the viewer waits for its first key, with the first screenful drawn. The page is
    // captured by reference and must live as long as the viewer uses it.
    void open(const ui::HelpPage& page, ui::Pane side) {
        headless().startProgram([this, &page, side] {
            ui::showHelp(screen, page, side);
            return 0;
        });
        // ASSERT leaves only this function on failure; the calling test goes on.
        ASSERT_TRUE(headless().programRunning());
    }
    // Handles one key completely: on return the viewer is waiting again, or has ended.
    void step(ui::KeyEvent key) {
        press(key);
        headless().resume();
    }
    // Rows 3-23 of the window hold lines first.. of the text; past the end they are blank.
    void expectLines(int column, const std::span<const std::string_view>& text, std::size_t first,
                     int rowsWithText) {
        // The line number counts from 1, the index from 0: first 22 puts text[21] on row 3. Rows
        // after rowsWithText are not looked up in the text, so the count may stop short of the end
        // line or of the array's end.
        for (int i = 0; i < 21; ++i) {
            SCOPED_TRACE(i + 3);
            std::string expected = i < rowsWithText
                                       ? padded(text[first - 1 + static_cast<std::size_t>(i)], 40)
                                       : Blank40;
            EXPECT_EQ(rowText(i + 3, column, column + 39), expected);
            for (int x = column; x < column + 40; ++x)
                EXPECT_EQ(attrAt(x, i + 3), screen.colours.barAttr);
        }
        // The rows above and below the text are blank and keep the pane's own colour, which sets
        // them apart from the text area.
        for (int row : {2, 24}) {
            EXPECT_EQ(rowText(row, column, column + 39), Blank40);
            EXPECT_EQ(attrAt(column, row), screen.colours.paneAttr);
            EXPECT_EQ(attrAt(column + 39, row), screen.colours.paneAttr);
        }
    }
    // The half of the screen that the window leaves alone, title line and key line aside.
    void expectOtherHalfUntouched(int column) {
        for (int y = 2; y <= 24; ++y)
            for (int x = column; x < column + 40; ++x)
                ASSERT_EQ(platform::cellAt(x, y), before[(y - 1) * 80 + x - 1]) << x << "," << y;
    }
    platform::CellMemory before;
};

TEST_F(HelpViewer, MainMenuPageFitsOneScreenfulOnTheRight) {
    // Read before opening, so that the difference below covers all the time the viewer spends on
    // its first drawing.
    std::uint64_t start = headless().now();
    open(pages::mainMenuHelp, ui::RightPane);
    expectLines(41, pages::mainMenuText, 1, 20);  // the end line is line 21: row 23 blank
    EXPECT_EQ(rowText(1, 41, 80), padded("APU: ", 40));
    EXPECT_EQ(rowText(25, 1, 76), padded("APUTEKSTI: ^P=palaa takaisin aputekstistä", 76));
    EXPECT_EQ(headless().now() - start, 400u);  // key line and title both flash
    // The title line is compared here because expectOtherHalfUntouched() starts at row 2.
    for (int x = 1; x <= 40; ++x) EXPECT_EQ(platform::cellAt(x, 1), before[x - 1]);
    expectOtherHalfUntouched(1);
}

// The page has 30 lines of text before its end line: 21 on the first screenful and 9 on the
// second. At either end a further key must leave the whole image as it was.
TEST_F(HelpViewer, WorldMenuPagePagesDownAndUpWithinItsTwoScreenfuls) {
    open(pages::worldMenuHelp, ui::RightPane);
    expectLines(41, pages::worldMenuText, 1, 21);
    EXPECT_EQ(rowText(1, 41, 80), padded("APU: PgDn=näyttö alas", 40));
    const platform::CellMemory first = platform::videoMemory();

    step(keys::PgDn);
    expectLines(41, pages::worldMenuText, 22, 9);  // lines 22-30 on rows 3-11
    EXPECT_EQ(rowText(1, 41, 80), padded("APU: PgUp=näyttö ylös", 40));
    const platform::CellMemory last = platform::videoMemory();

    step(keys::PgDn);
    EXPECT_EQ(platform::videoMemory(), last);
    step(keys::PgUp);
    EXPECT_EQ(platform::videoMemory(), first);
    step(keys::PgUp);
    EXPECT_EQ(platform::videoMemory(), first);
    expectOtherHalfUntouched(1);
}

// A key event is a code and an extended flag, and the viewer must look at both: the same code
// means paging or closing in one form and nothing in the other.
TEST_F(HelpViewer, OnlyPlainCtrlPClosesAndOnlyExtendedPageKeysPage) {
    open(pages::worldMenuHelp, ui::RightPane);
    const platform::CellMemory shown = platform::videoMemory();
    // Esc and friends; plain Q and I share PgDn's and PgUp's codes, Alt+Q shares Ctrl+P's.
    for (ui::KeyEvent key : {keys::Esc, keys::Enter, keys::plain('q'), keys::plain('Q'),
                             keys::plain('I'), keys::F1, keys::Down, ui::KeyEvent{0x10, true}}) {
        step(key);
        ASSERT_TRUE(headless().programRunning()) << int(key.code);
        EXPECT_EQ(platform::videoMemory(), shown) << int(key.code);
    }
    // Closing now also proves that the viewer was still listening after all the ignored keys.
    step(keys::CtrlP);
    EXPECT_TRUE(headless().programEnded());
}

// On the left the title has only 39 columns, since column 40 holds the separator between the
// halves.
TEST_F(HelpViewer, LeftSideKeepsTheTitleSeparatorAndTheRightHalf) {
    open(pages::textMenuHelp, ui::LeftPane);
    expectLines(1, pages::textMenuText, 1, 16);
    EXPECT_EQ(rowText(1, 1, 39), padded("APU: ", 39));
    EXPECT_EQ(rowText(1, 40, 40), "│");
    for (int x = 41; x <= 80; ++x) EXPECT_EQ(platform::cellAt(x, 1), before[x - 1]);
    expectOtherHalfUntouched(41);
}

// Pages about before closing, so the image must come from what was saved at opening and not from
// the screenful last shown.
TEST_F(HelpViewer, ClosingRestoresEveryCellAndTakesNoMoreKeys) {
    open(pages::fileDialogHelp, ui::LeftPane);
    for (ui::KeyEvent key : {keys::PgDn, keys::PgDn, keys::Esc, keys::PgUp, keys::CtrlP}) step(key);
    ASSERT_TRUE(headless().programEnded());
    EXPECT_EQ(platform::videoMemory(), before);
    EXPECT_EQ(headless().pendingKeys(), 0u);
}

// The first call runs directly in the test on queued keys and closes on its third screenful; the
// second call must not continue from there.
TEST_F(HelpViewer, EveryCallStartsAtTheFirstScreenful) {
    press({keys::PgDn, keys::PgDn, keys::CtrlP});
    ui::showHelp(screen, pages::textEditorHelp, ui::LeftPane);
    open(pages::textEditorHelp, ui::LeftPane);
    expectLines(1, pages::textEditorText, 1, 21);
}

// The screenful number counts from 0; the flag is the value expected after drawing.
struct TitleCase {
    std::int16_t screenful;
    const char* title;
    bool endReached;
};

class HelpTitles : public HelpViewer, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(HelpTitles, NameOnlyTheMovesThatExist) {
    // Starts as the opposite of the expected value, so the test passes only if drawing really sets
    // the flag.
    bool endReached = !GetParam().endReached;
    ui::drawHelpScreen(screen, pages::worldEditorHelp, GetParam().screenful, endReached,
                       ui::RightPane);
    EXPECT_EQ(endReached, GetParam().endReached);
    EXPECT_EQ(rowText(1, 41, 80), padded(GetParam().title, 40));
}

// The page has five screenfuls, so 0, 2 and 4 are the first, a middle one and the last.
INSTANTIATE_TEST_SUITE_P(WorldEditorPage, HelpTitles,
                         ::testing::Values(TitleCase{0, "APU: PgDn=näyttö alas", false},
                                           TitleCase{2, "APU: PgUp=näyttö ylös, PgDn=näyttö alas",
                                                     false},
                                           TitleCase{4, "APU: PgUp=näyttö ylös", true}));

// The world editor keeps its own screenful number and end flag between calls.
TEST_F(HelpViewer, ScreenfulOperationsStopAtBothEnds) {
    std::int16_t screenful = 0;
    bool endReached = false;
    // Seven calls are more than the four moves that exist, so the last three must stay put.
    for (int i = 0; i < 7; ++i)
        ui::helpScreenDown(screen, pages::worldEditorHelp, screenful, endReached, ui::RightPane);
    EXPECT_EQ(screenful, 4);
    EXPECT_TRUE(endReached);
    expectLines(41, pages::worldEditorText, 85, 20);
    for (int i = 0; i < 7; ++i)
        ui::helpScreenUp(screen, pages::worldEditorHelp, screenful, endReached, ui::RightPane);
    EXPECT_EQ(screenful, 0);
    EXPECT_FALSE(endReached);
    expectLines(41, pages::worldEditorText, 1, 21);
}

// The "@" line itself is not shown either: one row of text, then blanks.
TEST_F(HelpViewer, NothingAfterTheEndLineIsShown) {
    const std::string_view text[] = {"yksi", "@", "kolme"};
    const ui::HelpPage page = ui::makeHelpPage(text);
    bool endReached = false;
    ui::drawHelpScreen(screen, page, 0, endReached, ui::LeftPane);
    EXPECT_TRUE(endReached);
    expectLines(1, text, 1, 1);
}

// Both the end of the lines and the "@" line can set the end flag; here only the former is
// available.
TEST_F(HelpViewer, PageWithoutEndLineEndsWhereItsLinesRunOut) {
    const std::string_view text[] = {"yksi", "kaksi"};
    const ui::HelpPage page = ui::makeHelpPage(text);
    std::int16_t screenful = 0;
    bool endReached = false;
    // The flag is still false because nothing has been drawn, so this call goes on to screenful 1,
    // which has no lines. Drawing it sets the flag, and the next call stays there.
    ui::helpScreenDown(screen, page, screenful, endReached,
                       ui::RightPane);  // not yet drawn: moves on
    ui::helpScreenDown(screen, page, screenful, endReached, ui::RightPane);
    EXPECT_EQ(screenful, 1);
    EXPECT_TRUE(endReached);
    expectLines(41, text, 1, 0);
    ui::helpScreenUp(screen, page, screenful, endReached, ui::RightPane);
    expectLines(41, text, 1, 2);
    // Both lines fit on screenful 0, so the end is reached there as well.
    EXPECT_TRUE(endReached);
}

}  // namespace

namespace {

// The page, padded to a whole screenful, then the further page; the page's last screenful
// offers the further page by its name, the further page's screenfuls page as ever.
TEST_F(HelpViewer, FurtherPageFollowsFromAScreenfulOfItsOwn) {
    // The further page has 30 lines of text, which makes two screenfuls of 21 and 9 lines.
    const std::string_view first[] = {"yksi", "kaksi", "@"};
    std::vector<std::string_view> second(30, "lisää");
    second.push_back("@");
    const ui::HelpPage page =
        ui::followedBy(ui::makeHelpPage(first), ui::makeHelpPage(second), "kielen opas");
    // The first page fills 21 lines although it has only three, so the further page starts exactly
    // at screenful 1.
    ASSERT_EQ(page.lines.size(), 21u + 31u);
    EXPECT_EQ(page.furtherScreenful, 1);

    open(page, ui::LeftPane);
    // Row 5 is blank, so the first page's own "@" is not shown, and it must not end the joined
    // page either: the title still offers PgDn.
    expectLines(1, first, 1, 2);
    EXPECT_EQ(rowText(1, 1, 39), padded("APU: PgDn=kielen opas", 39));
    step(keys::PgDn);
    expectLines(1, second, 1, 21);
    EXPECT_EQ(rowText(1, 1, 39), padded("APU: PgUp=näyttö ylös, PgDn=näyttö alas", 39));
    step(keys::PgDn);
    expectLines(1, second, 22, 9);
    EXPECT_EQ(rowText(1, 1, 39), padded("APU: PgUp=näyttö ylös", 39));
    // Two steps back cross the border between the pages, and the title names the further page
    // again.
    step(keys::PgUp);
    step(keys::PgUp);
    expectLines(1, first, 1, 2);
    EXPECT_EQ(rowText(1, 1, 39), padded("APU: PgDn=kielen opas", 39));
}

// The longest title: the text editor's last screenful, with the guide after it.
TEST_F(HelpViewer, TextEditorHelpOffersTheGuideOnItsLastScreenful) {
    const ui::HelpPage& page = pages::textEditorHelpWithGuide();
    bool endReached = false;
    ui::drawHelpScreen(screen, page, 3, endReached, ui::LeftPane);
    // Screenful 3 is the last of the help page but not of the joined page, so the flag stays
    // false.
    EXPECT_FALSE(endReached);
    // The title is exactly 39 characters long and fills the space up to the separator in column
    // 40; a longer name for the further page would not fit.
    EXPECT_EQ(rowText(1, 1, 40), "APU: PgUp=näyttö ylös, PgDn=kielen opas│");
    expectLines(1, pages::textEditorText, 64, 13);  // the page's own last lines, unchanged
    ui::drawHelpScreen(screen, page, 4, endReached, ui::LeftPane);
    // The guide begins on screenful 4, with its heading on the second text row, screen row 4.
    EXPECT_EQ(rowText(4, 1, 17), "KAREL-KIELEN OPAS");
}

}  // namespace
