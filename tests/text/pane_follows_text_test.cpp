#include <gtest/gtest.h>

#include "support/session.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "ui/screen.h"

namespace {

class PaneFollowsText : public ::testing::Test, public testing_support::Console {
  protected:
    void SetUp() override {
        ui::initScreen();
        text::initProgramText();
    }
    void load(const std::vector<std::string>& lines) {
        text::clearText();
        for (const std::string& line : lines) text::appendLoadedLine(line);
    }
};

// Loading and clearing end with showSpan (1, 1, 0) on a pane that was already drawn at the
// same place: the new text must show, not only the new highlight.
TEST_F(PaneFollowsText, ShowSpanAfterTheTextChangedDrawsTheNewText) {
    load({"ONE", "TWO", "THREE"});
    text::showSpan(1, 1, 0);
    EXPECT_EQ(rowText(4, 41, 45), "THREE");
    load({"ALPHA", "BETA"});
    text::showSpan(1, 1, 0);
    EXPECT_EQ(rowText(2, 41, 45), "ALPHA");
    EXPECT_EQ(rowText(3, 41, 44), "BETA");
    EXPECT_EQ(rowText(4, 41, 45), "     ");
    text::clearText();
    text::showSpan(1, 1, 0);
    EXPECT_EQ(rowText(2, 41, 45), "     ");
    EXPECT_EQ(rowText(3, 41, 44), "    ");
}

TEST_F(PaneFollowsText, ASetLineIsDrawnByTheNextSpan) {
    load({"MOVE;", "TURNLEFT"});
    text::showSpan(2, 1, 8);
    text::setLine(1, "PUTBEEPER;");
    text::showSpan(1, 1, 10);
    EXPECT_EQ(rowText(2, 41, 50), "PUTBEEPER;");
    EXPECT_EQ(attrAt(41, 2), ui::colours.barAttr);
    EXPECT_EQ(attrAt(41, 3), ui::colours.paneAttr);
}

}  // namespace
