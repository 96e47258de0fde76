// Ctrl+A in the menus, the text editor and the file dialog of the real program.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/session.h"
#include "ui/helppages/language_guide.h"
#include "ui/screen.h"

namespace {

using testing_support::Session;
namespace keys = ui::keys;

// Pads to a width in characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and
// are not counted, so "PÄÄVALIKKO:" counts as 11 although it takes 13 bytes. The text must not be
// wider than the width, or the negative difference becomes a huge size.
std::string padded(std::string_view utf8, int width) {
    int count = 0;
    for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
    return std::string(utf8) + std::string(static_cast<std::size_t>(width - count), ' ');
}

// The keys lead from the main menu to the screen under test; an empty list stays in the main menu.
struct MenuCase {
    const char* name;
    std::vector<ui::KeyEvent> toMenu;
    const char* menuTitle;
    int helpColumn;  // where the window stands
    int headingRow;  // the page's first heading
    const char* heading;
    const char* helpTitle;
};

void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

class MenuHelp : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuHelp, CtrlAShowsThePageAndCtrlPReturnsToTheSameMenu) {
    Session s;
    // One key for each run, so the program settles on each menu before the next key comes.
    for (ui::KeyEvent key : GetParam().toMenu) s.run({key});
    const platform::CellMemory menuScreen = platform::videoMemory();
    const int column = GetParam().helpColumn;
    // First column of the half that the help window leaves uncovered.
    const int other = column == 1 ? 41 : 1;

    s.run({keys::CtrlA});
    EXPECT_EQ(s.rowText(GetParam().headingRow, column, column + 39),
              padded(GetParam().heading, 40));
    EXPECT_EQ(s.rowText(25, 1, 9), "APUTEKSTI");
    // A window on the left replaces the menu's title but keeps the separator in column 40. One on
    // the right leaves the menu's title standing and writes its own from column 41.
    if (column == 1) {
        EXPECT_EQ(s.rowText(1, 1, 40), padded(GetParam().helpTitle, 39) + "│");
    } else {
        EXPECT_EQ(s.rowText(1, 1, 40), padded(GetParam().menuTitle, 39) + "│");
        EXPECT_EQ(s.rowText(1, 41, 80), padded(GetParam().helpTitle, 40));
    }
    // Rows 1 and 25 are left out because the help changes the title and key lines, which are
    // checked above. The index turns coordinates that start at 1 into a position in rows of 80
    // cells.
    for (int y = 2; y <= 24; ++y)
        for (int x = other; x < other + 40; ++x)
            ASSERT_EQ(platform::cellAt(x, y), menuScreen[(y - 1) * 80 + x - 1]) << x << "," << y;

    s.run({keys::CtrlP});
    // Ctrl+P must be taken by the help alone; if the menu saw it too, the program could leave the
    // menu or end.
    ASSERT_FALSE(s.ended());
    EXPECT_EQ(platform::videoMemory(), menuScreen);  // and still in the same menu
    s.run({keys::Esc});  // ignored where we are; elsewhere it would redraw other lines
    EXPECT_EQ(platform::videoMemory(), menuScreen);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MenuHelp,
    ::testing::Values(
        MenuCase{"main", {}, "PÄÄVALIKKO:", 41, 4, "PÄÄVALIKON APU:", "APU: "},
        MenuCase{"world", {keys::F1}, "KENTTÄ:", 41, 3, "NÄPPÄIMET:", "APU: PgDn=näyttö alas"},
        MenuCase{
            "text", {keys::F2}, "TEKSTI:", 1, 4, "TEKSTIVALIKON APU:", "APU: PgDn=kielen opas"},
        MenuCase{"textEditor",
                 {keys::F2, keys::F2},
                 "TEKSTI:",
                 1,
                 4,
                 "TEKSTIN MUOKKAUKSEN APU:",
                 "APU: PgDn=näyttö alas"},
        MenuCase{"fileDialog",
                 {keys::F2, keys::F1},
                 "TEKSTIN LATAUS:",
                 1,
                 4,
                 "TIEDOSTON NIMEN VALITSEMISEN APU:",
                 "APU: PgDn=näyttö alas"}),
    [](const auto& test) { return std::string(test.param.name); });

// The language guide follows the help of the text menu and of the text editor: PgDn past
// the page's last screenful shows it, Ctrl+P leaves it for the same screen as the page does.
struct GuideCase {
    // The count covers the help page itself, without the guide that follows it.
    const char* name;
    std::vector<ui::KeyEvent> toHelp;
    int pageScreenfuls;
};

void PrintTo(const GuideCase& c, std::ostream* out) { *out << c.name; }

class GuideFromHelp : public ::testing::TestWithParam<GuideCase> {};

TEST_P(GuideFromHelp, IsThePageAfterTheHelp) {
    Session s;
    for (ui::KeyEvent key : GetParam().toHelp) s.run({key});
    const platform::CellMemory before = platform::videoMemory();
    s.run({keys::CtrlA});
    // One PgDn fewer than there are screenfuls: with 4, three presses reach the last one, whose
    // title offers the guide.
    for (int i = 1; i < GetParam().pageScreenfuls; ++i) s.run({keys::PgDn});
    EXPECT_TRUE(s.rowText(1, 1, 39).find("PgDn=kielen opas") != std::string::npos) << s.rowText(1);
    s.run({keys::PgDn});
    EXPECT_EQ(s.rowText(4, 1, 40), padded("KAREL-KIELEN OPAS", 40));
    EXPECT_EQ(s.rowText(1, 1, 40), padded("APU: PgUp=näyttö ylös, PgDn=näyttö alas", 39) + "│");
    // More presses than the guide has screenfuls; the surplus ones must have no effect, and the
    // title then names only the way up.
    for (int i = 0; i < 60; ++i) s.run({keys::PgDn});  // to its end, and no further
    EXPECT_EQ(s.rowText(1, 1, 40), padded("APU: PgUp=näyttö ylös", 39) + "│");
    EXPECT_EQ(s.rowText(25, 1, 9), "APUTEKSTI");
    s.run({keys::CtrlP});
    // The guide closes straight to the screen from which help was called, without going back
    // through the help page.
    EXPECT_EQ(platform::videoMemory(), before);
}

INSTANTIATE_TEST_SUITE_P(Help, GuideFromHelp,
                         ::testing::Values(GuideCase{"textMenu", {keys::F2}, 1},
                                           GuideCase{"textEditor", {keys::F2, keys::F2}, 4}),
                         [](const auto& test) { return std::string(test.param.name); });

// The guide opens on its index: each section's letter shows that section from its heading, in
// either case, and Home the index again, from wherever the guide is; ITERATE is two keys away
// from any screenful of the guide. The key line names Home.
TEST(GuideIndex, ReachesEverySectionAndComesBack) {
    Session s;
    s.run({keys::F2, keys::CtrlA, keys::PgDn});
    ASSERT_EQ(s.rowText(4, 1, 40), padded("KAREL-KIELEN OPAS", 40)) << s.screenText();
    EXPECT_NE(s.rowText(25).find("Home=oppaan sisällys"), std::string::npos) << s.rowText(25);
    std::size_t section = 0;
    bool first = true;
    for (const ui::helppages::GuideBlock& b : ui::helppages::languageGuide()) {
        if (b.kind != ui::helppages::GuideKind::Section || std::exchange(first, false)) continue;
        const char letter = ui::helppages::guideSectionLetter(section++);
        SCOPED_TRACE(b.text);
        // The index names the section with its letter.
        EXPECT_NE(s.screenText().find(std::string("  ") + letter + "  " + std::string(b.text)),
                  std::string::npos);
        const char typed = section % 2 ? letter : static_cast<char>(letter - 'A' + 'a');
        s.run({keys::plain(static_cast<std::uint8_t>(typed))});
        EXPECT_EQ(s.rowText(3, 1, 40), padded(b.text, 40)) << s.screenText();
        s.run({keys::PgDn, keys::Home});
        EXPECT_EQ(s.rowText(4, 1, 40), padded("KAREL-KIELEN OPAS", 40)) << s.screenText();
    }
    EXPECT_EQ(section, 11u);
    s.run({keys::PgDn, keys::PgDn, keys::Home, keys::plain('F')});
    EXPECT_EQ(s.rowText(3, 1, 40), padded("ITERATE", 40)) << s.screenText();
    // A letter of no section moves nothing.
    s.run({keys::CtrlP, keys::CtrlA, keys::plain('Q')});
    EXPECT_NE(s.screenText().find("TEKSTIVALIKON APU:"), std::string::npos) << s.screenText();
    s.run({keys::CtrlP});
    EXPECT_EQ(s.rowText(1, 1, 7), "TEKSTI:");
}

}  // namespace
