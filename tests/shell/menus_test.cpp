/*
 * Checks the start-up screen, the menus and the exit question by sending keys to a session and
 * reading back the characters and attributes on the 80 by 25 screen. Row 1 holds the title, and
 * row 25 the key line with the insert indicator in its last four columns. Each test makes its own
 * session and so begins at the main menu. Most expected colours come from the session's own
 * scheme, and a few are fixed values that pin the scheme itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/session.h"
#include "ui/screen.h"

namespace {

using testing_support::Session;
namespace keys = ui::keys;

const std::string MainKeyLine =
    "F1=kenttä, F2=teksti, F3=ajo, F4=kentän päivitys, ^P=poistuminen, ^A=apu";

// Pads to screen columns, not bytes: UTF-8 continuation bytes (10xxxxxx) are left out of the
// count. "PÄÄVALIKKO:" is 13 bytes but 11 columns, so a width of 39 adds 28 spaces. The text must
// not be wider than width, since a negative difference would become a huge size.
std::string padded(const std::string& utf8, int width) {
    int count = 0;
    for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
    return utf8 + std::string(static_cast<std::size_t>(width - count), ' ');
}

TEST(StartUp, ShowsMainMenuOnCleanScreen) {
    Session s;
    ASSERT_FALSE(s.ended());
    EXPECT_EQ(s.rowText(1, 1, 40), padded("PÄÄVALIKKO:", 39) + "│");
    EXPECT_EQ(s.rowText(1, 41, 80), padded("Karel-robotin opetusympäristö 1.0", 40));
    EXPECT_EQ(s.rowText(25, 1, 76), padded(MainKeyLine, 76));
    EXPECT_EQ(s.rowText(25, 77, 80), "│INS");
    for (int x = 1; x <= 80; ++x) {
        EXPECT_EQ(s.attrAt(x, 1), s.workspace().screen.colours.barAttr);
        EXPECT_EQ(s.attrAt(x, 25), s.workspace().screen.colours.barAttr);
    }
    EXPECT_EQ(s.workspace().screen.colours.paneAttr, 0x03);
    // Rows 2-24 stay in paneAttr where no pane has drawn yet.
    EXPECT_EQ(s.attrAt(40, 12), s.workspace().screen.colours.paneAttr);
}

TEST(StartUp, MonochromeDisplayGetsMonochromeScheme) {
    Session s(Session::Options{.monochrome = true});
    EXPECT_EQ(s.workspace().screen.colours.paneAttr, 0x07);
    EXPECT_EQ(s.workspace().screen.colours.barAttr, 0x70);
    EXPECT_EQ(s.attrAt(1, 25), 0x70);
    EXPECT_EQ(s.attrAt(10, 10), 0x07);
}

// Records, at every pause, the attribute of a status-line cell: the flash order shows.
struct FlashRecorder {
    // Each pair is the console's time in milliseconds, then the attribute seen at that pause.
    std::vector<std::pair<std::uint64_t, std::uint8_t>> steps;
};

TEST(Menus, KeyLineAndTitleFlashPaneBrightBarIn100msSteps) {
    Session s;
    FlashRecorder keyLine, title;
    auto& console = s.headless();
    console.onPause = [&](int ms) {
        EXPECT_EQ(ms, 100);
        keyLine.steps.push_back({console.now(), s.attrAt(1, 25)});
        title.steps.push_back({console.now(), s.attrAt(1, 1)});
    };
    // The clock is the console's own, so the times can be compared exactly: the four pauses are
    // seen at start + 100, 200, 300 and 400.
    std::uint64_t start = console.now();
    s.run({keys::plain('x')});  // an ignored key: the menu redraws and re-flashes both lines
    ASSERT_EQ(keyLine.steps.size(), 4u);
    const ui::ColourScheme& c = s.workspace().screen.colours;
    // key line: pane, bright; then the title: pane, bright, with the key line settled in bar
    EXPECT_EQ(keyLine.steps[0].second, c.paneAttr);
    EXPECT_EQ(keyLine.steps[1].second, c.brightAttr);
    EXPECT_EQ(keyLine.steps[2].second, c.barAttr);
    EXPECT_EQ(title.steps[2].second, c.paneAttr);
    EXPECT_EQ(title.steps[3].second, c.brightAttr);
    EXPECT_EQ(s.attrAt(1, 1), c.barAttr);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(keyLine.steps[i].first, start + 100 * (i + 1));
    EXPECT_EQ(s.rowText(1, 1, 11), "PÄÄVALIKKO:");
}

TEST(Menus, InsTogglesIndicatorOnly) {
    Session s;
    // A copy taken before the key is pressed; a reference to the video memory would only compare
    // the screen with itself.
    auto screen = platform::videoMemory();
    s.run({keys::Ins});
    EXPECT_EQ(s.rowText(25, 77, 80), "│OVR");
    EXPECT_FALSE(s.workspace().screen.insertMode());
    for (int i = 0; i < 76 * 25; ++i) {
        if (i % 80 >= 76 && i / 80 == 24) continue;
        EXPECT_EQ(platform::videoMemory()[static_cast<std::size_t>(i)],
                  screen[static_cast<std::size_t>(i)]);
    }
    s.run({keys::Ins});
    EXPECT_EQ(s.rowText(25, 77, 80), "│INS");
}

TEST(Menus, WorldAndTextMenusReturnWithCtrlP) {
    Session s;
    s.run({keys::F1});
    EXPECT_EQ(s.rowText(1, 1, 7), "KENTTÄ:");
    EXPECT_EQ(s.rowText(25, 1, 71),
              "F1=lataa F2=muokkaa F3=talleta F4=hävitä ^O=ohje ^P=päävalikkoon ^A=apu");
    // Ctrl+P goes up one level here; the same key in the main menu would open the exit question,
    // so each submenu is left with exactly one.
    s.run({keys::CtrlP});
    EXPECT_EQ(s.rowText(1, 1, 11), "PÄÄVALIKKO:");
    s.run({keys::F2});
    EXPECT_EQ(s.rowText(1, 1, 7), "TEKSTI:");
    EXPECT_EQ(s.rowText(25, 1, 61),
              "F1=lataa, F2=muokkaa, F3=talleta, F4=hävitä, ^P=palaa, ^A=apu");
    s.run({keys::CtrlP});
    EXPECT_EQ(s.rowText(1, 1, 11), "PÄÄVALIKKO:");
    EXPECT_FALSE(s.ended());
}

struct ExitCase {
    ui::KeyEvent answer;
    bool ends;
};

class ExitQuestion : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitQuestion, EndsOnlyOnYes) {
    Session s;
    // Row 13 is one of the rows the box covers, kept here so that a refusal can be checked to
    // bring back what was underneath.
    const std::string bandRowBefore = s.rowText(13);
    s.run({keys::CtrlP});
    EXPECT_EQ(s.rowText(12, 25, 55), "Olet nyt poistumassa Karelista.");
    EXPECT_EQ(s.rowText(13, 24, 56), "Tahdotko todellakin suorittaa sen");
    EXPECT_EQ(s.rowText(14, 38, 43), "(K/E)?");
    s.run({GetParam().answer});
    EXPECT_EQ(s.ended(), GetParam().ends);
    if (GetParam().ends) {
        EXPECT_EQ(s.exitCode(), 0);
        // A confirmed exit leaves all 25 rows blank, with no trace of the menu or the box.
        for (int y = 1; y <= 25; ++y) EXPECT_EQ(s.rowText(y), std::string(80, ' '));
        EXPECT_EQ(s.attrAt(1, 1), 0x07);
    } else {
        EXPECT_EQ(s.rowText(1, 1, 11), "PÄÄVALIKKO:");
        EXPECT_EQ(s.rowText(13), bandRowBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ExitQuestion,
    ::testing::Values(ExitCase{keys::plain('K'), true}, ExitCase{keys::plain('k'), true},
                      ExitCase{keys::Enter, true}, ExitCase{keys::plain('E'), false},
                      ExitCase{keys::plain('e'), false}, ExitCase{keys::Esc, false}));

}  // namespace
