// The check after a run, through the real program: a world and its goal loaded from files, a
// program run at speed 9, and the box that follows the run's end, or none.
#include "world/goal_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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
const std::vector<std::string> ChangedBox = {
    "", "Kenttää on muutettu, joten tavoitetta ei tarkistettu.", ""};
const char* const GoalKeys = "F1=näytä tavoite kentällä (erot merkittyinä), muu näppäin=jatka";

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
        CheckCase{
            "OneDifference",
            "MOVE; MOVE; TURNOFF",
            TurnOffBox,
            {"Tehtävää ei ole vielä ratkaistu:",
             "1. rivi alhaalta, 3. sarake vasemmalta: beepereitä 0, pitäisi olla 1", GoalKeys}},
        CheckCase{
            "TwoDifferences",
            "MOVE; PUTBEEPER; MOVE",
            {},
            {"Tehtävää ei ole vielä ratkaistu. Eroja on 2, ensimmäinen:",
             "1. rivi alhaalta, 2. sarake vasemmalta: beepereitä 1, pitäisi olla 0", GoalKeys}},
        CheckCase{
            "FourDifferences",
            "PUTBEEPER; TURNLEFT; MOVE",
            {},
            {"Tehtävää ei ole vielä ratkaistu. Eroja on 4, ensimmäinen:",
             "1. rivi alhaalta, 1. sarake vasemmalta: beepereitä 1, pitäisi olla 0", GoalKeys}},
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

// A world changed in the editor is another task; the goal was made for the file's world, and
// the box says why it was not checked. Saved, the world is its file's again.
TEST_F(GoalCheck, ChangedWorldSaysItWasNotChecked) {
    dir.write("RATA.TAVOITE", worldBytes(twoStepsGoal()));
    runProgram("MOVE; MOVE; PUTBEEPER");
    s.run({keys::Enter});
    s.run({keys::F1, keys::F2, keys::F2, keys::CtrlP, keys::CtrlP});  // a beeper at (2, 2)
    ASSERT_TRUE(s.workspace().worlds.modified);
    s.run({keys::F3, keys::plain('9')});
    EXPECT_EQ(box(), ChangedBox) << s.screenText();
    s.run({keys::Enter});
    EXPECT_TRUE(inMainMenu()) << s.screenText();

    s.run({keys::F1, keys::F3, keys::Enter, keys::CtrlP, keys::F3, keys::plain('9')});
    EXPECT_EQ(box()[1], "11. rivi alhaalta, 1. sarake vasemmalta: beepereitä 1, pitäisi olla 0")
        << s.screenText();
}

// The keys of the issue that lost the check: the task read in the world menu's Ctrl+O, one
// stray letter typed there, then the model solution run. The task is the same; the goal is
// checked.
TEST_F(GoalCheck, AChangeOfTheTaskTextAloneKeepsTheCheck) {
    const std::string examples = KAREL_SOURCE_DIR "/examples/";
    dir.write("01SEINA.KAR", readFile(examples + "01SEINA.KAR"));
    dir.write("01SEINA.TAVOITE", readFile(examples + "01SEINA.TAVOITE"));
    dir.write("01SEINA.KGB", readFile(examples + "ratkaisut/01SEINA.KGB"));
    s.run({keys::F1, keys::F1, keys::CtrlX});
    s.type("01SEINA.KAR");
    s.run({keys::Enter, keys::CtrlO, keys::plain('x'), keys::Esc, keys::CtrlP});
    ASSERT_TRUE(s.workspace().worlds.modified);
    s.run({keys::F2, keys::F1});
    s.type("01SEINA.KGB");
    s.run({keys::Enter, keys::CtrlP, keys::F3, keys::plain('9')});
    EXPECT_EQ(box(), TurnOffBox) << s.screenText();
    s.run({keys::Enter});
    EXPECT_EQ(box(), SolvedBox) << s.screenText();
    s.run({keys::Enter});
    EXPECT_TRUE(inMainMenu()) << s.screenText();
}

// F1 on the box shows the goal on the world pane with the differing places marked; a key goes
// back to the box and the run's world, another key on to the menu with the screen as before.
TEST_F(GoalCheck, F1ShowsTheGoalMarkedAndAKeyComesBack) {
    dir.write("RATA.TAVOITE", worldBytes(twoStepsGoal()));
    runProgram("MOVE; TURNOFF");
    s.run({keys::Enter});
    const platform::CellMemory boxed = platform::videoMemory();
    const ui::ColourScheme& colours = s.workspace().screen.colours;
    s.run({keys::F1});
    EXPECT_EQ(s.rowText(1, 1, 15), "KENTÄN TAVOITE:");
    EXPECT_NE(s.rowText(25).find("ESC=takaisin"), std::string::npos) << s.rowText(25);
    // Karel at (4, 22) should stand at (6, 22) with a beeper under it: both places marked.
    for (int y = 1; y <= 23; ++y)
        for (int x = 1; x <= 39; ++x)
            EXPECT_EQ(s.attrAt(x, y + 1) == colours.barAttr,
                      (y == 22 && (x == 4 || x == 6)) || (y == 1 && x >= 28 && x <= 37))
                << x << "," << y;
    EXPECT_EQ(s.charAt(6, 23), 0x10);  // the goal's Karel, facing east
    EXPECT_EQ(s.charAt(4, 23), 0xC5);  // the place the run left Karel on, as the goal has it
    s.run({keys::Esc});
    EXPECT_EQ(platform::videoMemory(), boxed);
    s.run({keys::Enter});
    EXPECT_TRUE(inMainMenu()) << s.screenText();
    EXPECT_EQ(s.charAt(4, 23), 0x10);  // the run's Karel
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
