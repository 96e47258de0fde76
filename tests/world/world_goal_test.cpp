/*
 * Checks how a world file's name leads to the name of its goal file, and how a finished world is
 * compared with its goal. The comparison gives Finnish sentences in a fixed order: beepers on
 * corners, then Karel's place, then the heading. The tests start from two equal empty worlds and
 * change single fields, so each expected sentence can be traced to one change.
 */
#include "world/world_goal.h"

#include <gtest/gtest.h>

#include "support/world_bytes.h"

namespace {

using testing_support::emptyWorld;

struct NameCase {
    const char* world;
    const char* goal;  // "" when the world has none
};

class GoalName : public ::testing::TestWithParam<NameCase> {};

TEST_P(GoalName, IsTheWorldsNameWithItsOwnExtension) {
    EXPECT_EQ(world::goalNameOf(GetParam().world), GetParam().goal);
    // An empty goal means that no goal name can be made, as for a name that is already a goal or
    // one that ends in a slash.
    if (*GetParam().goal != '\0') {
        EXPECT_TRUE(world::isGoalName(GetParam().goal));
        EXPECT_FALSE(world::isGoalName(GetParam().world));
    }
}

// Just the last extension is replaced, and a dot in a directory name does not count:
// kurssi/v1.0.kar keeps v1.0, and TEHT.V1\RATA gains an extension. Tests are named by index
// because these strings hold dots and slashes, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Names, GoalName,
    ::testing::Values(NameCase{"01SEINA.KAR", "01SEINA.TAVOITE"},
                      NameCase{"01seina.kar", "01seina.tavoite"},
                      NameCase{"Seina.kar", "Seina.TAVOITE"},  // mixed case: capitals
                      NameCase{"RATA", "RATA.TAVOITE"}, NameCase{"rata", "rata.tavoite"},
                      NameCase{"RATA.", "RATA.TAVOITE"},
                      NameCase{"TEHT.V1/RATA.KAR", "TEHT.V1/RATA.TAVOITE"},
                      NameCase{"TEHT.V1\\RATA", "TEHT.V1\\RATA.TAVOITE"},
                      NameCase{"A:RATA.KAR", "A:RATA.TAVOITE"},
                      NameCase{"kurssi/v1.0.kar", "kurssi/v1.0.tavoite"},
                      NameCase{".KAR", ".KAR.TAVOITE"},  // a leading dot starts no extension
                      NameCase{"01SEINAM.KAR", "01SEINAM.TAVOITE"},  // never another world
                      NameCase{"01SEINA.TAVOITE", ""}, NameCase{"01seina.Tavoite", ""},
                      NameCase{"", ""}, NameCase{"TEHT/", ""}),
    [](const auto& p) { return std::to_string(p.index); });

// The extension must be last, complete and preceded by a dot, in either case of letters; the same
// word as a bare name or a directory does not count.
TEST(GoalName, OnlyTheWholeExtensionMakesAGoal) {
    for (const char* name : {"RATA.TAV", "RATA.TAVOITEET", "TAVOITE", "TAVOITE/RATA.KAR",
                             "RATA.TAVOITE.KAR", "RATA.KAR.OLD"})
        EXPECT_FALSE(world::isGoalName(name)) << name;
    EXPECT_TRUE(world::isGoalName("x/RATA.KAR.tavoite"));
}

// Corners lie on even coordinates and rows are counted upwards from the bottom: x = 38 gives 38 /
// 2 = 19, and y = 2 gives (24 - 2) / 2 = 11.
TEST(GoalNumbering, StreetsFromTheSouthAvenuesFromTheWest) {
    EXPECT_EQ(world::avenueOf(2), 1);
    EXPECT_EQ(world::streetOf(22), 1);
    EXPECT_EQ(world::avenueOf(38), 19);
    EXPECT_EQ(world::streetOf(2), 11);
}

// Stores the code unchecked: a beeper count or a wall code, at grid coordinates rather than street
// and avenue.
void setCell(world::World& w, int x, int y, std::uint8_t code) {
    w.cells[static_cast<std::size_t>(world::cellIndex(x, y))] = code;
}

TEST(GoalDifferences, BeepersFromTheSouthThenKarelsPlaceAndHeading) {
    world::World goal = emptyWorld();
    world::World final = emptyWorld();
    EXPECT_TRUE(world::goalDifferences(final, goal).empty());

    setCell(goal, 10, 22, 2);
    setCell(final, 4, 20, 1);
    // Counts as high as 243 and 244 are still beepers, not wall codes.
    setCell(final, 38, 2, 244);
    setCell(goal, 38, 2, 243);
    final.karelX = 10;
    final.direction = world::DirNorth;
    const std::vector<std::string> expected = {
        "1. rivi alhaalta, 5. sarake vasemmalta: beepereitä 0, pitäisi olla 2",
        "2. rivi alhaalta, 2. sarake vasemmalta: beepereitä 1, pitäisi olla 0",
        "11. rivi alhaalta, 19. sarake vasemmalta: beepereitä 244, pitäisi olla 243",
        "Karel: 1. rivi alhaalta, 5. sarake vasemmalta, pitäisi olla 1. sarake",
        "Karelin suunta: pohjoinen, pitäisi olla itä",
    };
    EXPECT_EQ(world::goalDifferences(final, goal), expected);
    // With true as the third argument Karel's two sentences are left out and the three about
    // beepers remain.
    EXPECT_EQ(world::goalDifferences(final, goal, true),
              std::vector<std::string>(expected.begin(), expected.begin() + 3));
}

// The cells changed here have odd coordinates, so none of them is a corner, and the comparison
// stays empty.
TEST(GoalDifferences, WallsSquaresTheBagAndTheTaskAreNotCompared) {
    world::World goal = emptyWorld();
    world::World final = emptyWorld();
    setCell(final, 3, 21, world::WallNS);   // a wall place
    setCell(final, 5, 5, world::WallNESW);  // a square
    setCell(goal, 7, 7, 5);                 // beepers on a square count for nothing
    final.beeperBag = 17;
    final.taskLines[0].length = 3;
    EXPECT_TRUE(world::goalDifferences(final, goal).empty());
}

TEST(GoalDifferences, AHeadingByteFromAFileIsNamedAsNone) {
    world::World goal = emptyWorld();
    world::World final = emptyWorld();
    // A heading outside the known ones must give a question mark instead of a name looked up past
    // the end.
    final.direction = 9;
    EXPECT_EQ(world::goalDifferences(final, goal),
              std::vector<std::string>{"Karelin suunta: ?, pitäisi olla itä"});
}

// Where Karel should be names only what differs from where it is.
TEST(GoalDifferences, KarelsGoalPlaceNamesWhatDiffers) {
    struct Case {
        std::int16_t x, y;  // Karel's final place; the goal's is (10, 18): 3rd row, 5th column
        const char* words;
    };
    // In turn the column, the row and both differ. For (38, 2) the place is row 11, column 19, and
    // the wanted row 3 is named before column 5.
    const Case cases[] = {
        {4, 18, "Karel: 3. rivi alhaalta, 2. sarake vasemmalta, pitäisi olla 5. sarake"},
        {10, 22, "Karel: 1. rivi alhaalta, 5. sarake vasemmalta, pitäisi olla 3. rivi"},
        {38, 2, "Karel: 11. rivi alhaalta, 19. sarake vasemmalta, pitäisi olla 3. rivi, 5. sarake"},
    };
    world::World goal = emptyWorld();
    goal.karelX = 10;
    goal.karelY = 18;
    for (const Case& c : cases) {
        // Starting from a copy of the goal keeps beepers and heading equal, so the place is the
        // one sentence expected.
        world::World final = goal;
        final.karelX = c.x;
        final.karelY = c.y;
        EXPECT_EQ(world::goalDifferences(final, goal), std::vector<std::string>{c.words});
    }
}

}  // namespace
