// showSpan redraws only the rows whose highlight changed while the pane stays put, and a run's
// spans do so at the frame. Whatever the sequence of spans, the pane must look exactly as a full
// redraw would draw it.
#include <gtest/gtest.h>

#include <random>

#include "support/session.h"
#include "support/text_pane.h"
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

// A run's highlight moves at every instruction but is drawn only at the frame: until then the
// screen keeps what the last frame showed, and at the frame the pane shows the last span
// exactly as drawing it whole would, whatever the spans in between did to the view.
TEST_F(ShowSpanRedraw, RunSpansWaitForTheFrameAndLeaveThePaneAsAFullRedrawDrawsIt) {
    text_fixture::Lines lines;
    for (int n = 1; n <= 60; ++n) lines.push_back(text_fixture::numberedLine(n, (n * 7) % 81));
    text_fixture::loadLines(program, lines);
    pane.showSpan(1, 1, 0);

    std::mt19937 random(11);
    auto below = [&random](int bound) {
        return std::uniform_int_distribution<int>(0, bound - 1)(random);
    };
    for (int frame = 0; frame < 1000; ++frame) {
        const std::vector<Cell> lastFrame = paneCells();
        // Between two frames anything from one instruction to many: mostly words of a short
        // program at the top, where the pane stands, now and then one that scrolls it.
        int line = 1;
        for (int steps = 1 + below(frame % 3 == 0 ? 1 : 40); steps > 0; --steps) {
            const bool far = below(10) == 0;
            line = far ? 1 + below(62) : 1 + below(5);
            pane.showRunSpan(line, 1 + below(far ? 85 : 25), below(14));
        }
        ASSERT_EQ(paneCells(), lastFrame) << "drawn before frame " << frame;
        platform::pause(0);  // the headless console's frame
        const std::vector<Cell> shown = paneCells();
        for (int row = 1; row <= text::PaneRows; ++row) pane.drawPaneRow(row);
        ASSERT_EQ(shown, paneCells()) << "frame " << frame << " at line " << line;
    }
}

// Whatever the run left for the next frame is drawn before anything else uses the pane: a
// compile error's mark, the editor, the end of the run; and a pane that is gone is never called.
TEST_F(ShowSpanRedraw, WhatARunLeftForTheFrameIsDrawnBeforeThePaneIsUsedOtherwise) {
    text_fixture::loadNumbered(program, 40, 30);
    pane.showSpan(1, 1, 0);
    pane.showRunSpan(30, 1, 3);
    pane.drawRunSpan();
    const std::vector<Cell> atLine30 = paneCells();

    pane.showSpan(1, 1, 0);
    pane.showRunSpan(30, 1, 3);
    pane.showSpan(2, 1, 3);  // a compile error after the run: its mark, from the drawn pane
    const std::vector<Cell> marked = paneCells();
    pane.view.nextRedrawRow = 1;
    pane.refreshPane();
    EXPECT_EQ(marked, paneCells());

    pane.showRunSpan(30, 1, 3);
    pane.drawRunSpan();
    EXPECT_EQ(paneCells(), atLine30);

    {
        testing_support::PaneOnText other;
        other.sourceText.setLine(1, "OTHER");
        other.sourcePane.showRunSpan(1, 1, 5);
    }
    const std::vector<Cell> beforeFrame = paneCells();
    platform::pause(0);  // no frame may reach the pane destroyed above
    EXPECT_EQ(paneCells(), beforeFrame);
}

}  // namespace
