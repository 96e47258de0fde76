// Ctrl+A in the menus, the text editor and the file dialog of the real program.
#include <gtest/gtest.h>

#include <vector>

#include "support/session.h"
#include "ui/screen.h"

namespace {

using testing_support::Session;
namespace keys = ui::keys;

std::string padded(std::string_view utf8, int width) {
    int count = 0;
    for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
    return std::string(utf8) + std::string(static_cast<std::size_t>(width - count), ' ');
}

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
    for (ui::KeyEvent key : GetParam().toMenu) s.run({key});
    const platform::CellMemory menuScreen = platform::videoMemory();
    const int column = GetParam().helpColumn;
    const int other = column == 1 ? 41 : 1;

    s.run({keys::CtrlA});
    EXPECT_EQ(s.rowText(GetParam().headingRow, column, column + 39),
              padded(GetParam().heading, 40));
    EXPECT_EQ(s.rowText(25, 1, 9), "APUTEKSTI");
    if (column == 1) {
        EXPECT_EQ(s.rowText(1, 1, 40), padded(GetParam().helpTitle, 39) + "│");
    } else {
        EXPECT_EQ(s.rowText(1, 1, 40), padded(GetParam().menuTitle, 39) + "│");
        EXPECT_EQ(s.rowText(1, 41, 80), padded(GetParam().helpTitle, 40));
    }
    for (int y = 2; y <= 24; ++y)
        for (int x = other; x < other + 40; ++x)
            ASSERT_EQ(platform::cellAt(x, y), menuScreen[(y - 1) * 80 + x - 1]) << x << "," << y;

    s.run({keys::CtrlP});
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
        MenuCase{"text", {keys::F2}, "TEKSTI:", 1, 4, "TEKSTIVALIKON APU:", "APU: "},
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

}  // namespace
