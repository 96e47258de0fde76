// The check after a run, through the real program: a world and its goal loaded from files, a
// program run at speed 9, and the box that follows the run's end, or none.
#include "world/goal_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session.h"
#include "support/temp_dir.h"
#include "support/world_bytes.h"
#include "world/world.h"

namespace {

using testing_support::emptyWorld;
using testing_support::worldBytes;

namespace keys = ui::keys;

// The goal of the task "walk two steps east and put a beeper down" in the empty world.
world::World twoStepsGoal() {
    world::World goal = emptyWorld();
    goal.karelX = 6;
    goal.cells[world::cellIndex(6, 22)] = 1;
    return goal;
}

std::string program(const std::string& statements) {
    return "BEGINNING-OF-PROGRAM\r\n  " + statements + "\r\nEND-OF-PROGRAM\r\n";
}

class GoalCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        world::World start = emptyWorld();
        start.beeperBag = 3;
        dir.write("RATA.KAR", worldBytes(start));
    }
    // Loads RATA.KAR and the program in the menus and runs it at speed 9, up to the first box.
    void runProgram(const std::string& statements) {
        dir.write("P.KGB", program(statements));
        s.run({keys::F1, keys::F1});
        s.type("RATA.KAR");
        s.run({keys::Enter, keys::CtrlP, keys::F2, keys::F1});
        s.type("P.KGB");
        s.run({keys::Enter, keys::CtrlP});
        ASSERT_EQ(s.rowText(1, 1, 11), "PÄÄVALIKKO:") << s.screenText();
        s.run({keys::F3, keys::plain('9')});
    }
    // The three lines of the box on the screen, trimmed.
    std::vector<std::string> box() const {
        std::vector<std::string> lines;
        for (int row = 12; row <= 14; ++row) {
            std::string line = s.rowText(row);
            std::size_t first = line.find_first_not_of(' ');
            lines.push_back(first == std::string::npos
                                ? ""
                                : line.substr(first, line.find_last_not_of(' ') - first + 1));
        }
        return lines;
    }
    bool inMainMenu() const { return s.rowText(1, 1, 11) == "PÄÄVALIKKO:"; }

    testing_support::InTempDir dir;
    testing_support::Session s;
};

const std::vector<std::string> TurnOffBox = {
    "", "TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)", ""};
const std::vector<std::string> SolvedBox = {"", "Tehtävä ratkaistu!", ""};

struct CheckCase {
    const char* name;
    const char* statements;
    std::vector<std::string> runEndBox;  // empty when the run ends without a message
    std::vector<std::string> checkBox;   // empty when no check follows
};

void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class GoalCheckCases : public GoalCheck, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(GoalCheckCases, FollowTheRunEndWithTheRightBox) {
    dir.write("RATA.TAVOITE", worldBytes(twoStepsGoal()));
    runProgram(GetParam().statements);
    if (!GetParam().runEndBox.empty()) {
        EXPECT_EQ(box(), GetParam().runEndBox) << s.screenText();
        s.run({keys::Enter});
    }
    if (!GetParam().checkBox.empty()) {
        EXPECT_EQ(box(), GetParam().checkBox) << s.screenText();
        EXPECT_EQ(s.headless().bells, GetParam().runEndBox.empty() ? 0 : 1) << "no beep";
        s.run({keys::plain('x')});
    }
    EXPECT_TRUE(inMainMenu()) << s.screenText();
    EXPECT_EQ(s.headless().pendingKeys(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, GoalCheckCases,
    ::testing::Values(
        CheckCase{"RightWithTurnOff", "MOVE; MOVE; PUTBEEPER; TURNOFF", TurnOffBox, SolvedBox},
        CheckCase{"RightAtTheEndOfTheProgram", "MOVE; MOVE; PUTBEEPER", {}, SolvedBox},
        CheckCase{"OneDifference",
                  "MOVE; MOVE; TURNOFF",
                  TurnOffBox,
                  {"Tehtävää ei ole vielä ratkaistu:",
                   "katu 1, avenue 3: beepereitä 0, pitäisi olla 1", ""}},
        CheckCase{
            "TwoDifferences",
            "MOVE; PUTBEEPER; MOVE",
            {},
            {"Tehtävää ei ole vielä ratkaistu:", "katu 1, avenue 2: beepereitä 1, pitäisi olla 0",
             "katu 1, avenue 3: beepereitä 0, pitäisi olla 1"}},
        CheckCase{"FourDifferences",
                  "PUTBEEPER; TURNLEFT; MOVE",
                  {},
                  {"Tehtävää ei ole vielä ratkaistu. Eroja on 4, ensimmäiset kaksi:",
                   "katu 1, avenue 1: beepereitä 1, pitäisi olla 0",
                   "katu 1, avenue 3: beepereitä 0, pitäisi olla 1"}},
        CheckCase{"FailedRunIsNotChecked",
                  "MOVE; MOVE; PUTBEEPER; TURNLEFT; TURNLEFT; TURNLEFT; MOVE; TURNOFF",
                  {"", "SHUTOFF!  Karel ei pääse seinän läpi :-)", ""},
                  {}}),
    [](const auto& p) { return std::string(p.param.name); });

// Without a goal beside the world the run ends exactly as it always did.
TEST_F(GoalCheck, WithoutAGoalTheRunEndsAsBefore) {
    dir.write("RATAM.KAR", worldBytes(twoStepsGoal()));  // a classic name is no goal
    runProgram("MOVE; MOVE; PUTBEEPER; TURNOFF");
    EXPECT_EQ(box(), TurnOffBox);
    s.run({keys::Enter});
    EXPECT_TRUE(inMainMenu()) << s.screenText();
}

TEST_F(GoalCheck, TheSameScreenAfterTheBoxAsWithoutAGoal) {
    runProgram("MOVE; MOVE; PUTBEEPER");
    const platform::CellMemory without = platform::videoMemory();
    dir.write("RATA.TAVOITE", worldBytes(twoStepsGoal()));
    s.run({keys::F3, keys::plain('9')});
    EXPECT_EQ(box(), SolvedBox);
    s.run({keys::Enter});
    EXPECT_EQ(platform::videoMemory(), without);
}

TEST_F(GoalCheck, InterruptedRunIsNotChecked) {
    dir.write("RATA.TAVOITE", worldBytes(twoStepsGoal()));
    dir.write("P.KGB", program("MOVE; MOVE; PUTBEEPER"));
    runProgram("MOVE; MOVE; PUTBEEPER");
    s.run({keys::Enter});
    s.run({keys::F3, keys::Enter, keys::Esc});
    EXPECT_EQ(box()[0], "Haluatko keskeyttää ohjelman ajon");
    s.run({keys::plain('k')});
    EXPECT_TRUE(inMainMenu()) << s.screenText();
}

// A world changed in the editor is another task; the goal was made for the file's world.
TEST_F(GoalCheck, ChangedWorldIsNotChecked) {
    dir.write("RATA.TAVOITE", worldBytes(twoStepsGoal()));
    runProgram("MOVE; MOVE; PUTBEEPER");
    s.run({keys::Enter});
    s.run({keys::F1, keys::F2, keys::F2, keys::CtrlP, keys::CtrlP});  // a beeper at Karel's start
    ASSERT_TRUE(s.workspace().worlds.modified);
    s.run({keys::F3, keys::plain('9')});
    EXPECT_TRUE(inMainMenu()) << s.screenText();
}

TEST_F(GoalCheck, UnreadableGoalIsNamed) {
    dir.write("RATA.TAVOITE", "too short");
    runProgram("MOVE; MOVE; PUTBEEPER");
    EXPECT_EQ(box(), (std::vector<std::string>{"Tehtävän tavoitetta ei voitu lukea tiedostosta",
                                               "RATA.TAVOITE", ""}));
    s.run({keys::Enter});
    EXPECT_TRUE(inMainMenu()) << s.screenText();
}

}  // namespace
