// showSpan redraws only the rows whose highlight changed while the pane stays put. Whatever
// the sequence of spans, the pane must look exactly as a full redraw would draw it.
#include <gtest/gtest.h>

#include <random>

#include "support/session.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "text_fixture.h"
#include "ui/screen.h"

namespace {

using platform::Cell;

std::vector<Cell> paneCells() {
    std::vector<Cell> cells;
    for (int y = 2; y <= 24; ++y)
        for (int x = 41; x <= 80; ++x) cells.push_back(platform::cellAt(x, y));
    return cells;
}

std::vector<Cell> fullyRedrawnPane(text::TextPane& pane) {
    pane.view.nextRedrawRow = 1;
    pane.refreshPane();
    return paneCells();
}

class ShowSpanRedraw : public ::testing::Test, public text_fixture::TextOnScreen {};

TEST_F(ShowSpanRedraw, EverySpanLeavesThePaneAsAFullRedrawDrawsIt) {
    // Lines of every length, some wider than the pane, so spans scroll it sideways too.
    text_fixture::Lines lines;
    for (int n = 1; n <= 60; ++n) lines.push_back(text_fixture::numberedLine(n, (n * 7) % 81));
    text_fixture::loadLines(program, lines);
    pane.showSpan(1, 1, 0);

    std::mt19937 random(7);
    auto below = [&random](int bound) {
        return std::uniform_int_distribution<int>(0, bound - 1)(random);
    };
    int line = 1, column = 1, length = 0;
    for (int step = 0; step < 5000; ++step) {
        bool markedAround = step % 100 == 50;
        bool textReplaced = step % 100 == 75;
        if (textReplaced) {
            // A load or a clear replaces the text behind a pane that stays where it is.
            // Its lines are letters of one kind, so they differ from the old ones everywhere.
            int count = 20 + below(40);
            char letter = static_cast<char>('a' + step / 100 % 26);
            text_fixture::Lines other;
            for (int n = 1; n <= count; ++n)
                other.push_back(std::string(static_cast<std::size_t>(below(81)), letter));
            text_fixture::loadLines(program, other);
        }
        if (markedAround) {
            // A mark over several lines around the shown one, as the editor's F1 and F2 leave
            // it before a run; the next span is the one shown before.
            program.mark = {static_cast<std::int16_t>(std::max(line - below(6), 1)), 1,
                            static_cast<std::int16_t>(line + below(6)), 5};
            program.normaliseMark();
            pane.view.nextRedrawRow = 1;
            pane.refreshPane();
        } else if (!textReplaced) {
            // Mostly the small steps of a run, now and then a jump; past the end as at the end
            // of the text.
            line = below(10) == 0 ? 1 + below(62) : std::clamp(line + below(3) - 1, 1, 62);
            column = 1 + below(85);
            length = below(14);
        }
        pane.showSpan(line, column, length);
        std::vector<Cell> shown = paneCells();
        ASSERT_EQ(shown, fullyRedrawnPane(pane)) << "after span " << step << " at line " << line;
    }
}

// A load replaces the text while the pane stays at the top: every row must show the new text.
TEST_F(ShowSpanRedraw, NewTextBehindAStandingPaneIsDrawnWhole) {
    text_fixture::loadLines(program, text_fixture::Lines(10, "OLD LINE"));
    pane.showSpan(1, 1, 0);
    text_fixture::loadLines(program, text_fixture::Lines(10, "NEW LINE"));
    pane.showSpan(1, 1, 0);
    std::vector<Cell> shown = paneCells();
    EXPECT_EQ(shown, fullyRedrawnPane(pane));
}

}  // namespace
