#include <gtest/gtest.h>

#include "support/session.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "text_fixture.h"
#include "ui/screen.h"

namespace {

class PaneFollowsText : public ::testing::Test, public text_fixture::TextOnScreen {
  protected:
    void load(const std::vector<std::string>& lines) {
        program.clear();
        for (const std::string& line : lines) program.appendLoadedLine(line);
    }
};

// Loading and clearing end with showSpan (1, 1, 0) on a pane that was already drawn at the
// same place: the new text must show, not only the new highlight.
TEST_F(PaneFollowsText, ShowSpanAfterTheTextChangedDrawsTheNewText) {
    load({"ONE", "TWO", "THREE"});
    pane.showSpan(1, 1, 0);
    EXPECT_EQ(rowText(4, 41, 45), "THREE");
    load({"ALPHA", "BETA"});
    pane.showSpan(1, 1, 0);
    EXPECT_EQ(rowText(2, 41, 45), "ALPHA");
    EXPECT_EQ(rowText(3, 41, 44), "BETA");
    EXPECT_EQ(rowText(4, 41, 45), "     ");
    program.clear();
    pane.showSpan(1, 1, 0);
    EXPECT_EQ(rowText(2, 41, 45), "     ");
    EXPECT_EQ(rowText(3, 41, 44), "    ");
}

TEST_F(PaneFollowsText, ASetLineIsDrawnByTheNextSpan) {
    load({"MOVE;", "TURNLEFT"});
    pane.showSpan(2, 1, 8);
    program.setLine(1, "PUTBEEPER;");
    pane.showSpan(1, 1, 10);
    EXPECT_EQ(rowText(2, 41, 50), "PUTBEEPER;");
    EXPECT_EQ(attrAt(41, 2), screen.colours.barAttr);
    EXPECT_EQ(attrAt(41, 3), screen.colours.paneAttr);
}

}  // namespace
