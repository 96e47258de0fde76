/*
 * Checks which lines and columns the text pane shows and which cells it highlights. Each test
 * fills the fixture's program text, sets a span or a mark, lets the pane draw and reads the cells
 * back from the headless console. Pane row r lies on screen row r + 1 and pane column 1 on screen
 * column 41. view.nextRedrawRow tells how far drawing has come: 1 asks for every row and 24 means
 * that all 23 are done.
 */
#include "text/editor_pane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session.h"
#include "text/program_text.h"
#include "text_fixture.h"
#include "ui/screen.h"

namespace {

using text_fixture::loadNumbered;
using text_fixture::numberedLine;

class PaneTest : public ::testing::Test, public text_fixture::TextOnScreen {
  protected:
    // Screen columns of pane row `row` drawn in barAttr, as a string of '#' and '.'.
    std::string highlight(int row) const {
        std::string out;
        for (int x = 41; x <= 80; ++x)
            out += attrAt(x, row + 1) == screen.colours.barAttr ? '#' : '.';
        return out;
    }
    // The pattern that highlight gives for columns fromX to toX, both included; (0, 0) lies
    // outside 41 to 80 and so means no highlight.
    static std::string marked(int fromX, int toX) {
        std::string out;
        for (int x = 41; x <= 80; ++x) out += x >= fromX && x <= toX ? '#' : '.';
        return out;
    }
    // Looks at all pane rows, so a highlight left behind on another row fails too.
    void expectOnlyHighlighted(int row, int fromX, int toX) const {
        for (int r = 1; r <= text::PaneRows; ++r)
            EXPECT_EQ(highlight(r), r == row ? marked(fromX, toX) : marked(0, 0)) << "row " << r;
    }
};

// One span to show and the view expected from it; fromX and toX are 0 where nothing is
// highlighted.
struct SpanCase {
    int lines, width;  // the text
    int line, column, length;
    int topLine, cursorRow, firstColumn;
    int fromX, toX;  // screen columns highlighted in the cursor's row
};

class ShowSpan : public PaneTest, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(ShowSpan, ScrollsCentresAndHighlights) {
    const SpanCase& c = GetParam();
    loadNumbered(program, c.lines, c.width);
    pane.showSpan(c.line, c.column, c.length);
    EXPECT_EQ(pane.view.topLine, c.topLine);
    EXPECT_EQ(pane.view.cursorRow, c.cursorRow);
    EXPECT_EQ(pane.view.firstColumn, c.firstColumn);
    EXPECT_EQ(pane.view.cursorColumn, c.firstColumn);
    EXPECT_EQ(pane.view.nextRedrawRow, 24);
    expectOnlyHighlighted(c.cursorRow, c.fromX, c.toX);
    // every row shows its own line from firstColumn on
    for (int r = 1; r <= text::PaneRows; ++r) {
        int n = c.topLine + r - 1;
        std::string shown = n <= c.lines ? numberedLine(n, c.width) : "";
        // substr throws when it starts beyond the end, so the start is held to the line's length;
        // a line wholly to the left becomes blank.
        shown = shown.substr(std::min<std::size_t>(shown.size(), c.firstColumn - 1));
        shown.resize(40, ' ');
        EXPECT_EQ(rowText(r + 1, 41, 80), shown) << "row " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Geometry, ShowSpan,
    ::testing::Values(SpanCase{10, 20, 3, 10, 5, 1, 3, 1, 50, 54},
                      SpanCase{100, 70, 50, 60, 6, 46, 5, 43, 58, 63},
                      SpanCase{10, 80, 2, 10, 60, 1, 2, 10, 41, 80},  // capped to 40
                      SpanCase{30, 20, 6, 1, 0, 2, 5, 1, 0, 0},       // no highlight
                      SpanCase{10, 20, 1, 1, 0, 1, 1, 1, 0, 0},
                      // beyond the text: the last line, scrolled to the top
                      SpanCase{8, 20, 40, 3, 4, 8, 1, 1, 43, 46}));

TEST_F(PaneTest, MarkOverThreeLinesHighlightsStartToEdgeMiddleWholeEndToColumn) {
    loadNumbered(program, 6, 60);
    program.mark = {2, 5, 4, 3};
    pane.view.nextRedrawRow = 1;
    pane.refreshPane();
    EXPECT_EQ(highlight(1), marked(0, 0));
    EXPECT_EQ(highlight(2), marked(45, 80));
    EXPECT_EQ(highlight(3), marked(41, 80));
    EXPECT_EQ(highlight(4), marked(41, 42));
    EXPECT_EQ(highlight(5), marked(0, 0));
    EXPECT_EQ(rowText(3, 41, 80), numberedLine(2, 60).substr(0, 40));

    // Scrolled sideways past the start column: the first line is marked across the pane.
    pane.view.firstColumn = 10;
    pane.view.nextRedrawRow = 1;
    pane.refreshPane();
    EXPECT_EQ(highlight(2), marked(41, 80));
    EXPECT_EQ(highlight(4), marked(0, 0));  // end column 3 lies left of the pane
}

TEST_F(PaneTest, MarkPastLineEndIsDrawnBlankAndRowsBelowTextAreBlank) {
    program.setLine(1, "AB");
    // Columns 2 to 5 are marked though the text ends at column 2, so screen columns 42 to 45 carry
    // the mark.
    program.mark = {1, 2, 1, 6};
    pane.view.nextRedrawRow = 1;
    pane.refreshPane();
    EXPECT_EQ(rowText(2, 41, 46), "AB    ");
    EXPECT_EQ(highlight(1), marked(42, 45));
    for (int r = 2; r <= text::PaneRows; ++r)
        EXPECT_EQ(rowText(r + 1, 41, 80), std::string(40, ' '));
}

TEST_F(PaneTest, LazyRedrawStopsAtAWaitingKeyAndGoesOnFromThatRow) {
    loadNumbered(program, 30, 40);
    pane.view.nextRedrawRow = 1;
    headless().pushKey(ui::keys::plain('x'), 5);
    pane.refreshPane();
    // The first row not yet drawn. Its screen row is one further down and still blank, while the
    // screen row of the same number holds the line before it.
    int stoppedAt = pane.view.nextRedrawRow;
    EXPECT_GT(stoppedAt, 1);
    EXPECT_LT(stoppedAt, 10);
    EXPECT_EQ(rowText(stoppedAt + 1, 41, 80), std::string(40, ' ')) << "drawn past the key";
    EXPECT_EQ(rowText(stoppedAt, 41, 80), numberedLine(stoppedAt - 1, 40));
    headless().clearKeys();
    pane.refreshPane();
    EXPECT_EQ(pane.view.nextRedrawRow, 24);
    EXPECT_EQ(rowText(24, 41, 80), numberedLine(23, 40));
}

TEST_F(PaneTest, ShowSpanDrawsNothingWhileAKeyWaits) {
    loadNumbered(program, 5, 20);
    press(ui::keys::plain('x'));
    pane.showSpan(2, 1, 3);
    EXPECT_EQ(pane.view.nextRedrawRow, 1);
    EXPECT_EQ(rowText(2, 41, 80), std::string(40, ' '));
    // The mark is set even though nothing was drawn: column 1 plus length 3 gives the end column
    // 4, just after the span.
    EXPECT_EQ(program.mark, (text::SourceSpan{2, 1, 2, 4}));
}

}  // namespace
