#include "check/grader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "support/session.h"
#include "support/temp_dir.h"
#include "text/editor_pane.h"
#include "text/program_files.h"
#include "world/world.h"

namespace {

using testing_support::TempDir;

std::string worldBytes(const world::World& w) {
    std::string bytes(sizeof(world::World), '\0');
    std::memcpy(bytes.data(), &w, sizeof w);
    return bytes;
}

world::World emptyWorld() {
    world::World w{};
    world::clearWorld(w);
    return w;
}

std::string program(const std::vector<std::string>& statements) {
    std::string text = "BEGINNING-OF-PROGRAM\r\n";
    for (const std::string& s : statements) text += "  " + s + "\r\n";
    return text + "END-OF-PROGRAM\r\n";
}

class Grader : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.write("empty.kar", worldBytes(emptyWorld()));
        world::World goal = emptyWorld();
        goal.cells[world::cellIndex(6, 22)] = 1;
        goal.karelX = 6;
        dir.write("goal.kar", worldBytes(goal));
        dir.write("short.kar", worldBytes(emptyWorld()).substr(0, 1673));
        dir.write("long.kar", worldBytes(emptyWorld()) + "extra");
    }
    int check(std::vector<std::string> arguments) {
        for (std::string& a : arguments)
            if (a.find('.') != std::string::npos && a[0] != '-') a = dir.at(a);
        out.str("");
        err.str("");
        return check::runCheck(arguments, out, err);
    }
    // The output with the directory left out of the file names.
    std::string output() const {
        std::string text = out.str();
        for (std::size_t at; (at = text.find(dir.path() + "/")) != std::string::npos;)
            text.erase(at, dir.path().size() + 1);
        return text;
    }
    TempDir dir;
    std::ostringstream out, err;
};

struct GradeCase {
    const char* name;
    std::vector<std::string> statements;
    std::vector<std::string> options;
    std::string line;
    int status;
};

class GradeTable : public Grader, public ::testing::WithParamInterface<GradeCase> {};

TEST_P(GradeTable, PrintsTheOutcomeLineAndStatus) {
    const GradeCase& c = GetParam();
    dir.write("p.kgb", program(c.statements));
    std::vector<std::string> arguments = c.options;
    arguments.push_back("empty.kar");
    arguments.push_back("p.kgb");
    EXPECT_EQ(check(arguments), c.status) << err.str();
    EXPECT_EQ(output(), c.line + "\n");
}

const std::string Start = " | x 2, y 22 (katu 1, avenue 1) | suunta itä | pussissa 0";

const GradeCase GradeCases[] = {
    {"TurnOffAtTheWall",
     {"WHILE FRONT-IS-CLEAR DO MOVE;", "TURNOFF"},
     {},
     "p.kgb: TurnOff. Ohjelma päättyi menestyksellisesti(?) :-) | käskyjä 20 | x 38, y 22 "
     "(katu 1, avenue 19) | suunta itä | pussissa 0",
     0},
    {"EndWithoutTurnOff",
     {"TURNLEFT; MOVE"},
     {},
     "p.kgb: ohjelma päättyi ilman TURNOFFia | käskyjä 2 | x 2, y 20 (katu 2, avenue 1) | "
     "suunta pohjoinen | pussissa 0",
     0},
    {"Wall",
     {"TURNLEFT; TURNLEFT; MOVE"},
     {},
     "p.kgb: SHUTOFF!  Karel ei pääse seinän läpi :-) | käskyjä 3 | x 2, y 22 (katu 1, avenue 1) "
     "| suunta länsi | pussissa 0",
     1},
    {"NoBeeper",
     {"PICKBEEPER"},
     {},
     "p.kgb: SHUTOFF!  Karel ei ole beeperin päällä :-) | käskyjä 1" + Start,
     1},
    {"EmptyBag",
     {"PUTBEEPER"},
     {},
     "p.kgb: SHUTOFF!  Karelilla ei ole beepereitä käsissään :-) | käskyjä 1" + Start,
     1},
    {"CompileError", {"IF FRONT-IS-CLEAR MOVE"}, {}, "p.kgb:2:21: THEN puuttuu", 1},
    {"EmptyLoopHitsTheStepLimit",
     {"WHILE FRONT-IS-CLEAR DO BEGIN END"},
     {"--max-steps", "1000"},
     "p.kgb: askelraja ylittyi | käskyjä 1" + Start,
     1},
    {"PacedInstructionsHitTheStepLimit",
     {"ITERATE 100 TIMES TURNLEFT"},
     {"--max-steps", "50"},
     "p.kgb: askelraja ylittyi | käskyjä 25" + Start,
     1},
    {"ExpectRight",
     {"MOVE; MOVE"},
     {"--expect", "goal.kar", "--ignore-karel"},
     "p.kgb: ohjelma päättyi ilman TURNOFFia | käskyjä 2 | x 6, y 22 (katu 1, avenue 3) | suunta "
     "itä | pussissa 0 | väärin: (6,22) katu 1, avenue 3: beepereitä 0, pitäisi olla 1",
     1},
    {"ExpectWrong",
     {"MOVE"},
     {"--expect", "goal.kar"},
     "p.kgb: ohjelma päättyi ilman TURNOFFia | käskyjä 1 | x 4, y 22 (katu 1, avenue 2) | suunta "
     "itä | pussissa 0 | väärin: (6,22) katu 1, avenue 3: beepereitä 0, pitäisi olla 1; Karel "
     "(4,22) katu 1, avenue 2, pitäisi olla (6,22) katu 1, avenue 3",
     1},
};

INSTANTIATE_TEST_SUITE_P(Outcomes, GradeTable, ::testing::ValuesIn(GradeCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Grader, ExpectRightWhenBeepersAndKarelMatch) {
    // One beeper put down two places east needs a bag: a world with one beeper in it.
    world::World start = emptyWorld();
    start.beeperBag = 1;
    dir.write("bag.kar", worldBytes(start));
    dir.write("p.kgb", program({"MOVE; MOVE; PUTBEEPER; TURNOFF"}));
    EXPECT_EQ(check({"--expect", "goal.kar", "bag.kar", "p.kgb"}), 0) << err.str();
    EXPECT_TRUE(output().ends_with(" | pussissa 0 | oikein\n")) << output();
}

TEST_F(Grader, SeveralProgramsOneLineEachWorstStatusWins) {
    dir.write("a.kgb", program({"TURNOFF"}));
    dir.write("b.kgb", program({"PICKBEEPER"}));
    EXPECT_EQ(check({"empty.kar", "a.kgb", "b.kgb"}), 1);
    std::istringstream lines(output());
    std::string first, second, rest;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_TRUE(first.starts_with("a.kgb: TurnOff.")) << first;
    EXPECT_TRUE(second.starts_with("b.kgb: SHUTOFF!")) << second;
    EXPECT_FALSE(std::getline(lines, rest));
}

TEST_F(Grader, UnreadableFilesAreUsageErrorsNamingTheFile) {
    dir.write("p.kgb", program({"TURNOFF"}));
    EXPECT_EQ(check({"short.kar", "p.kgb"}), 2);
    EXPECT_NE(err.str().find("short.kar is not a world file: it has 1673 bytes"), std::string::npos)
        << err.str();
    EXPECT_EQ(check({"missing.kar", "p.kgb"}), 2);
    EXPECT_NE(err.str().find("missing.kar does not exist"), std::string::npos) << err.str();
    EXPECT_EQ(check({"empty.kar", "nothing.kgb"}), 2);
    EXPECT_NE(err.str().find("nothing.kgb does not exist"), std::string::npos) << err.str();
    EXPECT_EQ(check({"empty.kar"}), 2);
    EXPECT_NE(err.str().find("Usage: karel-check"), std::string::npos);
    // A longer world file is read like the program reads it: its first 1674 bytes.
    EXPECT_EQ(check({"long.kar", "p.kgb"}), 0) << err.str();
}

// The cut is reported, and the program is still graded as Karel would load it: here the
// cut-off part of line 2 would have been a syntax error.
TEST_F(Grader, CutProgramIsGradedAsKarelLoadsItAndTheCutReported) {
    std::string text = "BEGINNING-OF-PROGRAM\r\n  TURNOFF" + std::string(72, ' ') + "garbage\r\n" +
                       "END-OF-PROGRAM\r\n";
    for (int n = 0; n < 1000; ++n) text += "\r\n";
    text += "more garbage\r\n";
    dir.write("cut.kgb", text);
    EXPECT_EQ(check({"empty.kar", "cut.kgb"}), 0) << err.str() << out.str();
    const std::string path = dir.at("cut.kgb");
    EXPECT_EQ(err.str(), "karel-check: program file " + path +
                             ": lines beyond 999 were not read\n"
                             "karel-check: program file " +
                             path + ": line 2 was cut to 80 characters\n");
}

TEST_F(Grader, ShowDrawsTheFinalWorldAndSaveFinalWritesIt) {
    dir.write("p.kgb", program({"MOVE; TURNLEFT; TURNOFF"}));
    EXPECT_EQ(check({"--show", "--save-final", "final.kar", "empty.kar", "p.kgb"}), 0);
    std::istringstream lines(output());
    std::vector<std::string> rows;
    for (std::string row; std::getline(lines, row);) rows.push_back(row);
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_TRUE(rows[22].starts_with("║┼─▲─┼")) << rows[22];
    world::World expected = emptyWorld();
    expected.karelX = 4;
    expected.direction = world::DirNorth;
    EXPECT_EQ(dir.read("final.kar"), worldBytes(expected));
}

TEST_F(Grader, HelpPrintsUsage) {
    EXPECT_EQ(check({"--help"}), 0);
    EXPECT_TRUE(out.str().starts_with("Usage: karel-check"));
}

// The same program run by the karel program itself, at speed 9, ends in the same world.
TEST_F(Grader, AgreesWithTheProgramOnScreen) {
    const std::vector<std::string> statements = {
        "ITERATE 3 TIMES BEGIN MOVE; TURNLEFT; MOVE; TURNLEFT; TURNLEFT; TURNLEFT END;",
        "TURNLEFT; TURNOFF"};
    dir.write("p.kgb", program(statements));
    ASSERT_EQ(check({"--save-final", "final.kar", "empty.kar", "p.kgb"}), 0);

    testing_support::Session s;
    s.run({ui::keys::F2, ui::keys::F2});
    s.type("BEGINNING-OF-PROGRAM");
    s.press(ui::keys::Enter);
    for (const std::string& line : statements) {
        s.type(line);
        s.press(ui::keys::Enter);
    }
    s.type("END-OF-PROGRAM");
    s.run({ui::keys::CtrlP, ui::keys::CtrlP, ui::keys::F3, ui::keys::plain('9')});
    EXPECT_EQ(s.rowText(13, 16, 65), "TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)");
    s.run({ui::keys::Enter});
    EXPECT_EQ(worldBytes(world::workingWorld), dir.read("final.kar"));
}

// A teacher's line numbers and the student's screen agree: an error at the end of the text
// (after the empty line that loading adds) is where the editor puts the cursor.
TEST_F(Grader, ErrorAtTheEndOfTheTextIsWhereTheEditorPutsTheCursor) {
    dir.write("p.kgb", "BEGINNING-OF-PROGRAM\r\n  MOVE\r\n");
    EXPECT_EQ(check({"empty.kar", "p.kgb"}), 1);
    const std::string printed = output();
    ASSERT_TRUE(printed.starts_with("p.kgb:3:1: ")) << printed;

    testing_support::Session s;
    ASSERT_TRUE(text::readProgramFile(dir.at("p.kgb")));
    s.run({ui::keys::F3});
    const std::string message = printed.substr(11, printed.find('\n') - 11);
    EXPECT_NE(s.rowText(13).find(message), std::string::npos) << s.screenText();
    s.run({ui::keys::Enter});
    ASSERT_EQ(s.rowText(25, 1, 9), "F1=alku F");
    EXPECT_EQ(text::view.topLine + text::view.cursorRow - 1, 3);
    EXPECT_EQ(text::view.cursorColumn, 1);
}

}  // namespace
