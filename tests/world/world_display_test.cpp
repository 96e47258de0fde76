/*
 * Checks how world cells, Karel, the beeper counter and a goal comparison appear on the text
 * screen, as exact glyph and attribute bytes. Most tests copy the video memory, patch the copy
 * with the cells that should change, run one drawing call and compare the whole memory, so a stray
 * write elsewhere fails too. The copy therefore has to be taken before the call under test. World
 * place (x, y) appears at screen column x, row y + 1. The later tests change the world records
 * through the fixture and check that a reset or a full redraw brings the earlier picture back.
 */
#include "world/world_display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ui/number_display.h"
#include "world/robot.h"
#include "world/world_goal.h"
#include "world_fixture.h"

namespace {

using world::World;
using world_tests::WorldTest;

// Takes 1-based screen coordinates on an 80-column screen: column 2, row 23 is index 22 * 80 + 1 =
// 1761. The reference points into the memory passed in, so writing through it to a copy leaves the
// real screen alone.
platform::Cell& screenCell(platform::CellMemory& screen, int column, int row) {
    return screen[static_cast<std::size_t>((row - 1) * 80 + (column - 1))];
}

TEST(CellGlyph, EveryCodeAtEveryParity) {
    const std::uint8_t walls[] = {0xBA, 0xCD, 0xCE, 0xC9, 0xBB, 0xC8,
                                  0xBC, 0xCC, 0xB9, 0xCA, 0xCB};  // 245..255
    struct Parity {
        int x, y;
        std::uint8_t empty;
    };
    // Two places for each combination of even and odd x and y, since an empty cell's glyph depends
    // on nothing else. The pairs include places at or near the pane's edges, such as (1, 23) and
    // (38, 22).
    const Parity parities[] = {
        {2, 2, 0xC5}, {38, 22, 0xC5},  // intersection ┼
        {2, 3, 0xB3}, {4, 21, 0xB3},   // north-south segment │
        {3, 2, 0xC4}, {37, 4, 0xC4},   // east-west segment ─
        {3, 3, 0x20}, {1, 23, 0x20},   // square
    };
    for (const Parity& p : parities) {
        // The counter is an int because a std::uint8_t could never pass 255 and the loop would not
        // end.
        for (int code = 0; code <= 255; ++code) {
            // Only code 0 looks at the parity: at (2, 3) it gives 0xB3. Codes 2 to 244 share one
            // glyph, and the wall codes index the table from 245, so 246 gives walls[1], 0xCD.
            std::uint8_t expected = code == 0     ? p.empty
                                    : code == 1   ? 0x01
                                    : code <= 244 ? 0x02
                                                  : walls[code - 245];
            EXPECT_EQ(world::cellGlyph(static_cast<std::uint8_t>(code), p.x, p.y), expected)
                << "code " << code << " at " << p.x << "," << p.y;
        }
    }
}

TEST(KarelGlyph, FourHeadingsAndAQuestionMarkForAnyOtherByte) {
    const std::uint8_t headings[] = {0x1E, 0x10, 0x1F, 0x11};
    // Bytes 0 to 3 are the headings north, east, south and west; the remaining 252 values must
    // give a visible '?' rather than read past a four-entry table.
    for (int d = 0; d <= 255; ++d)
        EXPECT_EQ(world::karelGlyph(static_cast<std::uint8_t>(d)), d < 4 ? headings[d] : '?') << d;
}

struct NumberCase {
    std::int32_t value;
    std::string shown;  // from column 28 on
};

class ShowNumber : public WorldTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(ShowNumber, RightAlignedInTenColumnsOfRowTwoInBarAttr) {
    platform::CellMemory expected = platform::videoMemory();
    const std::string& shown = GetParam().shown;
    // The leading spaces are part of the expected text, so the padding cells must be written in
    // barAttr as well; this is what wipes the digits of a longer earlier number.
    for (std::size_t i = 0; i < shown.size(); ++i)
        screenCell(expected, 28 + static_cast<int>(i), 2) = {static_cast<std::uint8_t>(shown[i]),
                                                             display.colours.barAttr};
    ui::showNumber(display, GetParam().value);
    // Ten characters end at column 37; the eleven of -2147483648 run on to column 38.
    EXPECT_EQ(rowText(2, 28, 27 + static_cast<int>(shown.size())), shown);
    EXPECT_EQ(platform::videoMemory(), expected);
}

// The smallest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int
// before the minus sign is applied.
INSTANTIATE_TEST_SUITE_P(
    Values, ShowNumber,
    ::testing::Values(NumberCase{0, "         0"}, NumberCase{7, "         7"},
                      NumberCase{-4, "        -4"}, NumberCase{2147483647, "2147483647"},
                      NumberCase{-2147483647 - 1, "-2147483648"},  // longer: not cut
                      NumberCase{1000000000, "1000000000"}));

TEST_F(WorldTest, StartUpPaneIsTheEmptyWorld) {
    // Despite its name this holds the actual screen drawn by the fixture. It must be copied before
    // the Screen below is constructed, which clears the video memory.
    platform::CellMemory expected = platform::videoMemory();
    const ui::Screen cleared;  // the screen as start-up leaves it before the pane is drawn
    platform::CellMemory blank = platform::videoMemory();
    world_tests::drawExpectedEmptyPane(blank, display.colours);
    EXPECT_EQ(expected, blank) << screenText();
}

// x and y are world coordinates and code is the cell's byte; bright selects brightAttr, which
// beepers and walls use, over paneAttr for empty places.
struct PlaceCase {
    const char* name;
    int x, y;
    std::uint8_t code;
    std::uint8_t glyph;
    bool bright;
};

class DrawCell : public WorldTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(DrawCell, DrawsThePlaceFromItsCodeAndNothingElse) {
    const PlaceCase& c = GetParam();
    worlds.setWorkingCell(c.x, c.y, c.code);
    platform::CellMemory expected = platform::videoMemory();
    // The row is y + 1 because the world's row 1 lies on screen row 2.
    screenCell(expected, c.x, c.y + 1) = {
        c.glyph, c.bright ? display.colours.brightAttr : display.colours.paneAttr};
    pane.drawCell(c.x, c.y);
    EXPECT_EQ(platform::videoMemory(), expected);
}

// The empty cases follow the parity rule: (39, 12) is odd and even, so it shows 0xC4. The last
// case draws the place where Karel stands and expects the bare intersection, so drawCell does not
// put Karel back; a caller must draw him afterwards.
INSTANTIATE_TEST_SUITE_P(Places, DrawCell,
                         ::testing::Values(PlaceCase{"OneBeeper", 10, 10, 1, 0x01, true},
                                           PlaceCase{"FullIntersection", 10, 10, 244, 0x02, true},
                                           PlaceCase{"EmptySquare", 11, 11, 0, 0x20, false},
                                           PlaceCase{"WallEWOnASquare", 11, 11, 246, 0xCD, true},
                                           PlaceCase{"OpenBorder", 39, 12, 0, 0xC4, false},
                                           PlaceCase{"CornerOfTheGrid", 39, 23, 251, 0xBC, true},
                                           PlaceCase{"KarelsPlaceCoversKarel", 2, 22, 0, 0xC5,
                                                     false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(WorldTest, NothingIsDrawnOutsideThePane) {
    platform::CellMemory screen = platform::videoMemory();
    // The pane spans x 1 to 39 and y 1 to 23, so the first four places lie one step beyond each
    // edge. Column 40 is still a real screen cell, which means a check against the screen's size
    // would not be enough. The last pair holds the limits of std::int16_t, so the casts below lose
    // nothing.
    const int outside[][2] = {{0, 5}, {40, 5}, {5, 0}, {5, 24}, {-1, -1}, {32767, -32768}};
    for (const auto& place : outside) {
        pane.drawCell(place[0], place[1]);
        worlds.working.karelX = static_cast<std::int16_t>(place[0]);
        worlds.working.karelY = static_cast<std::int16_t>(place[1]);
        pane.drawKarel();
    }
    EXPECT_EQ(platform::videoMemory(), screen);
}

struct KarelCase {
    const char* name;
    std::uint8_t direction;
    std::uint8_t codeUnder;
    std::uint8_t glyph;
    bool blinks;
};

class DrawKarel : public WorldTest, public ::testing::WithParamInterface<KarelCase> {};

TEST_P(DrawKarel, GlyphOfTheHeadingBlinkingOnBeepers) {
    const KarelCase& c = GetParam();
    worlds.working.direction = c.direction;
    // Karel's position is not set here: the fixture's world already has him at (2, 22), which is
    // screen row 23.
    worlds.setWorkingCell(2, 22, c.codeUnder);
    platform::CellMemory expected = platform::videoMemory();
    screenCell(expected, 2, 23) = {
        c.glyph, c.blinks ? display.colours.blinkAttr : display.colours.brightAttr};
    pane.drawKarel();
    EXPECT_EQ(platform::videoMemory(), expected);
}

// Blinking marks beepers under Karel, codes 1 to 244. The cases at 244 and 245 pin the upper
// limit: a wall code leaves him in plain brightAttr.
INSTANTIATE_TEST_SUITE_P(Headings, DrawKarel,
                         ::testing::Values(KarelCase{"North", 0, 0, 0x1E, false},
                                           KarelCase{"East", 1, 0, 0x10, false},
                                           KarelCase{"South", 2, 0, 0x1F, false},
                                           KarelCase{"West", 3, 0, 0x11, false},
                                           KarelCase{"NoHeading", 4, 0, '?', false},
                                           KarelCase{"ByteFF", 255, 0, '?', false},
                                           KarelCase{"OnOneBeeper", 2, 1, 0x1F, true},
                                           KarelCase{"On244Beepers", 1, 244, 0x10, true},
                                           KarelCase{"OnAWallCode", 1, 245, 0x10, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// A run changes cells, Karel and the bag; resetWorld puts all of it back, on the screen and in
// the record.
TEST_F(WorldTest, ResetWorldRestoresTheInitialWorldAfterARun) {
    // Karel keeps his row 22 and moves to x = 6, onto the cell with 200 beepers, so he is expected
    // to blink there.
    World w = worlds.designed;
    w.cells[static_cast<std::size_t>(world::cellIndex(4, 22))] = 1;
    w.cells[static_cast<std::size_t>(world::cellIndex(5, 22))] = world::WallNS;
    w.cells[static_cast<std::size_t>(world::cellIndex(6, 22))] = 200;
    w.karelX = 6;
    w.direction = world::DirNorth;
    w.beeperBag = 12;
    w.taskLines[0].length = 2;
    show(w);

    // Clearing the screen removes what show drew, so the reset has to draw the complete pane and
    // cannot pass by leaving old cells in place.
    const ui::Screen cleared;
    platform::CellMemory expected = platform::videoMemory();
    const ui::ColourScheme& c = display.colours;
    world_tests::drawExpectedEmptyPane(expected, c);
    // Karel starts at (6, 22) in this world, so (2, 22) shows its plain intersection.
    screenCell(expected, 2, 23) = {0xC5, c.paneAttr};
    screenCell(expected, 4, 23) = {0x01, c.brightAttr};
    screenCell(expected, 5, 23) = {0xBA, c.brightAttr};
    screenCell(expected, 6, 23) = {0x1E, c.blinkAttr};
    // The bag's 12 is right-aligned in columns 28 to 37, which puts its digits in 36 and 37.
    screenCell(expected, 36, 2) = {'1', c.barAttr};
    screenCell(expected, 37, 2) = {'2', c.barAttr};
    world::resetWorld(worlds, pane);
    EXPECT_EQ(platform::videoMemory(), expected) << screenText();

    // What a run leaves behind, drawn at its frame; then a reset draws the start again.
    EXPECT_TRUE(world::putBeeper(worlds.working));
    EXPECT_TRUE(world::moveKarel(worlds.working));
    world::turnLeft(worlds.working);
    pane.showChanges();
    // A change away from Karel's route, stored and drawn directly, so restoring just the places he
    // touched would not be enough.
    worlds.setWorkingCell(10, 10, 77);
    pane.drawCell(10, 10);
    // Task lines are not part of the pane; this change can be caught only by the byte comparison
    // of the records below.
    worlds.working.taskLines[0].length = 9;
    world::resetWorld(worlds, pane);

    EXPECT_EQ(platform::videoMemory(), expected) << screenText();
    EXPECT_EQ(std::memcmp(&worlds.working, &worlds.initial, sizeof(World)), 0);
}

}  // namespace

namespace {

// The goal drawn in place of the run's world: exactly the differing places in barAttr (the bag
// counter aside, which is always in it), the goal's Karel on its place, and drawAll brings the
// run's world back cell for cell.
struct GoalViewCase {
    const char* name;
    std::vector<std::pair<int, int>> finalBeepers, goalBeepers;  // one beeper each
    std::int16_t finalX, finalY, goalX, goalY;
    std::uint8_t finalHeading, goalHeading;
    std::vector<std::pair<int, int>> marked;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of a dump of the struct's bytes.
void PrintTo(const GoalViewCase& c, std::ostream* out) { *out << c.name; }

class GoalView : public WorldTest, public ::testing::WithParamInterface<GoalViewCase> {};

TEST_P(GoalView, MarksExactlyTheDifferingPlaces) {
    const GoalViewCase& c = GetParam();
    World final = worlds.initial;
    World goal = worlds.initial;
    for (auto [x, y] : c.finalBeepers) final.cells[world::cellIndex(x, y)] = 1;
    for (auto [x, y] : c.goalBeepers) goal.cells[world::cellIndex(x, y)] = 1;
    final.karelX = c.finalX;
    final.karelY = c.finalY;
    final.direction = c.finalHeading;
    goal.karelX = c.goalX;
    goal.karelY = c.goalY;
    goal.direction = c.goalHeading;
    show(final);
    // Taken while the run's world is on the screen, for the comparison after drawAll at the end.
    const platform::CellMemory runs = platform::videoMemory();

    pane.drawOther(goal, world::goalMarks(final, goal));
    const ui::ColourScheme& colours = display.colours;
    for (int y = 1; y <= 23; ++y) {
        for (int x = 1; x <= 39; ++x) {
            // World row 1, x 28 to 37, is the number field on screen row 2. It is in barAttr
            // whether or not anything differs, and it holds digits, so the glyph check skips it.
            const bool counter = y == 1 && x >= 28 && x <= 37;
            bool marked = false;
            for (auto [mx, my] : c.marked) marked = marked || (mx == x && my == y);
            // Comparing two truth values tests both directions: a missing mark fails, and so does
            // a mark on a place where the worlds agree.
            EXPECT_EQ(attrAt(x, y + 1) == colours.barAttr, marked || counter) << x << "," << y;
            if (counter) continue;
            // Karel's glyph wins over the cell under him, and it is the goal's Karel, not the
            // run's, that must be shown.
            const std::uint8_t glyph = x == goal.karelX && y == goal.karelY
                                           ? world::karelGlyph(goal.direction)
                                           : world::cellGlyph(world::codeAt(goal, x, y), x, y);
            EXPECT_EQ(charAt(x, y + 1), glyph) << x << "," << y;
        }
    }
    // drawAll takes no world, so this also shows that drawOther left the pane's own world
    // unchanged.
    pane.drawAll();
    EXPECT_EQ(platform::videoMemory(), runs);
}

// In BeepersBothWays the beeper at (8, 10) is in both worlds and stays unmarked, while (4, 22) and
// (6, 22) each lack a partner. A displaced Karel marks both his places, a differing heading marks
// one, and (6, 22) in the last case differs in two ways but is still one mark.
INSTANTIATE_TEST_SUITE_P(
    Worlds, GoalView,
    ::testing::Values(
        GoalViewCase{"Solved", {{4, 22}}, {{4, 22}}, 2, 22, 2, 22, 1, 1, {}},
        GoalViewCase{"BeepersBothWays",
                     {{4, 22}, {8, 10}},
                     {{6, 22}, {8, 10}},
                     2,
                     22,
                     2,
                     22,
                     1,
                     1,
                     {{4, 22}, {6, 22}}},
        GoalViewCase{"KarelElsewhere", {}, {}, 10, 12, 38, 2, 1, 1, {{10, 12}, {38, 2}}},
        GoalViewCase{"OnlyTheHeading", {}, {}, 2, 22, 2, 22, 0, 3, {{2, 22}}},
        GoalViewCase{
            "KarelOnAMissingBeeper", {}, {{6, 22}}, 4, 22, 6, 22, 1, 1, {{4, 22}, {6, 22}}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
