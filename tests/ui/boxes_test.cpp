/*
 * Checks the message boxes drawn as a band over rows 11 to 15: their layout, the input that closes
 * them, their bell and the answer a question returns. The fixture fills the screen with a
 * recognisable picture and keeps a copy, and most tests compare video memory with that copy once
 * the box has closed. Keys are queued before a box opens, because the call returns only after
 * reading one that closes it. An empty queue afterwards shows that the box consumed exactly the
 * input meant for it.
 */
#include "ui/boxes.h"

#include <gtest/gtest.h>

#include "support/session.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

using testing_support::Console;
using platform::operator""_cp;

class BoxTest : public ::testing::Test, public Console {
  protected:
    void SetUp() override {
        // The picture must be in place before the copy is taken, since every restore check
        // compares against that copy.
        fillRecognisably();
        before = platform::videoMemory();
    }
    ui::Screen screen;
    platform::CellMemory before;
};

// For a line that fits, the expected column is (80 - length) / 2 + 1 in whole numbers: length 31
// gives 49 / 2 = 24, so column 25. Longer lines start at column 1.
struct CentringCase {
    int length;
    int firstColumn;
};

class BoxCentring : public BoxTest, public ::testing::WithParamInterface<CentringCase> {};

TEST_P(BoxCentring, LineStartsAtItsCentredColumn) {
    ui::drawBox(screen, "", std::string(static_cast<std::size_t>(GetParam().length), 'x'), "");
    int first = 0;
    // Scanning from right to left leaves the leftmost 'x' in first; 0 would mean that none was
    // drawn.
    for (int x = 80; x >= 1; --x)
        if (charAt(x, 13) == 'x') first = x;
    EXPECT_EQ(first, GetParam().firstColumn);
    int shown = 0;
    for (int x = 1; x <= 80; ++x) shown += charAt(x, 13) == 'x';
    // A line of 120 is cut to the 80 columns of the screen.
    EXPECT_EQ(shown, std::min(GetParam().length, 80));
    for (int x = 1; x <= 80; ++x) {
        for (int y = 11; y <= 15; ++y) EXPECT_EQ(attrAt(x, y), screen.colours.barAttr);
        EXPECT_EQ(charAt(x, 11), ' ');
        EXPECT_EQ(charAt(x, 15), ' ');
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, BoxCentring,
                         ::testing::Values(CentringCase{31, 25}, CentringCase{78, 2},
                                           CentringCase{79, 1}, CentringCase{80, 1},
                                           CentringCase{120, 1}, CentringCase{1, 40}));

TEST_F(BoxTest, ErrorBoxClosesOnAnyKeyAndRestoresScreen) {
    const ui::KeyEvent closers[] = {ui::keys::Esc, ui::keys::Enter, ui::keys::plain('q'),
                                    ui::keys::F5, ui::keys::Left};
    for (ui::KeyEvent key : closers) {
        press(key);
        // The bell count runs on through the loop, so each round checks the increase, not the
        // total.
        int bellsBefore = headless().bells;
        ui::showError(screen, "Virhe"_cp);
        EXPECT_EQ(headless().bells, bellsBefore + 1);
        EXPECT_EQ(platform::videoMemory(), before);
        EXPECT_EQ(headless().pendingKeys(), 0u);
    }
}

TEST_F(BoxTest, InsToggleInsideBoxKeepsModeButRestoresIndicatorText) {
    screen.setInsertMode(true);
    // Turning insert mode on changes the indicator on screen, so the copy from SetUp is out of
    // date and is taken again.
    before = platform::videoMemory();
    press({ui::keys::Ins, ui::keys::Enter});
    ui::showInfo(screen, "a", "b", "c");
    EXPECT_FALSE(screen.insertMode());
    EXPECT_EQ(platform::videoMemory(), before);  // "│INS" comes back with the image
    EXPECT_EQ(headless().bells, 0);              // an information box makes no sound
}

TEST_F(BoxTest, InfoBoxShowsThreeCentredLinesThenRestores) {
    press(ui::keys::Enter);
    ui::showInfo(screen, "yksi", "kaksi", "kolme");
    EXPECT_EQ(platform::videoMemory(), before);
    // Unlike showInfo, drawBox doesn't wait for a key and leaves the band up, so its rows can be
    // read. "yksi" has 4 letters: 76 / 2 + 1 = 39, hence columns 39 to 42.
    ui::drawBox(screen, "yksi", "kaksi", "kolme");
    EXPECT_EQ(rowText(12, 39, 42), "yksi");
    EXPECT_EQ(rowText(13, 38, 42), "kaksi");
    EXPECT_EQ(rowText(14, 38, 42), "kolme");
    // rows 1 and 25 are not part of the band
    EXPECT_EQ(platform::cellAt(1, 25), before[24 * 80]);
    // Cells are stored row by row from 0 while cellAt counts from 1, so (1, 25) is index 24 * 80.
    EXPECT_EQ(platform::cellAt(1, 1), before[0]);
}

// A box that any key closes closes on a tap on its band (rows 11-15) too; taps elsewhere are
// dropped. On a touch display its last row says so; elsewhere the box is as it always was.
TEST_F(BoxTest, TapOnTheBandClosesAnErrorOrInfoBox) {
    for (bool touch : {false, true}) {
        headless().touchDisplay = touch;
        for (bool error : {false, true}) {
            // Three taps that must be dropped: just above the band, just below it, and in a far
            // corner.
            headless().pushKeys({platform::pointerPress(40, 10), platform::pointerPress(1, 16),
                                 platform::pointerPress(80, 1)});
            bool closing = false;
            headless().beforeKeyRead = [this, touch, &closing] {
                // Acts once, when only the last stray tap is left, so the box is still open after
                // dropping two. Without the flag, the closing tap, being the only one left in its
                // turn, would trigger another push.
                if (closing || headless().pendingKeys() != 1) return;
                closing = true;
                EXPECT_EQ(rowText(15, 1, 80).find("Sulje napauttamalla") != std::string::npos,
                          touch);
                // Opposite corners of the band, (80, 11) and (1, 15), show that its edges count as
                // inside.
                headless().pushKey(platform::pointerPress(touch ? 80 : 1, touch ? 11 : 15));
            };
            if (error)
                ui::showError(screen, "Virhe"_cp);
            else
                ui::showInfo(screen, "a", "b", "c");
            // The hook holds a reference to closing, which ends with this round, so it must be
            // removed here.
            headless().beforeKeyRead = nullptr;
            EXPECT_EQ(headless().pendingKeys(), 0u);
            EXPECT_EQ(platform::videoMemory(), before);
        }
    }
}

struct AnswerCase {
    std::vector<ui::KeyEvent> keys;
    bool yes;
};

class Question : public BoxTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Question, AnswersAndIgnores) {
    for (ui::KeyEvent key : GetParam().keys) press(key);
    EXPECT_EQ(ui::askYesNo(screen, "Kysymys", "", "(K/E)?"), GetParam().yes);
    // Ignored keys are read and discarded, so nothing is left over for whatever reads the keyboard
    // next.
    EXPECT_EQ(headless().pendingKeys(), 0u);
    // One bell for the whole question, however many keys were ignored.
    EXPECT_EQ(headless().bells, 1);
    EXPECT_EQ(platform::videoMemory(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Question,
    ::testing::Values(AnswerCase{{ui::keys::plain('K')}, true},
                      AnswerCase{{ui::keys::plain('k')}, true}, AnswerCase{{ui::keys::Enter}, true},
                      AnswerCase{{ui::keys::plain('E')}, false},
                      AnswerCase{{ui::keys::plain('e')}, false}, AnswerCase{{ui::keys::Esc}, false},
                      // Y, a digit, arrows (Left's scan code is K's code) and F-keys are ignored
                      AnswerCase{{ui::keys::plain('Y'), ui::keys::plain('1'), ui::keys::Left,
                                  ui::keys::Right, ui::keys::F1, ui::keys::plain('e')},
                                 false}));

}  // namespace
