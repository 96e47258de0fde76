/*
 * Checks Karel's tests and actions on small arranged worlds, both in the world's data and on the
 * pane that shows it. The cases start from the fixture's empty world, alter a copy of it and show
 * it; the world functions then work on worlds.working. Actions change the world alone, and the
 * pane catches up when showChanges is called, so the tests can look at either step by itself.
 * Snapshots of the world and of video memory are taken after the arranging and before the action,
 * since they are what the result is held against. The last part plays random actions on two forms
 * of Karel, one cell index and checked coordinates, and expects equal worlds.
 */
#include "world/robot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "world_fixture.h"

namespace {

using world::World;
using world_tests::WorldTest;

// Writes straight into the cell array with no range check, so x and y must be a place of the grid;
// the callers here stay within x 1 to 39 and y 1 to 23. Intersections have even coordinates, and
// the places between them, where walls stand, have one odd coordinate.
void place(World& w, int x, int y, std::uint8_t code) {
    w.cells[static_cast<std::size_t>(world::cellIndex(x, y))] = code;
}

// Stores what it is given: the place may lie off the grid and the heading may be no heading at
// all, which several cases need. The coordinates are narrowed to 16 bits, so -32768 and 32767 are
// the furthest places that can be asked for.
void putKarel(World& w, int x, int y, std::uint8_t direction) {
    w.karelX = static_cast<std::int16_t>(x);
    w.karelY = static_cast<std::int16_t>(y);
    w.direction = direction;
}

using Arrange = void (*)(World&);

// Each fixture starts from the empty world: Karel at (2, 22) facing east, empty bag.
class RobotTest : public WorldTest {
  protected:
    // The change is made on a copy of worlds.designed, so the fixture's world stays as it was
    // until show takes the finished copy. After this the tests find the arranged world in
    // worlds.working and its picture on the screen, which is why snapshots are taken after this
    // call.
    void arrange(Arrange change) {
        World w = worlds.designed;
        change(w);
        show(w);
    }
};

// --- Tests ---------------------------------------------------------------------------------

struct TestCase {
    const char* name;
    // A plain function pointer, so the lambdas in the tables must capture nothing. It runs inside
    // the test, when the fixture's world exists, not when the table is built.
    Arrange arrange;
    // front, left, right clear; next to a beeper; facing N E S W; beepers in the bag
    const char* expected;
};

// Puts the nine answers into one string, so a single comparison covers them and a failure shows
// which digit differs. The order of the calls must match the order given for TestCase::expected.
// In the empty world with Karel facing east it gives 110001000: front and left clear, the border
// on the right, no beeper, facing east, empty bag.
std::string allTests(const World& w) {
    const bool results[] = {
        world::frontIsClear(w),  world::leftIsClear(w), world::rightIsClear(w),
        world::nextToABeeper(w), world::facingNorth(w), world::facingEast(w),
        world::facingSouth(w),   world::facingWest(w),  world::anyBeepersInBeeperbag(w)};
    std::string out;
    for (bool r : results) out += r ? '1' : '0';
    return out;
}

class RobotTests : public RobotTest, public ::testing::WithParamInterface<TestCase> {};

TEST_P(RobotTests, AnswerAndChangeNothing) {
    arrange(GetParam().arrange);
    // The tests must be pure questions: the byte comparison notices a change in a part of the
    // world that no answer depends on, and the screen comparison notices drawing.
    World before = worlds.working;
    platform::CellMemory screen = platform::videoMemory();
    EXPECT_EQ(allTests(worlds.working), GetParam().expected);
    EXPECT_EQ(std::memcmp(&before, &worlds.working, sizeof(World)), 0);
    EXPECT_EQ(platform::videoMemory(), screen);
}

// The start at (2, 22) is the lower left corner, so the border blocks two of the four ways: west
// at (1, 22) and south at (2, 23). The cases then try the edges of the codes, 244 still being
// beepers and 245 not, the ends of the bag's 32-bit range, and headings outside 0 to 3, which face
// nowhere and have no clear side.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, RobotTests,
    ::testing::Values(
        TestCase{"EmptyWorldFacingEast", [](World&) {}, "110001000"},
        TestCase{"FacingNorth", [](World& w) { w.direction = world::DirNorth; }, "101010000"},
        TestCase{"FacingSouth", [](World& w) { w.direction = world::DirSouth; }, "010000100"},
        TestCase{"FacingWest", [](World& w) { w.direction = world::DirWest; }, "001000010"},
        TestCase{"BeeperCodeOnAWallPlaceIsClear",
                 [](World& w) {
                     // The front place and the left place of a Karel facing east. A beeper code
                     // there does not block the way, up to and including 244.
                     place(w, 3, 22, 7);
                     place(w, 2, 21, 244);
                 },
                 "110001000"},
        TestCase{"WallFirstIsBlocked",
                 [](World& w) {
                     // The same two places with wall codes. As the border already blocks the right
                     // side, no way is clear and the facing digit alone stays 1.
                     place(w, 3, 22, world::WallNS);
                     place(w, 2, 21, world::WallFirst);
                 },
                 "000001000"},
        TestCase{"OneBeeperUnderKarel", [](World& w) { place(w, 2, 22, 1); }, "110101000"},
        TestCase{"FullIntersection", [](World& w) { place(w, 2, 22, 244); }, "110101000"},
        TestCase{"WallCodeUnderKarelIsNoBeeper", [](World& w) { place(w, 2, 22, 245); },
                 "110001000"},
        TestCase{"OneInTheBag", [](World& w) { w.beeperBag = 1; }, "110001001"},
        TestCase{"FullBag", [](World& w) { w.beeperBag = 2147483647; }, "110001001"},
        TestCase{"NegativeBag", [](World& w) { w.beeperBag = -1; }, "110001000"},
        TestCase{"MostNegativeBag", [](World& w) { w.beeperBag = -2147483647 - 1; }, "110001000"},
        TestCase{"HeadingByte4FacesNothing", [](World& w) { w.direction = 4; }, "000000000"},
        TestCase{"HeadingByteFFFacesNothing", [](World& w) { w.direction = 255; }, "000000000"},
        TestCase{"OutsideAnOpenBorderAllIsWall",
                 [](World& w) {
                     // Opens the right border at x 39 and stands Karel beyond it. Facing east, the
                     // places ahead and to both sides are off the grid and count as walls; the
                     // opening lies behind Karel, where none of the tests look.
                     place(w, 39, 22, 0);
                     putKarel(w, 40, 22, world::DirEast);
                 },
                 "000001000"},
        TestCase{"OutsideAnOpenBorderFacingBackIn",
                 [](World& w) {
                     // The same spot with Karel turned round: the opening at (39, 22) is now in
                     // front, so that way is clear although Karel itself is off the grid.
                     place(w, 39, 22, 0);
                     putKarel(w, 40, 22, world::DirWest);
                 },
                 "100000010"},
        TestCase{"FarOutsideTheGrid", [](World& w) { putKarel(w, -32768, 32767, world::DirSouth); },
                 "000000100"},
        TestCase{"OnTheCornerJoint", [](World& w) { putKarel(w, 1, 1, world::DirEast); },
                 "000001000"}),
    [](const auto& param) { return std::string(param.param.name); });

// --- Actions carried out --------------------------------------------------------------------

enum class Action { Move, TurnLeft, Pick, Put };

// Gives the different actions one result: true when carried out, false when refused. Turning
// cannot be refused and returns nothing, so it counts as done. Nothing is drawn here; a caller
// that wants the pane to follow uses perform or calls showChanges.
bool act(Action action, World& w) {
    switch (action) {
        case Action::Move:
            return world::moveKarel(w);
        case Action::TurnLeft:
            world::turnLeft(w);
            return true;
        case Action::Pick:
            return world::pickBeeper(w);
        case Action::Put:
            return world::putBeeper(w);
    }
    return false;
}

// The action, and the pane brought up to date as at the run's next frame.
bool perform(Action action, World& w, world::WorldPane& pane) {
    // The result is kept while the pane is updated, because the pane has to be brought up to date
    // after a refused action too: RefusedActions checks that nothing is drawn then.
    const bool done = act(action, w);
    pane.showChanges();
    return done;
}

// Colours by role, as the tables are built before a fixture with its colour scheme exists. Pane is
// for an empty intersection, Bright for Karel, beepers and the border, and Blink for Karel
// standing on beepers.
enum Look { Pane, Bright, Blink };

// Screen position, not world position: the column equals x, but the row is y + 1, because the pane
// begins on screen row 2. Karel at (4, 22) is therefore looked for at column 4, row 23.
struct Drawn {
    int column, row;
    std::uint8_t glyph;
    Look look;
};

struct Placed {
    int x, y;
    std::uint8_t code;
};

// Describes the outcome in full: the place, heading and bag are the values after the action, given
// even when they do not change, while cells and drawn list differences. Whatever is not listed
// must stay as it was, so a forgotten entry makes the case fail.
struct DoneCase {
    const char* name;
    Arrange arrange;
    Action action;
    int karelX, karelY;
    std::uint8_t direction;
    std::int32_t bag;
    std::vector<Placed> cells;  // places whose code changed
    std::vector<Drawn> drawn;   // pane cells drawn anew
    const char* counter;        // the bag counter from column 28 on, when it changed
};

// Looks the colour up in the scheme in use when the test runs, so the tables hold for whichever
// scheme the fixture has.
std::uint8_t attributeOf(Look look, const ui::ColourScheme& colours) {
    switch (look) {
        case Pane:
            return colours.paneAttr;
        case Bright:
            return colours.brightAttr;
        case Blink:
            return colours.blinkAttr;
    }
    return 0;
}

class RobotActions : public RobotTest, public ::testing::WithParamInterface<DoneCase> {};

TEST_P(RobotActions, ChangeTheWorldAndDrawOnlyWhatChanged) {
    const DoneCase& c = GetParam();
    arrange(c.arrange);
    // The expected world begins as the arranged one and receives the changes the case lists, so
    // all its other parts are required to stay the same. It must be copied before the action,
    // which works on worlds.working itself.
    World expected = worlds.working;
    putKarel(expected, c.karelX, c.karelY, c.direction);
    expected.beeperBag = c.bag;
    for (const Placed& p : c.cells) place(expected, p.x, p.y, p.code);
    platform::CellMemory screen = platform::videoMemory();
    auto cell = [&](int column, int row) -> platform::Cell& {
        // Columns and rows count from 1 and a screen row has 80 cells: column 2 of row 23 is cell
        // 22 * 80 + 1 = 1761.
        return screen[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
    };
    for (const Drawn& d : c.drawn)
        cell(d.column, d.row) = {d.glyph, attributeOf(d.look, display.colours)};
    // A null counter means the bag did not change, and the cells of the old number must then stay
    // untouched. Otherwise the text is laid from column 28 of row 2; its leading blanks matter, as
    // they cover digits of a longer earlier number.
    if (c.counter)
        for (int i = 0; c.counter[i]; ++i)
            cell(28 + i, 2) = {static_cast<std::uint8_t>(c.counter[i]), display.colours.barAttr};

    EXPECT_TRUE(perform(c.action, worlds.working, pane));

    EXPECT_EQ(worlds.working.karelX, c.karelX);
    EXPECT_EQ(worlds.working.karelY, c.karelY);
    EXPECT_EQ(worlds.working.direction, c.direction);
    EXPECT_EQ(worlds.working.beeperBag, c.bag);
    // The four checks above name the field that is wrong; this one compares the worlds byte for
    // byte and so also covers the cells and the fields that no case mentions.
    EXPECT_EQ(std::memcmp(&expected, &worlds.working, sizeof(World)), 0);
    EXPECT_EQ(platform::videoMemory(), screen) << screenText();
}

// Characters of code page 437: the crossed lines of an empty intersection and the four arrowheads
// that show Karel's heading.
constexpr std::uint8_t Lattice = 0xC5, Up = 0x1E, Right = 0x10, Down = 0x1F, Left = 0x11;

// A move goes two places, over the wall place to the next intersection, so two cells are redrawn:
// the one left and the one reached. A turn redraws one. Headings outside 0 to 3 come into range
// with the first turn, as (heading + 3) % 4: from 4 that is 3, west, and from 255 it is 2, south.
INSTANTIATE_TEST_SUITE_P(
    Cases, RobotActions,
    ::testing::Values(
        DoneCase{"MoveEast", [](World&) {}, Action::Move, 4, 22, world::DirEast, 0, {},
                 {{2, 23, Lattice, Pane}, {4, 23, Right, Bright}}, nullptr},
        DoneCase{"MoveNorth", [](World& w) { w.direction = world::DirNorth; }, Action::Move, 2,
                 20, world::DirNorth, 0, {}, {{2, 23, Lattice, Pane}, {2, 21, Up, Bright}},
                 nullptr},
        DoneCase{"MoveSouth", [](World& w) { putKarel(w, 2, 20, world::DirSouth); },
                 Action::Move, 2, 22, world::DirSouth, 0, {},
                 {{2, 21, Lattice, Pane}, {2, 23, Down, Bright}}, nullptr},
        DoneCase{"MoveWest", [](World& w) { putKarel(w, 4, 22, world::DirWest); }, Action::Move,
                 2, 22, world::DirWest, 0, {}, {{4, 23, Lattice, Pane}, {2, 23, Left, Bright}},
                 nullptr},
        DoneCase{"MoveOntoBeepersBlinks", [](World& w) { place(w, 4, 22, 3); }, Action::Move, 4,
                 22, world::DirEast, 0, {}, {{2, 23, Lattice, Pane}, {4, 23, Right, Blink}},
                 nullptr},
        DoneCase{"MoveOffABeeperShowsIt", [](World& w) { place(w, 2, 22, 1); }, Action::Move, 4,
                 22, world::DirEast, 0, {}, {{2, 23, 0x01, Bright}, {4, 23, Right, Bright}},
                 nullptr},
        DoneCase{"MoveAcrossAWallPlaceHoldingBeepers", [](World& w) { place(w, 3, 22, 244); },
                 Action::Move, 4, 22, world::DirEast, 0, {},
                 {{2, 23, Lattice, Pane}, {4, 23, Right, Bright}}, nullptr},
        DoneCase{"MoveOutThroughAnOpenBorderIsNotDrawn",
                 [](World& w) {
                     // From 38 the move passes the opened border place at 39 and ends at 40, one
                     // column right of the pane. The place left is still redrawn as an empty
                     // intersection, but Karel must not be drawn over what lies beside the pane.
                     place(w, 39, 22, 0);
                     putKarel(w, 38, 22, world::DirEast);
                 },
                 Action::Move, 40, 22, world::DirEast, 0, {}, {{38, 23, Lattice, Pane}},
                 nullptr},
        DoneCase{"MoveOutThroughTheTopIsNotDrawn",
                 [](World& w) {
                     // With the top border opened Karel goes from y 2 to y 0. That would be screen
                     // row 1, above the pane, so Karel is not drawn there.
                     place(w, 2, 1, 0);
                     putKarel(w, 2, 2, world::DirNorth);
                 },
                 Action::Move, 2, 0, world::DirNorth, 0, {}, {{2, 3, Lattice, Pane}}, nullptr},
        DoneCase{"MoveBackIntoThePane",
                 [](World& w) {
                     place(w, 39, 22, 0);
                     putKarel(w, 40, 22, world::DirWest);
                 },
                 Action::Move, 38, 22, world::DirWest, 0, {}, {{38, 23, Left, Bright}}, nullptr},
        // The counter lies over the top border; leaving a place under it keeps it on top.
        DoneCase{"MoveFromUnderTheCounter",
                 [](World& w) {
                     // Karel starts on the top border at (30, 1), which is screen row 2, column
                     // 30, inside the counter's columns 28 to 37. The drawn list therefore holds
                     // the new place alone, at row 4: redrawing the old one would punch a hole in
                     // the number.
                     place(w, 30, 2, 0);
                     putKarel(w, 30, 1, world::DirSouth);
                     w.beeperBag = 5;
                 },
                 Action::Move, 30, 3, world::DirSouth, 5, {}, {{30, 4, Down, Bright}}, nullptr},
        DoneCase{"TurnFromEastToNorth", [](World&) {}, Action::TurnLeft, 2, 22, world::DirNorth,
                 0, {}, {{2, 23, Up, Bright}}, nullptr},
        DoneCase{"TurnFromNorthToWest", [](World& w) { w.direction = world::DirNorth; },
                 Action::TurnLeft, 2, 22, world::DirWest, 0, {}, {{2, 23, Left, Bright}},
                 nullptr},
        DoneCase{"TurnFromWestToSouth", [](World& w) { w.direction = world::DirWest; },
                 Action::TurnLeft, 2, 22, world::DirSouth, 0, {}, {{2, 23, Down, Bright}},
                 nullptr},
        DoneCase{"TurnFromSouthToEastOnBeepers",
                 [](World& w) {
                     w.direction = world::DirSouth;
                     place(w, 2, 22, 9);
                 },
                 Action::TurnLeft, 2, 22, world::DirEast, 0, {}, {{2, 23, Right, Blink}},
                 nullptr},
        DoneCase{"TurnFromHeadingByte4", [](World& w) { w.direction = 4; }, Action::TurnLeft, 2,
                 22, world::DirWest, 0, {}, {{2, 23, Left, Bright}}, nullptr},
        DoneCase{"TurnFromHeadingByteFF", [](World& w) { w.direction = 255; }, Action::TurnLeft,
                 2, 22, world::DirSouth, 0, {}, {{2, 23, Down, Bright}}, nullptr},
        DoneCase{"TurnOutsideThePaneDrawsNothing",
                 [](World& w) { putKarel(w, 40, 22, world::DirEast); }, Action::TurnLeft, 40, 22,
                 world::DirNorth, 0, {}, {}, nullptr},
        DoneCase{"Put243To244",
                 [](World& w) {
                     // The last beeper an intersection can take: 243 becomes 244, and the bag goes
                     // from 1 to 0. The counter then shows nine blanks and a 0, filling its ten
                     // columns.
                     place(w, 2, 22, 243);
                     w.beeperBag = 1;
                 },
                 Action::Put, 2, 22, world::DirEast, 0, {{2, 22, 244}}, {{2, 23, Right, Blink}},
                 "         0"},
        DoneCase{"PutOnAnEmptyIntersection", [](World& w) { w.beeperBag = 5; }, Action::Put, 2,
                 22, world::DirEast, 4, {{2, 22, 1}}, {{2, 23, Right, Blink}}, "         4"},
        DoneCase{"PutFromAFullBag", [](World& w) { w.beeperBag = 2147483647; }, Action::Put, 2,
                 22, world::DirEast, 2147483646, {{2, 22, 1}}, {{2, 23, Right, Blink}},
                 "2147483646"},
        DoneCase{"PickTheLastBeeperStopsBlinking", [](World& w) { place(w, 2, 22, 1); },
                 Action::Pick, 2, 22, world::DirEast, 1, {{2, 22, 0}}, {{2, 23, Right, Bright}},
                 "         1"},
        DoneCase{"PickLeavesSomeStillBlinks", [](World& w) { place(w, 2, 22, 5); }, Action::Pick,
                 2, 22, world::DirEast, 1, {{2, 22, 4}}, {{2, 23, Right, Blink}}, "         1"},
        DoneCase{"PickIntoANegativeBag",
                 [](World& w) {
                     // Picking is allowed with a negative bag and counts upwards, -5 to -4,
                     // although putting from such a bag is refused.
                     place(w, 2, 22, 2);
                     w.beeperBag = -5;
                 },
                 Action::Pick, 2, 22, world::DirEast, -4, {{2, 22, 1}}, {{2, 23, Right, Blink}},
                 "        -4"},
        // "-1000000000" reaches column 38; the shorter form must not leave its last digit.
        DoneCase{"PickFromAnElevenCharacterBag",
                 [](World& w) {
                     // The old number has eleven characters and fills columns 28 to 38, the new
                     // one, -999999999, has ten and ends at 37. Column 38 must get its border
                     // character back, hence the second entry in the drawn list.
                     place(w, 2, 22, 1);
                     w.beeperBag = -1000000000;
                 },
                 Action::Pick, 2, 22, world::DirEast, -999999999, {{2, 22, 0}},
                 {{2, 23, Right, Bright}, {38, 2, 0xCD, Bright}}, "-999999999"},
        DoneCase{"PickFillsTheBag",
                 [](World& w) {
                     // The largest step the bag can take: 2147483646 becomes 2147483647, the top
                     // of a signed 32-bit number. A further pick is refused, as PickIntoAFullBag
                     // checks.
                     place(w, 2, 22, 1);
                     w.beeperBag = 2147483646;
                 },
                 Action::Pick, 2, 22, world::DirEast, 2147483647, {{2, 22, 0}},
                 {{2, 23, Right, Bright}}, "2147483647"}),
    [](const auto& param) { return std::string(param.param.name); });

// --- Actions refused ------------------------------------------------------------------------

struct RefusedCase {
    const char* name;
    Arrange arrange;
    Action action;
};

class RefusedActions : public RobotTest, public ::testing::WithParamInterface<RefusedCase> {};

// A refusal must leave no half-done work, such as a beeper taken from the place but not added to
// the bag. The screen is compared after the pane's update, so an unchanged world must cause no
// drawing either.
TEST_P(RefusedActions, ReturnFalseChangeAndDrawNothing) {
    arrange(GetParam().arrange);
    World before = worlds.working;
    platform::CellMemory screen = platform::videoMemory();
    EXPECT_FALSE(perform(GetParam().action, worlds.working, pane));
    EXPECT_EQ(std::memcmp(&before, &worlds.working, sizeof(World)), 0);
    EXPECT_EQ(platform::videoMemory(), screen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedActions,
    ::testing::Values(
        RefusedCase{"MoveWestIntoTheBorder", [](World& w) { w.direction = world::DirWest; },
                    Action::Move},
        RefusedCase{"MoveSouthIntoTheBorder", [](World& w) { w.direction = world::DirSouth; },
                    Action::Move},
        RefusedCase{"MoveIntoAWall", [](World& w) { place(w, 3, 22, world::WallNS); },
                    Action::Move},
        RefusedCase{"MoveWithNoHeading", [](World& w) { w.direction = 9; }, Action::Move},
        RefusedCase{"MoveFurtherOutside",
                    [](World& w) {
                        // Karel is already outside, with the opening behind it. The next place
                        // east, x 41, is off the grid and counts as a wall, so Karel can come back
                        // in but not go further away.
                        place(w, 39, 22, 0);
                        putKarel(w, 40, 22, world::DirEast);
                    },
                    Action::Move},
        RefusedCase{"MoveFarOutside", [](World& w) { putKarel(w, -32768, -32768, 1); },
                    Action::Move},
        RefusedCase{"PutWithAnEmptyBag", [](World&) {}, Action::Put},
        RefusedCase{"PutWithANegativeBag", [](World& w) { w.beeperBag = -3; }, Action::Put},
        RefusedCase{"PutThe245th",
                    [](World& w) {
                        // One more would make 245, which is a wall code and no longer a number of
                        // beepers. The bag holds 7, so the full intersection is the reason for the
                        // refusal and not an empty bag.
                        place(w, 2, 22, 244);
                        w.beeperBag = 7;
                    },
                    Action::Put},
        RefusedCase{"PutOnAWallCode",
                    [](World& w) {
                        // Karel stands on the left border itself, whose cell holds a wall code;
                        // adding one to it would turn it into another code.
                        putKarel(w, 1, 22, world::DirEast);
                        w.beeperBag = 7;
                    },
                    Action::Put},
        RefusedCase{"PutOutsideTheGrid",
                    [](World& w) {
                        putKarel(w, 40, 22, world::DirEast);
                        w.beeperBag = 7;
                    },
                    Action::Put},
        RefusedCase{"PickWhereNoBeeperLies", [](World&) {}, Action::Pick},
        RefusedCase{"PickIntoAFullBag",
                    [](World& w) {
                        // There are beepers to pick, but the bag is at the top of the 32-bit range
                        // and one more would overflow it.
                        place(w, 2, 22, 3);
                        w.beeperBag = 2147483647;
                    },
                    Action::Pick},
        RefusedCase{"PickFromAWallCode", [](World& w) { putKarel(w, 1, 22, world::DirEast); },
                    Action::Pick},
        RefusedCase{"PickOutsideTheGrid", [](World& w) { putKarel(w, 2, 24, world::DirEast); },
                    Action::Pick}),
    [](const auto& param) { return std::string(param.param.name); });

// --- Sequences --------------------------------------------------------------------------------

TEST_F(RobotTest, FourLeftTurnsComeBackAndEachRedrawsKarel) {
    const std::uint8_t glyphs[] = {Up, Right, Down, Left};
    for (std::uint8_t start = 0; start < 4; ++start) {
        worlds.working.direction = start;
        // The heading was set directly in the world, not by an action, so Karel is drawn here to
        // make the pane agree with it before the first turn.
        pane.drawKarel();
        for (int turn = 1; turn <= 4; ++turn) {
            EXPECT_TRUE(perform(Action::TurnLeft, worlds.working, pane));
            std::uint8_t d = worlds.working.direction;
            // One left turn equals three steps along north 0, east 1, south 2, west 3. From east
            // the headings are 4 % 4 = 0, 7 % 4 = 3, 10 % 4 = 2 and 13 % 4 = 1, which is east
            // again.
            EXPECT_EQ(d, (start + 3 * turn) % 4);
            EXPECT_EQ(charAt(2, 23), glyphs[d]);
            EXPECT_EQ(attrAt(2, 23), display.colours.brightAttr);
        }
        EXPECT_EQ(worlds.working.direction, start);
    }
}

TEST_F(RobotTest, PutsUpTo244ThenRefusesAndTheBagKeepsItsCount) {
    World w = worlds.designed;
    w.beeperBag = 300;
    show(w);
    // ASSERT ends the test at the first refusal and prints which beeper it was. None of these puts
    // is drawn; the single showChanges after the loop has to account for them together.
    for (int i = 1; i <= 244; ++i) ASSERT_TRUE(world::putBeeper(worlds.working)) << i;
    EXPECT_FALSE(world::putBeeper(worlds.working));
    pane.showChanges();
    EXPECT_EQ(world::codeAt(worlds.working, 2, 22), 244);
    // 300 - 244 = 56: the refused 245th put must not take a beeper from the bag. Picking them up
    // again below must bring back exactly 300.
    EXPECT_EQ(worlds.working.beeperBag, 56);
    EXPECT_EQ(rowText(2, 28, 37), "        56");
    for (int i = 1; i <= 244; ++i) ASSERT_TRUE(world::pickBeeper(worlds.working)) << i;
    EXPECT_FALSE(world::nextToABeeper(worlds.working));
    EXPECT_FALSE(world::pickBeeper(worlds.working));
    EXPECT_EQ(worlds.working.beeperBag, 300);
    // Karel hides the place it stands on, so it has to step away before the screen can show that
    // no beeper is left there.
    EXPECT_TRUE(perform(Action::Move, worlds.working, pane));
    EXPECT_EQ(charAt(2, 23), 0xC5);
    EXPECT_EQ(attrAt(2, 23), display.colours.paneAttr);
}

// --- The pane at the frame ---------------------------------------------------------------

// Many actions between two frames: the pane, brought up to date once, shows what a full redraw
// of the world shows.
struct FrameCase {
    const char* name;
    Arrange arrange;
    std::vector<Action> actions;
};

class PaneAtTheFrame : public RobotTest, public ::testing::WithParamInterface<FrameCase> {};

// The snapshot after showChanges must come before drawAll, which would paint over a cell that
// showChanges had missed. The expected picture comes from the program's own full redraw, so the
// table needs no cell lists.
TEST_P(PaneAtTheFrame, ShowsWhatAFullRedrawShows) {
    const FrameCase& c = GetParam();
    arrange(c.arrange);
    for (Action action : c.actions) act(action, worlds.working);
    pane.showChanges();
    const platform::CellMemory caughtUp = platform::videoMemory();
    pane.drawAll();
    EXPECT_EQ(platform::videoMemory(), caughtUp) << screenText();
}

// The sequences aim at what a pane that remembers its last picture could miss: beepers put down on
// places Karel has since left, and Karel back at its old place and heading while the bag and a
// beeper pile have changed. In that case (4, 22) goes from 2 beepers to 1 and the bag from 0 to 1.
INSTANTIATE_TEST_SUITE_P(
    Sequences, PaneAtTheFrame,
    ::testing::Values(
        FrameCase{"WalkAndTurn",
                  [](World&) {},
                  {Action::Move, Action::Move, Action::TurnLeft, Action::Move, Action::TurnLeft}},
        FrameCase{"PutAlongTheWayAndPickOneBack",
                  [](World& w) { w.beeperBag = 3; },
                  {Action::Put, Action::Move, Action::Put, Action::Move, Action::Put,
                   Action::TurnLeft, Action::TurnLeft, Action::Move, Action::Pick}},
        FrameCase{"BackWhereItStartedWithTheBagChanged",
                  [](World& w) { place(w, 4, 22, 2); },
                  {Action::Move, Action::Pick, Action::TurnLeft, Action::TurnLeft, Action::Move,
                   Action::TurnLeft, Action::TurnLeft}},
        FrameCase{"UnderTheCounter",
                  [](World& w) {
                      place(w, 30, 1, 0);
                      place(w, 32, 1, 0);
                      putKarel(w, 30, 1, world::DirEast);
                      w.beeperBag = -2'000'000'000;
                  },
                  {Action::Put, Action::Move, Action::Put, Action::TurnLeft, Action::TurnLeft,
                   Action::Move, Action::Pick}},
        FrameCase{"OutThroughAnOpenBorderAndBack",
                  [](World& w) {
                      place(w, 39, 22, 0);
                      putKarel(w, 38, 22, world::DirEast);
                  },
                  {Action::Move, Action::TurnLeft, Action::TurnLeft, Action::Move, Action::Move}}),
    [](const auto& param) { return std::string(param.param.name); });

// The actions only change the world; a world back where the pane last drew it is not drawn
// again.
TEST_F(RobotTest, ActionsDrawNothingAndAnUnchangedWorldIsNotDrawnAgain) {
    worlds.working.beeperBag = 1;
    // A filler that the pane would not draw itself makes each write visible, even one that repeats
    // what was on the screen before.
    platform::videoMemory().fill({'X', 7});
    EXPECT_TRUE(world::putBeeper(worlds.working));
    EXPECT_TRUE(world::moveKarel(worlds.working));
    world::turnLeft(worlds.working);
    EXPECT_TRUE(world::moveKarel(worlds.working));
    EXPECT_EQ(worlds.working.karelX, 4);
    EXPECT_EQ(worlds.working.karelY, 20);
    for (const platform::Cell& cell : platform::videoMemory()) {
        ASSERT_EQ(cell.character, 'X');
        ASSERT_EQ(cell.attribute, 7);
    }
    // Puts back the world the pane last drew, undoing the bag, the beeper and both moves. The pane
    // must compare worlds rather than count actions: four actions have taken place, yet
    // showChanges has nothing to draw.
    worlds.working = worlds.initial;
    pane.showChanges();
    for (const platform::Cell& cell : platform::videoMemory()) {
        ASSERT_EQ(cell.character, 'X');
        ASSERT_EQ(cell.attribute, 7);
    }
}

}  // namespace

namespace {

// Karel as one cell index does on a world whose border holds it exactly what Karel as checked
// coordinates does: random walls, beepers and headings, random actions and tests, both forms
// side by side on copies of one world; and the worlds that would let Karel reach the ring are
// told apart.
TEST(KarelOnGrid, ActsAndAnswersAsKarelByCoordinates) {
    // The fixed seed lets a failing round come back when the test is run again. below gives 0 to n
    // - 1 and needs n above 0.
    std::mt19937 random(20270103);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 300; ++round) {
        World start{};
        world::clearWorld(start);
        // Up to 119 places are filled, with x from 2 to 38 and y from 2 to 22, so the border ring
        // stays whole. A third get wall codes 245 to 255; the others get a full 244 or 0 to 3
        // beepers, so that refused puts and picks come up often.
        for (int n = below(120); n > 0; --n)
            place(start, 2 + below(37), 2 + below(21),
                  below(3) == 0 ? static_cast<std::uint8_t>(245 + below(11))
                                : static_cast<std::uint8_t>(below(3) == 0 ? 244 : below(4)));
        // Gives even coordinates, x 2 to 38 and y 2 to 22, and a heading from 0 to 3, which is
        // what onGrid asks of Karel. The bag is full in a third of the rounds and otherwise holds
        // 0 to 2, so both of its limits are met.
        putKarel(start, 2 + 2 * below(19), 2 + 2 * below(11), static_cast<std::uint8_t>(below(4)));
        start.beeperBag = below(3) == 0 ? world::MaxBeeperBag : below(3);
        ASSERT_TRUE(world::onGrid(start));
        World byCell = start;
        World byPlace = start;
        // Each form of Karel is taken from its own copy of the world and carried through the whole
        // round, so a difference in one move would also show in the later ones.
        world::KarelOnGrid cell = world::karelOnGridIn(byCell);
        world::Karel coordinates = world::karelIn(byPlace);
        for (int move = 0; move < 200; ++move) {
            int a = 0;  // what the action or the tests gave
            int b = 0;
            switch (below(8)) {
                case 0:
                case 1:
                    a = world::moveKarel(byCell, cell);
                    b = world::moveKarel(byPlace, coordinates);
                    break;
                case 2:
                    // Turning gives no result, so a and b stay 0; a wrong heading is found when
                    // the stored worlds are compared.
                    world::turnLeft(cell);
                    world::turnLeft(coordinates);
                    break;
                case 3:
                    a = world::pickBeeper(byCell, cell);
                    b = world::pickBeeper(byPlace, coordinates);
                    break;
                case 4:
                    a = world::putBeeper(byCell, cell);
                    b = world::putBeeper(byPlace, coordinates);
                    break;
                case 5:
                    // Packs two answers into one number without mixing them: left alone gives 2,
                    // right alone 1, both 3. A plain sum could not tell left from right.
                    a = world::leftIsClear(byCell, cell) * 2 + world::rightIsClear(byCell, cell);
                    b = world::leftIsClear(byPlace, coordinates) * 2 +
                        world::rightIsClear(byPlace, coordinates);
                    break;
                case 6:
                    a = world::frontIsClear(byCell, cell) && world::nextToABeeper(byCell, cell);
                    b = world::frontIsClear(byPlace, coordinates) &&
                        world::nextToABeeper(byPlace, coordinates);
                    break;
                default: {
                    const auto d = static_cast<std::uint8_t>(below(4));
                    a = world::facing(cell, d);
                    b = world::facing(coordinates, d);
                }
            }
            ASSERT_EQ(a, b) << "round " << round << " move " << move;
            // The actions update Karel's own value apart from the world, so it is written back
            // before the comparison; without this the worlds would still hold the old place and
            // heading.
            world::storeKarel(byCell, cell);
            world::storeKarel(byPlace, coordinates);
            ASSERT_EQ(0, std::memcmp(&byCell, &byPlace, sizeof byCell)) << "round " << round;
        }
    }

    struct Case {
        const char* name;
        void (*arrange)(World&);
        bool onGrid;
    };
    // The conditions are broken one at a time in an otherwise empty world: the ring must hold wall
    // codes throughout, Karel must stand on an inner intersection, and the heading must be 0 to 3.
    // Beepers in the ring fail like an open place, because a beeper code does not block the way.
    const Case cases[] = {
        {"the empty world", [](World&) {}, true},
        {"Karel on the last intersection", [](World& w) { putKarel(w, 38, 2, world::DirNorth); },
         true},
        {"an open place in the ring", [](World& w) { place(w, 17, 1, 0); }, false},
        {"beepers in the ring", [](World& w) { place(w, 39, 9, 3); }, false},
        {"Karel between intersections", [](World& w) { putKarel(w, 3, 22, world::DirEast); },
         false},
        {"Karel on the ring", [](World& w) { putKarel(w, 2, 23, world::DirEast); }, false},
        {"Karel off the grid", [](World& w) { putKarel(w, 60, -4, world::DirEast); }, false},
        {"a heading that is none", [](World& w) { w.direction = 7; }, false},
    };
    for (const Case& c : cases) {
        World w{};
        world::clearWorld(w);
        c.arrange(w);
        EXPECT_EQ(world::onGrid(w), c.onGrid) << c.name;
    }
}

}  // namespace
