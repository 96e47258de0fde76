/*
 * Checks the built-in help pages as data: their length, end line, width, headings and conversion
 * to code page 437, and that paging through them gives the expected number of screenfuls. Each
 * page is reached both as the converted page that the viewer draws and as the UTF-8 text it was
 * made from. The table at the end holds the expected numbers, so a page whose length changes needs
 * its entry changed too.
 */
#include "ui/helppages/help_pages.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/cp437.h"
#include "support/session.h"
#include "ui/screen.h"

namespace {

using testing_support::Console;
namespace pages = ui::helppages;

// The line count includes the closing "@". A screenful shows 21 lines, so 31 lines are 30 of text
// on 2 screenfuls, and 105 are 104 of text on 5.
struct PageCase {
    const char* name;
    const ui::HelpPage* page;
    const std::span<const std::string_view>* text;
    std::size_t lines;
    int screenfuls;
    // The first is the page's first non-empty line; the others follow it in this order.
    std::vector<std::string> headings;
};

void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }

class HelpPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(HelpPages, HasItsLengthEndLineAndNarrowLines) {
    const ui::HelpPage& page = *GetParam().page;
    ASSERT_EQ(page.lines.size(), GetParam().lines);
    EXPECT_EQ(page.lines.back(), "@");
    for (std::size_t i = 0; i + 1 < page.lines.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_NE(page.lines[i], "@");  // an early end line would hide the rest of the page
        // The lines are in code page 437 here, one byte for each column, so the size is the width
        // on screen.
        EXPECT_LE(page.lines[i].size(), 40u);
        // Without the cast, letters above 0x7F would be negative where char is signed, and would
        // fail as control characters.
        for (char c : page.lines[i]) EXPECT_GE(static_cast<std::uint8_t>(c), 0x20);
    }
}

// Converts back and compares: a character that code page 437 lacks would not return as it was.
TEST_P(HelpPages, SourceTextConvertsToCodePage437WithoutLoss) {
    const ui::HelpPage& page = *GetParam().page;
    const auto& text = *GetParam().text;
    ASSERT_EQ(text.size(), page.lines.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        EXPECT_EQ(platform::cp437ToUtf8(page.lines[i]), text[i]) << "line " << i + 1;
}

TEST_P(HelpPages, HeadingsComeInOrderFirstOneFirst) {
    const auto& text = *GetParam().text;
    std::size_t line = 0;
    while (line < text.size() && text[line].empty()) ++line;
    ASSERT_LT(line, text.size());
    EXPECT_EQ(text[line], GetParam().headings.front());
    // The position is not reset between headings, which is what enforces their order. The first
    // heading matches at once, as the position already stands on it.
    for (const std::string& heading : GetParam().headings) {
        while (line < text.size() && text[line] != heading) ++line;
        EXPECT_LT(line, text.size()) << "missing or out of order: " << heading;
    }
}

// Sections are laid out on the screenfuls: a later screenful never opens with an empty line.
TEST_P(HelpPages, LaterScreenfulsStartWithText) {
    const auto& text = *GetParam().text;
    // The index counts from 0, so 21 is the first line of the second screenful.
    for (std::size_t top = ui::HelpScreenLines; top < text.size(); top += ui::HelpScreenLines)
        EXPECT_FALSE(text[top].empty()) << "line " << top + 1;
}

TEST_P(HelpPages, ViewerPagesThroughItsScreenfuls) {
    Console console;
    ui::Screen screen;
    std::int16_t screenful = 0;
    bool endReached = false;
    ui::drawHelpScreen(screen, *GetParam().page, screenful, endReached, ui::RightPane);
    int shown = 1;
    // The limit of 10 ends the loop, and fails the test, if the end flag is never set.
    while (!endReached && shown <= 10) {
        ui::helpScreenDown(screen, *GetParam().page, screenful, endReached, ui::RightPane);
        ++shown;
    }
    EXPECT_EQ(shown, GetParam().screenfuls);
    // Screenfuls are numbered from 0, so the last of 5 is number 4.
    EXPECT_EQ(screenful, GetParam().screenfuls - 1);
}

INSTANTIATE_TEST_SUITE_P(
    All, HelpPages,
    ::testing::Values(
        PageCase{
            "mainMenu", &pages::mainMenuHelp, &pages::mainMenuText, 21, 1, {"PÄÄVALIKON APU:"}},
        PageCase{"worldMenu", &pages::worldMenuHelp, &pages::worldMenuText, 31, 2, {"NÄPPÄIMET:"}},
        PageCase{
            "textMenu", &pages::textMenuHelp, &pages::textMenuText, 17, 1, {"TEKSTIVALIKON APU:"}},
        PageCase{"worldEditor",
                 &pages::worldEditorHelp,
                 &pages::worldEditorText,
                 105,
                 5,
                 {"HUOM!", "YLEISTÄ:", " NÄPPÄIMET:"}},
        PageCase{"fileDialog",
                 &pages::fileDialogHelp,
                 &pages::fileDialogText,
                 78,
                 4,
                 {"TIEDOSTON NIMEN VALITSEMISEN APU:"}},
        PageCase{"textEditor",
                 &pages::textEditorHelp,
                 &pages::textEditorText,
                 77,
                 4,
                 {"TEKSTIN MUOKKAUKSEN APU:"}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
