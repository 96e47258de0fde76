// Programs run to their end at speed 9 with the highlight on, as after the digit 9: the end
// state of the world and the end message are compared with what the program must leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_fixture.h"
#include "runtime/interpreter.h"

namespace {

using namespace run_testing;
using runtime::RunEnd;
using runtime::RunResult;

// One program with the world it starts in and the world it must leave. `expected` lists x, y,
// heading, beepers in the bag and then the places with beepers as x, y, count.
struct EndCase {
    const char* name;
    std::vector<std::string> lines;
    WorldSetup world;
    WorldState expected;
    const char* message;  // UTF-8; "" for a run that ends without one
};

// GoogleTest prints a case with this when a test fails, so the report shows its name.
std::ostream& operator<<(std::ostream& out, const EndCase& c) { return out << c.name; }

const char* const TurnOff = "TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)";

// A MOVE changes x by 2, and walls stand on the odd columns between places. In
// RecursionWalksToTheWallAndBack Karel goes 2, 4, 6, 8, is stopped by the wall at 9 and turns
// west; each return then puts a beeper and moves, at 8, 6 and 4, leaving x = 2 and 10 - 3 = 7 in
// the bag. A failing instruction must change nothing: with 243 beepers lying, the first PUTBEEPER
// makes 244 and the bag 4, and the second leaves both as they are. Two cases fix which message
// wins when two apply: the bag is reported before the place.
const EndCase EndCases[] = {
    {"NestedIterateCountsEachLoopOnItsOwn",
     program({}, {"ITERATE 3 TIMES ITERATE 4 TIMES PUTBEEPER"}),
     WorldSetup().withBag(20),
     {2, 22, world::DirEast, 8, {{2, 22, 12}}},
     ""},
    {"IterateInsideInstructionCalledFromIterate",
     program({"DEFINE-NEW-INSTRUCTION PUT-THREE AS ITERATE 3 TIMES PUTBEEPER;"},
             {"ITERATE 2 TIMES BEGIN PUT-THREE; MOVE END; TURNOFF"}),
     WorldSetup().withBag(20),
     {6, 22, world::DirEast, 14, {{2, 22, 3}, {4, 22, 3}}},
     TurnOff},
    {"RecursionWalksToTheWallAndBack",
     program({"DEFINE-NEW-INSTRUCTION THERE-AND-BACK AS",
              "  IF FRONT-IS-CLEAR THEN BEGIN MOVE; THERE-AND-BACK; PUTBEEPER; MOVE END",
              "  ELSE BEGIN TURNLEFT; TURNLEFT END;"},
             {"THERE-AND-BACK"}),
     WorldSetup().withBag(10).withWalls({{9, 22}}),
     {2, 22, world::DirWest, 7, {{4, 22, 1}, {6, 22, 1}, {8, 22, 1}}},
     ""},
    {"IterateZeroTimesNeverRunsItsBody",
     program({}, {"ITERATE 0 TIMES MOVE"}),
     {},
     {2, 22, world::DirEast, 0, {}},
     ""},
    {"IterateMinusFiveTimesNeverRunsItsBody",
     program({}, {"ITERATE -5 TIMES MOVE; TURNLEFT"}),
     {},
     {2, 22, world::DirNorth, 0, {}},
     ""},
    {"WhileFalseAtOnceNeverRunsItsBody",
     program({}, {"WHILE NEXT-TO-A-BEEPER DO MOVE"}),
     {},
     {2, 22, world::DirEast, 0, {}},
     ""},
    {"WhileRunsUntilItsTestTurnsFalse",
     program({}, {"WHILE NEXT-TO-A-BEEPER DO BEGIN PICKBEEPER; MOVE END"}),
     WorldSetup().withBeepers({{2, 22, 1}, {4, 22, 1}, {8, 22, 1}}),
     {6, 22, world::DirEast, 2, {{8, 22, 1}}},
     ""},
    {"IfElseTakesOnePart",
     program({}, {"IF FACING-EAST THEN MOVE ELSE TURNLEFT;",
                  "IF FACING-NORTH THEN MOVE ELSE BEGIN TURNLEFT; TURNLEFT END"}),
     {},
     {4, 22, world::DirWest, 0, {}},
     ""},
    {"TurnOffInLoopInInstructionEndsTheWholeRun",
     program({"DEFINE-NEW-INSTRUCTION SEEK AS", "  ITERATE 5 TIMES BEGIN",
              "    MOVE; IF NEXT-TO-A-BEEPER THEN TURNOFF;",
              "    TURNLEFT; TURNLEFT; TURNLEFT; TURNLEFT", "  END;"},
             {"SEEK; MOVE; PUTBEEPER"}),
     WorldSetup().withBag(1).withBeepers({{6, 22, 1}}),
     {6, 22, world::DirEast, 1, {{6, 22, 1}}},
     TurnOff},
    {"MoveIntoWallLeavesKarelWhereItWas",
     program({}, {"MOVE; TURNLEFT; TURNLEFT; MOVE; MOVE"}),
     {},
     {2, 22, world::DirWest, 0, {}},
     "SHUTOFF!  Karel ei pääse seinän läpi :-)"},
    {"PickBeeperWhereNoneLies",
     program({}, {"PICKBEEPER; MOVE"}),
     WorldSetup().withBag(3),
     {2, 22, world::DirEast, 3, {}},
     "SHUTOFF!  Karel ei ole beeperin päällä :-)"},
    {"PutBeeperWithEmptyBag",
     program({}, {"PUTBEEPER; MOVE"}),
     {},
     {2, 22, world::DirEast, 0, {}},
     "SHUTOFF!  Karelilla ei ole beepereitä käsissään :-)"},
    {"PutBeeperOnA244BeeperPlace",
     program({}, {"PUTBEEPER; PUTBEEPER; MOVE"}),
     WorldSetup().withBag(5).withBeepers({{2, 22, 243}}),
     {2, 22, world::DirEast, 4, {{2, 22, 244}}},
     "SHUTOFF!  Risteykseen ei mahdu yli 244 beeperiä :-)"},
    {"PickBeeperIntoAFullBag",
     program({}, {"PICKBEEPER; MOVE"}),
     WorldSetup().withBag(2147483647).withBeepers({{2, 22, 3}}),
     {2, 22, world::DirEast, 2147483647, {{2, 22, 3}}},
     "SHUTOFF!  Karelin pussiin ei mahdu enempää beepereitä :-)"},
    {"PickBeeperIntoAFullBagWhereNoneLies",
     program({}, {"PICKBEEPER"}),
     WorldSetup().withBag(2147483647),
     {2, 22, world::DirEast, 2147483647, {}},
     "SHUTOFF!  Karelin pussiin ei mahdu enempää beepereitä :-)"},
    {"PutBeeperFromAnEmptyBagOnAFullPlace",
     program({}, {"PUTBEEPER"}),
     WorldSetup().withBeepers({{2, 22, 244}}),
     {2, 22, world::DirEast, 0, {{2, 22, 244}}},
     "SHUTOFF!  Karelilla ei ole beepereitä käsissään :-)"},
    {"EmptyMainProgramEndsAtOnce", program({}, {}), {}, {2, 22, world::DirEast, 0, {}}, ""},
};

class EndState : public FastRun, public ::testing::WithParamInterface<EndCase> {};

// Compares the whole world state and not just Karel's place, so a stray beeper or a wrong bag
// count fails the case too.
TEST_P(EndState, MatchesExpectedWorldAndMessage) {
    const EndCase& c = GetParam();
    RunResult result = runFast(c.lines, c.world);
    EXPECT_EQ(stateOf(worlds.working), c.expected);
    EXPECT_EQ(platform::cp437ToUtf8(result.message), c.message);
    // The beep stands for the message box: an end with a message must ring once, and a silent end
    // not at all. The text is wrapped in a string because comparing the pointer with "" would not
    // compare contents.
    EXPECT_EQ(headless().bells, std::string(c.message).empty() ? 0 : 1) << "one message box";
}

// The case names become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Programs, EndState, ::testing::ValuesIn(EndCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Each test in the four headings at (2, 22): north and east with nothing under Karel and an
// empty bag, south and west on a beeper with three in the bag. The pattern gives the test's
// value in the order N E S W; its negation must give the opposite each time.
struct TestCase {
    const char* test;
    const char* negation;
    const char* pattern;
};

std::ostream& operator<<(std::ostream& out, const TestCase& c) { return out << c.test; }

// The patterns follow from the corner at (2, 22), where south and west are blocked and north and
// east are open. For LEFT-IS-CLEAR, a Karel facing north has west on the left (F), facing east has
// north (T), facing south has east (T) and facing west has south (F), which gives FTTF.
const TestCase TestCases[] = {
    {"FRONT-IS-CLEAR", "FRONT-IS-BLOCKED", "TTFF"},
    {"LEFT-IS-CLEAR", "LEFT-IS-BLOCKED", "FTTF"},
    {"RIGHT-IS-CLEAR", "RIGHT-IS-BLOCKED", "TFFT"},
    {"NEXT-TO-A-BEEPER", "NOT-NEXT-TO-A-BEEPER", "FFTT"},
    {"FACING-NORTH", "NOT-FACING-NORTH", "TFFF"},
    {"FACING-EAST", "NOT-FACING-EAST", "FTFF"},
    {"FACING-SOUTH", "NOT-FACING-SOUTH", "FFTF"},
    {"FACING-WEST", "NOT-FACING-WEST", "FFFT"},
    {"ANY-BEEPERS-IN-BEEPERBAG", "NO-BEEPERS-IN-BEEPERBAG", "FFTT"},
};

class Tests : public FastRun, public ::testing::WithParamInterface<TestCase> {
  protected:
    // Whether the test held: IF test THEN TURNLEFT turned Karel.
    bool holds(const std::string& test, int heading) {
        // Relies on the order of the Direction values, where north and east come before south and
        // west.
        bool loaded = heading >= world::DirSouth;
        WorldSetup setup;
        setup.facing(static_cast<world::Direction>(heading));
        if (loaded) setup.withBag(3).withBeepers({{2, 22, 1}});
        // Every call starts from its own setup, so no answer depends on the one before it.
        runFast(program({}, {"IF " + test + " THEN TURNLEFT"}), setup);
        // One TURNLEFT gives a different heading from any start, so an unchanged heading means
        // that the test was false.
        return worlds.working.direction != heading;
    }
};

TEST_P(Tests, NegationGivesTheOppositeOfItsTwin) {
    const TestCase& c = GetParam();
    // Written out in the order of the pattern's letters, so that pattern[i] belongs to
    // headings[i]. The heading number in a failure message is this index.
    const int headings[] = {world::DirNorth, world::DirEast, world::DirSouth, world::DirWest};
    for (int i = 0; i < 4; ++i) {
        bool expected = c.pattern[i] == 'T';
        EXPECT_EQ(holds(c.test, headings[i]), expected) << c.test << " heading " << i;
        // The negation is run as a program of its own instead of being derived from the twin's
        // answer. FRONT-IS-CLEAR has F for south, so FRONT-IS-BLOCKED must turn Karel there. Nine
        // pairs in four headings make 72 runs.
        EXPECT_EQ(holds(c.negation, headings[i]), !expected) << c.negation << " heading " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(AllEighteen, Tests, ::testing::ValuesIn(TestCases), [](const auto& p) {
    // GoogleTest does not accept hyphens in test names, so FRONT-IS-CLEAR becomes FRONTISCLEAR.
    std::string name = p.param.test;
    std::erase(name, '-');
    return name;
});

}  // namespace
