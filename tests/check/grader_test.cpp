#include "check/grader.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

#include "check/report_format.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/worker_processes.h"
#include "support/failing_allocation.h"
#include "support/read_faults.h"
#include "support/save_faults.h"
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
    // A name relative to the directory, not an option, an option's value or an absolute path.
    bool namesAFile(const std::string& a) const {
        if (a.empty() || a[0] == '-' || a[0] == '/') return false;
        if (a.find_first_not_of("0123456789.") == std::string::npos) return false;
        return a.find_first_of("./") != std::string::npos || std::filesystem::exists(dir.at(a));
    }
    void SetUp() override {
        dir.write("empty.kar", worldBytes(emptyWorld()));
        world::World goal = emptyWorld();
        goal.cells[world::cellIndex(6, 22)] = 1;
        goal.karelX = 6;
        dir.write("goal.kar", worldBytes(goal));
        dir.write("short.kar", worldBytes(emptyWorld()).substr(0, 1673));
        dir.write("long.kar", worldBytes(emptyWorld()) + "extra");
    }
    // One program of these statements graded on the empty world with the options.
    int checkProgram(const std::vector<std::string>& statements, std::vector<std::string> options) {
        dir.write("p.kgb", program(statements));
        options.push_back("empty.kar");
        options.push_back("p.kgb");
        return check(options);
    }
    int check(std::vector<std::string> arguments) {
        for (std::string& a : arguments)
            if (namesAFile(a)) a = dir.at(a);
        out.str("");
        out.clear();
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
    EXPECT_EQ(checkProgram(c.statements, c.options), c.status) << err.str();
    EXPECT_EQ(output(), c.line + "\n");
}

const std::string Start =
    " | x 2, y 22 (1. rivi alhaalta, 1. sarake vasemmalta) | suunta itä | pussissa 0";

const GradeCase GradeCases[] = {
    {"TurnOffAtTheWall",
     {"WHILE FRONT-IS-CLEAR DO MOVE;", "TURNOFF"},
     {},
     "p.kgb: TurnOff. Ohjelma päättyi menestyksellisesti(?) :-) | käskyjä 20 | x 38, y 22 "
     "(1. rivi alhaalta, 19. sarake vasemmalta) | suunta itä | pussissa 0",
     0},
    {"EndWithoutTurnOff",
     {"TURNLEFT; MOVE"},
     {},
     "p.kgb: ohjelma päättyi ilman TURNOFFia | käskyjä 2 | x 2, y 20 (2. rivi alhaalta, 1. sarake "
     "vasemmalta) | "
     "suunta pohjoinen | pussissa 0",
     0},
    {"Wall",
     {"TURNLEFT; TURNLEFT; MOVE"},
     {},
     "p.kgb: SHUTOFF!  Karel ei pääse seinän läpi :-) | käskyjä 3 | x 2, y 22 (1. rivi alhaalta, "
     "1. sarake vasemmalta) "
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
     "p.kgb: ohjelma päättyi ilman TURNOFFia | käskyjä 2 | x 6, y 22 (1. rivi alhaalta, 3. sarake "
     "vasemmalta) | suunta "
     "itä | pussissa 0 | väärin: 1. rivi alhaalta, 3. sarake vasemmalta: beepereitä 0, pitäisi "
     "olla 1",
     1},
    {"FailedRunIsWrongWhereverItLeftKarel",
     {"TURNLEFT; TURNLEFT; MOVE"},
     {"--expect", "empty.kar", "--ignore-karel"},
     "p.kgb: SHUTOFF!  Karel ei pääse seinän läpi :-) | käskyjä 3 | x 2, y 22 (1. rivi alhaalta, "
     "1. sarake vasemmalta) "
     "| suunta länsi | pussissa 0 | väärin",
     1},
    {"CompileErrorWithAGoalIsWrong",
     {"IF FRONT-IS-CLEAR MOVE"},
     {"--expect", "goal.kar"},
     "p.kgb:2:21: THEN puuttuu | väärin",
     1},
    {"ExpectWrong",
     {"MOVE"},
     {"--expect", "goal.kar"},
     "p.kgb: ohjelma päättyi ilman TURNOFFia | käskyjä 1 | x 4, y 22 (1. rivi alhaalta, 2. sarake "
     "vasemmalta) | suunta "
     "itä | pussissa 0 | väärin: 1. rivi alhaalta, 3. sarake vasemmalta: beepereitä 0, pitäisi "
     "olla 1; "
     "Karel: 1. rivi alhaalta, 2. sarake vasemmalta, pitäisi olla 3. sarake",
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

// A refused beeper action names what refused it, in the text and as a failed outcome.
TEST_F(Grader, FullIntersectionAndFullBagEndWithTheirOwnMessages) {
    struct Case {
        const char* statement;
        std::int32_t bag;
        std::uint8_t beepers;  // at Karel's start
        const char* message;
    };
    const Case cases[] = {
        {"PUTBEEPER", 5, 244, "SHUTOFF!  Risteykseen ei mahdu yli 244 beeperiä :-)"},
        {"PUTBEEPER", 0, 244, "SHUTOFF!  Karelilla ei ole beepereitä käsissään :-)"},
        {"PICKBEEPER", 2147483647, 3, "SHUTOFF!  Karelin pussiin ei mahdu enempää beepereitä :-)"},
        {"PICKBEEPER", 2147483646, 0, "SHUTOFF!  Karel ei ole beeperin päällä :-)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        world::World start = emptyWorld();
        start.beeperBag = c.bag;
        start.cells[world::cellIndex(2, 22)] = c.beepers;
        dir.write("full.kar", worldBytes(start));
        dir.write("p.kgb", program({c.statement}));
        EXPECT_EQ(check({"full.kar", "p.kgb"}), 1);
        EXPECT_TRUE(output().starts_with("p.kgb: " + std::string(c.message) + " | käskyjä 1 "))
            << output();
        EXPECT_EQ(check({"--format", "json", "full.kar", "p.kgb"}), 1);
        EXPECT_NE(output().find("\"outcome\":\"failed\",\"message\":\"" + std::string(c.message)),
                  std::string::npos)
            << output();
    }
}

// The goal is found beside the world by its name alone, as karel finds it after a run.
TEST_F(Grader, ExpectGoalComparesWithTheGoalBesideTheWorld) {
    dir.makeDirectory("tunti");
    world::World goal = emptyWorld();
    goal.karelX = 6;
    dir.write("tunti/RATA.KAR", worldBytes(emptyWorld()));
    dir.write("tunti/RATA.TAVOITE", worldBytes(goal));
    dir.write("right.kgb", program({"MOVE; MOVE"}));
    dir.write("wrong.kgb", program({"MOVE"}));
    EXPECT_EQ(check({"--expect-goal", "tunti/RATA.KAR", "right.kgb"}), 0) << err.str();
    EXPECT_TRUE(output().ends_with(" | oikein\n")) << output();
    EXPECT_EQ(check({"--expect-goal", "tunti/RATA.KAR", "wrong.kgb"}), 1) << err.str();
    EXPECT_TRUE(output().ends_with(
        " | väärin: Karel: 1. rivi alhaalta, 2. sarake vasemmalta, pitäisi olla 3. sarake\n"))
        << output();
    EXPECT_EQ(check({"--expect-goal", "--ignore-karel", "tunti/RATA.KAR", "wrong.kgb"}), 0);

    // Another case of the name is the goal too, where it is the only one.
    dir.write("tunti/kierros.kar", worldBytes(emptyWorld()));
    dir.write("tunti/KIERROS.Tavoite", worldBytes(goal));
    EXPECT_EQ(check({"--expect-goal", "tunti/kierros.kar", "right.kgb"}), 0) << err.str();
}

TEST_F(Grader, ExpectGoalWithoutAGoalIsAFileError) {
    dir.write("p.kgb", program({"TURNOFF"}));
    dir.write("RATA.TAVOITE", worldBytes(emptyWorld()));
    dir.write("RATAM.KAR", worldBytes(emptyWorld()));  // a classic name is never a goal
    struct Case {
        const char* world;
        std::string problem;
    };
    const Case cases[] = {
        {"empty.kar", "has no goal world: " + dir.at("empty.tavoite") + " does not exist"},
        {"RATA.TAVOITE", "is a goal world itself: give the world of the task"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check({"--expect-goal", c.world, "p.kgb"}), 2);
        EXPECT_EQ(err.str(), "karel-check: world file " + dir.at(c.world) + " " + c.problem + "\n");
        EXPECT_EQ(out.str(), "");
    }
    dir.write("empty.tavoite", "");
    EXPECT_EQ(check({"--expect-goal", "empty.kar", "p.kgb"}), 2);
    EXPECT_EQ(err.str(), "karel-check: goal world file " + dir.at("empty.tavoite") +
                             " is not a world file: it has 0 bytes, a world file has 1674\n");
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
    EXPECT_EQ(check({"empty.kar"}), 2);
    EXPECT_NE(err.str().find("Usage: karel-check"), std::string::npos);
    // A longer world file is read like the program reads it, its first 1674 bytes, but not
    // without a word: a program passed as the world would be graded against garbage.
    EXPECT_EQ(check({"long.kar", "p.kgb"}), 0) << err.str();
    EXPECT_EQ(err.str(), "karel-check: warning: world file " + dir.at("long.kar") +
                             " has 1679 bytes, a world file has 1674; only the first 1674 were "
                             "read\n");
    EXPECT_EQ(check({"--expect", "long.kar", "empty.kar", "p.kgb"}), 0) << err.str();
    EXPECT_NE(err.str().find("warning: goal world file"), std::string::npos) << err.str();
}

struct ReasonCase {
    const char* name;
    std::function<void(const TempDir&)> make;  // makes dir/x
    std::string reason;
};

class Reasons : public Grader, public ::testing::WithParamInterface<ReasonCase> {};

// Each file that cannot be read is named with the real reason, as a world and as a program.
TEST_P(Reasons, NameTheRealReason) {
    GetParam().make(dir);
    dir.write("p.kgb", program({"TURNOFF"}));
    const std::string x = dir.at("x");
    EXPECT_EQ(check({x, "p.kgb"}), 2);
    EXPECT_EQ(err.str(), "karel-check: world file " + x + " " + GetParam().reason + "\n");
    EXPECT_EQ(out.str(), "");
    // A short file is a program like any other; a directory stands for the programs in it.
    if (GetParam().reason.starts_with("is not a world file") ||
        GetParam().reason == "is a directory")
        return;
    EXPECT_EQ(check({"empty.kar", x, "p.kgb"}), 2);
    EXPECT_EQ(err.str(), "karel-check: program file " + x + " " + GetParam().reason + "\n");
    // Its own line, and the others are still graded.
    EXPECT_EQ(output().substr(0, output().find('\n')), "x: " + GetParam().reason);
    EXPECT_NE(output().find("\np.kgb: TurnOff."), std::string::npos) << output();
}

void symlinkTo(const TempDir& d, const std::string& target, const std::string& name) {
    ASSERT_EQ(::symlink(target.c_str(), d.at(name).c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Reasons,
    ::testing::Values(
        ReasonCase{"Missing", [](const TempDir&) {}, "does not exist"},
        ReasonCase{"Directory", [](const TempDir& d) { d.makeDirectory("x"); }, "is a directory"},
        ReasonCase{"Fifo",
                   [](const TempDir& d) { ASSERT_EQ(::mkfifo(d.at("x").c_str(), 0600), 0); },
                   "is not a regular file"},
        ReasonCase{"Device", [](const TempDir& d) { symlinkTo(d, "/dev/null", "x"); },
                   "is not a regular file"},
        ReasonCase{"SymbolicLinkLoop",
                   [](const TempDir& d) {
                       symlinkTo(d, "y", "x");
                       symlinkTo(d, "x", "y");
                   },
                   "cannot be read: too many levels of symbolic links"},
        ReasonCase{"NotADirectoryOnTheWay",
                   [](const TempDir& d) {
                       d.write("f", "");
                       symlinkTo(d, "f/inner", "x");
                   },
                   "cannot be read: not a directory"},
        ReasonCase{"ShortWorld", [](const TempDir& d) { d.write("x", std::string(1673, '\0')); },
                   "is not a world file: it has 1673 bytes, a world file has 1674"},
        ReasonCase{"EmptyWorld", [](const TempDir& d) { d.write("x", ""); },
                   "is not a world file: it has 0 bytes, a world file has 1674"}),
    [](const auto& p) { return std::string(p.param.name); });

// Names are the operating system's bytes: nothing is dropped, converted or matched by case,
// in reading and in --save-final alike.
TEST_F(Grader, NamesAreOpenedExactlyAsGiven) {
    dir.write("pekka€.kgb", program({"MOVE; TURNOFF"}));
    dir.write("pekka.kgb", program({"TURNLEFT; TURNOFF"}));
    dir.write("ville 日本.kgb", program({"MOVE; MOVE; TURNOFF"}));
    dir.write("ville .kgb", program({"TURNLEFT; TURNOFF"}));
    dir.write("fin.KAR", "an unrelated file");
    EXPECT_EQ(check({"--save-final", "fin€.KAR", "empty.kar", "pekka€.kgb"}), 0) << err.str();
    EXPECT_TRUE(output().starts_with("pekka€.kgb: TurnOff.")) << output();
    EXPECT_NE(output().find("| x 4, y 22"), std::string::npos) << output();
    EXPECT_EQ(dir.read("fin.KAR"), "an unrelated file");
    EXPECT_EQ(dir.read("fin€.KAR").size(), sizeof(world::World));
    EXPECT_EQ(check({"empty.kar", "ville 日本.kgb"}), 0) << err.str();
    EXPECT_NE(output().find("ville 日本.kgb: TurnOff. Ohjelma päättyi menestyksellisesti(?) :-) | "
                            "käskyjä 3 | x 6"),
              std::string::npos)
        << output();
    // The file dialog finds a name whatever its case; the command line does not guess.
    EXPECT_EQ(check({"empty.kar", "PEKKA.KGB"}), 2);
    EXPECT_NE(err.str().find("PEKKA.KGB does not exist"), std::string::npos) << err.str();
}

// A file name can hold any byte but "/" and NUL; none of them reaches the terminal as it is.
TEST_F(Grader, ControlBytesInNamesArePrintedEscaped) {
    const std::string evil = "evil\x1b]0;PWNED\a\x1b[2J.kgb";
    const std::string shown = "evil\\x1b]0;PWNED\\x07\\x1b[2J.kgb";
    dir.write(evil, program({"TURNOFF"}));
    for (const char* format : {"text", "csv", "json", "tap"}) {
        EXPECT_EQ(check({"--format", format, "empty.kar", evil, "gone\x9b.kgb"}), 2);
        EXPECT_EQ(out.str().find('\x1b'), std::string::npos) << out.str();
        const std::string expected =
            std::string(format) == "json" ? check::jsonString(shown) : shown;
        EXPECT_NE(output().find(expected), std::string::npos) << format << output();
        EXPECT_EQ(err.str(),
                  "karel-check: program file " + dir.path() + "/gone\\x9b.kgb does not exist\n");
    }
    EXPECT_EQ(check({"--save-final", "\x1b[2J/f.kar", "empty.kar", evil}), 2);
    EXPECT_EQ(err.str(), "karel-check: the final world could not be written to " + dir.path() +
                             "/\\x1b[2J/f.kar: no such file or directory\n");
}

TEST_F(Grader, FailedWritesAreExitStatusTwoWithAMessage) {
    dir.write("p.kgb", program({"TURNOFF"}));
    out.setstate(std::ios::badbit);  // as after a write to a full disk
    EXPECT_EQ(check::runCheck({dir.at("empty.kar"), dir.at("p.kgb")}, out, err), 2);
    EXPECT_EQ(err.str(), "karel-check: the results could not be written\n");
    EXPECT_EQ(check({"--save-final", "no/such/dir/f.kar", "empty.kar", "p.kgb"}), 2);
    EXPECT_EQ(err.str(), "karel-check: the final world could not be written to " +
                             dir.at("no/such/dir/f.kar") + ": no such file or directory\n");
}

// A console that notes every call made of it: karel-check must make none.
class UntouchedConsole : public platform::Backend {
  public:
    bool used = false;
    bool monochrome() override { return use(false); }
    bool keyWaiting() override { return use(false); }
    platform::KeyPress readKeyPress() override { return use(platform::KeyPress{}); }
    void toneOn(int) override { use(0); }
    void toneOff() override { use(0); }
    void pause(int) override { use(0); }
    int randomBelow(int) override { return use(0); }
    void disableBreak() override { use(0); }

  private:
    template <typename T>
    T use(T result) {
        used = true;
        return result;
    }
};

// Nobody sees karel-check's screen, so it has none: with a console installed whose video
// memory is marked, every kind of outcome, file error and output leaves the memory and the
// cursor as they were and asks the console for nothing.
TEST_F(Grader, NeedsNoConsoleAndDrawsNothing) {
    UntouchedConsole console;
    platform::installBackend(&console);
    platform::CellMemory& memory = platform::videoMemory();
    memory.fill(platform::Cell{'#', 0x5A});
    const platform::CellMemory marked = memory;
    platform::setCursor(7, 9);
    dir.write("ok.kgb", program({"MOVE;", "TURNOFF"}));
    dir.write("wall.kgb", program({"TURNLEFT;", "TURNLEFT;", "MOVE;", "TURNOFF"}));
    dir.write("bad.kgb", "BEGINNING-OF-PROGRAM\r\n  MOVE\r\n");
    dir.write("cut.kgb", program({"TURNOFF", std::string(90, ' ')}));
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-j1", "--show", "--expect", "goal.kar", "empty.kar", "ok.kgb",
                                   "wall.kgb", "bad.kgb", "cut.kgb", "missing.kgb"},
          {"-j1", "--save-final", "final.kar", "empty.kar", "ok.kgb"},
          {"-j1", "--save-final", "no/such/dir/f.kar", "empty.kar", "ok.kgb"},
          {"-j1", "short.kar", "ok.kgb"}}) {
        check(arguments);
        EXPECT_FALSE(output().empty() && err.str().empty());
    }
    EXPECT_EQ(dir.read("final.kar").size(), sizeof(world::World));
    EXPECT_TRUE(memory == marked);
    EXPECT_EQ(platform::cursorX(), 7);
    EXPECT_EQ(platform::cursorY(), 9);
    EXPECT_FALSE(console.used);
    platform::installBackend(nullptr);
}

// A one-line file of 4 GB is cut at its 255th character like any long line, and taken as a
// world it is read no further than a world: both at once, without reading the rest.
TEST_F(Grader, HugeFilesAreReadNoFurtherThanNeeded) {
    dir.write("huge.kgb", "");
    ASSERT_EQ(::truncate(dir.at("huge.kgb").c_str(), off_t{4} << 30), 0);
    dir.write("p.kgb", program({"TURNOFF"}));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(check({"empty.kar", "huge.kgb"}), 1);
    EXPECT_EQ(
        output(),
        "huge.kgb:1:1: Ohjelma alkaa aina sanalla BEGINNING-OF-PROGRAM | katkaistu 80 merkkiin: "
        "rivi 1\n");
    // A world in its first 1674 bytes (a file of zeros has Karel outside the grid).
    dir.write("huge.kar", worldBytes(emptyWorld()));
    ASSERT_EQ(::truncate(dir.at("huge.kar").c_str(), off_t{4} << 30), 0);
    EXPECT_EQ(check({"huge.kar", "p.kgb"}), 0);
    EXPECT_NE(err.str().find("has 4294967296 bytes, a world file has 1674"), std::string::npos);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// A directory stands for its program files, whatever the case of their extension, in the
// order of their names; files of other kinds, hidden files and directories are left out.
TEST_F(Grader, ADirectoryGradesEveryProgramInIt) {
    dir.makeDirectory("class/sub.kgb");
    for (const char* name :
         {"b.KGB", "a.kgb", "C.Kgb", "A.kgb", ".hidden.kgb", "notes.txt", "kgb", "x.kgb.save"})
        dir.write(std::string("class/") + name, program({"TURNOFF"}));
    EXPECT_EQ(check({"empty.kar", "class/", "p0.kgb"}), 2);
    std::vector<std::string> graded;
    std::istringstream lines(output());
    for (std::string line; std::getline(lines, line);)
        graded.push_back(line.substr(0, line.find(':')));
    EXPECT_EQ(graded, (std::vector<std::string>{"class/A.kgb", "class/a.kgb", "class/b.KGB",
                                                "class/C.Kgb", "p0.kgb"}));
    EXPECT_NE(err.str().find("p0.kgb does not exist"), std::string::npos) << err.str();

    dir.makeDirectory("none");
    EXPECT_EQ(check({"empty.kar", "none"}), 2);
    EXPECT_EQ(err.str(),
              "karel-check: directory " + dir.at("none") + " holds no program files (*.KGB)\n");
    EXPECT_EQ(check({"--save-final", "f.kar", "empty.kar", "class"}), 2);
    EXPECT_EQ(err.str(), "karel-check: --save-final takes exactly one program\n");
}

TEST_F(Grader, TimeoutIsAnOutcomeOfItsOwn) {
    dir.write(
        "endless.kgb",
        program({"WHILE FRONT-IS-CLEAR DO BEGIN TURNLEFT; TURNLEFT; TURNLEFT; TURNLEFT END"}));
    dir.write("quick.kgb", program({"TURNOFF"}));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(check({"--timeout", "0.2", "--max-steps", "1000000000000", "--format", "csv",
                     "empty.kar", "endless.kgb", "quick.kgb"}),
              1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    std::istringstream lines(output());
    std::string header, endless, quick;
    std::getline(lines, header);
    std::getline(lines, endless);
    std::getline(lines, quick);
    EXPECT_TRUE(endless.starts_with("endless.kgb,time_limit,aikaraja ylittyi,,,")) << endless;
    EXPECT_TRUE(quick.starts_with("quick.kgb,turned_off,")) << quick;
    EXPECT_EQ(
        check({"--timeout", "0.05", "--max-steps", "1000000000000", "empty.kar", "endless.kgb"}),
        1);
    EXPECT_TRUE(output().starts_with("endless.kgb: aikaraja ylittyi | käskyjä ")) << output();
}

// The time limit counts from before the file is read: a program file still being read when it
// runs out is unreadable, with the reason, and the next program is graded.
TEST_F(Grader, TimeoutCoversReadingTheProgram) {
    std::string slow = "BEGINNING-OF-PROGRAM\r\n";
    for (int n = 0; n < 990; ++n) slow += std::string(300, ' ') + "\r\n";
    dir.write("slow.kgb", slow + "END-OF-PROGRAM\r\n");
    EXPECT_EQ(
        check({"--timeout", "0.000001", "--format", "csv", "empty.kar", "slow.kgb", "missing.kgb"}),
        2);
    EXPECT_NE(output().find("slow.kgb,unreadable,could not be read within the time limit"),
              std::string::npos)
        << output();
    EXPECT_NE(output().find("missing.kgb,unreadable,does not exist"), std::string::npos);
    EXPECT_NE(err.str().find("program file " + dir.at("slow.kgb") +
                             " could not be read within the time limit (--timeout)\n"),
              std::string::npos)
        << err.str();
}

// A file that never ends a line (a device's image, /proc/self/pagemap) is read only so far,
// and the grader says where it stopped, and goes on.
TEST_F(Grader, LineThatNeverEndsIsReadOnlySoFarAndNamed) {
    dir.write("endless.kgb", "BEGINNING-OF-PROGRAM\r\n" +
                                 std::string(3 * platform::MaxSkippedBytes, 'x') +
                                 "\r\nTURNOFF\r\n");
    // A class's directory with a link to a file of the kernel that never ends.
    dir.makeDirectory("class");
    std::filesystem::create_symlink("/proc/self/pagemap", dir.at("class/pagemap.kgb"));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(check({"empty.kar", "endless.kgb", "class"}), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_NE(err.str().find("endless.kgb: line 2 does not end within 1048576 bytes; the rest "
                             "was not read\n"),
              std::string::npos)
        << err.str();
    EXPECT_NE(output().find("class/pagemap.kgb:"), std::string::npos) << output();
}

// A program saved by Windows' Notepad starts with a UTF-8 byte-order mark: graded as if it
// were not there. A right program on one line longer than 80 characters fails, and the line
// says which line was cut.
TEST_F(Grader, ByteOrderMarkIsSkippedAndACutLineIsNamed) {
    dir.write("notepad.kgb", "\xEF\xBB\xBF" + program({"TURNOFF"}));
    dir.write("helmi.kgb",
              "BEGINNING-OF-PROGRAM BEGINNING-OF-EXECUTION IF FRONT-IS-CLEAR THEN MOVE; TURNOFF "
              "END-OF-EXECUTION END-OF-PROGRAM\r\n");
    EXPECT_EQ(check({"empty.kar", "notepad.kgb"}), 0);
    EXPECT_TRUE(output().starts_with("notepad.kgb: TurnOff.")) << output();
    EXPECT_EQ(check({"empty.kar", "helmi.kgb"}), 1);
    EXPECT_TRUE(output().ends_with(" | katkaistu 80 merkkiin: rivi 1\n")) << output();
}

// Memory runs out while one program is graded: that program has no result, says why, and the
// next one is graded as ever.
TEST_F(Grader, ProgramThatRunsOutOfMemoryFailsAloneWithTheReason) {
    dir.write("p.kgb", program({"TURNOFF"}));
    dir.write("wrong.kgb", program({"TURNOF"}));
    int status;
    {
        // The run's frames, room for 100,000 nested calls, are the one request this large.
        testing_support::FailingAllocations scarce(100 * 1024);
        status = check({"--format", "csv", "empty.kar", "p.kgb", "wrong.kgb"});
    }
    EXPECT_EQ(status, 2);
    EXPECT_NE(output().find("p.kgb,grader_failure,grading ended without a result: out of memory"),
              std::string::npos)
        << output();
    EXPECT_NE(output().find("wrong.kgb,compile_error,"), std::string::npos) << output();
    EXPECT_EQ(err.str(), "karel-check: program file " + dir.at("p.kgb") +
                             " grading ended without a result: out of memory\n");
}

// A read that takes 5 s (a hung network mount) under --timeout 1 ends that program's row as
// unreadable with the reason, in process and in workers, and the next program is graded.
TEST_F(Grader, TimeoutBoundsAReadThatWaits) {
    dir.write("slow.kgb", program({"TURNOFF"}));
    dir.write("quick.kgb", program({"MOVE;", "TURNOFF"}));
    testing_support::setSlowReads("/slow.kgb", std::chrono::milliseconds(5000));
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        const auto start = std::chrono::steady_clock::now();
        const int status = check({"-j", jobs, "--timeout", "0.5", "--format", "csv", "empty.kar",
                                  "slow.kgb", "quick.kgb"});
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(2));
        EXPECT_EQ(status, 2);
        EXPECT_NE(output().find("slow.kgb,unreadable,could not be read within the time limit "
                                "(--timeout)"),
                  std::string::npos)
            << output();
        EXPECT_NE(output().find("quick.kgb,turned_off,"), std::string::npos) << output();
        EXPECT_EQ(err.str(), "karel-check: program file " + dir.at("slow.kgb") +
                                 " could not be read within the time limit (--timeout)\n");
    }
    testing_support::setSlowReads("", std::chrono::milliseconds(0));
}

// A world file whose Karel stands off the grid is damaged: refused before any program runs.
TEST_F(Grader, WorldWithKarelOutsideTheGridIsRefusedAsDamaged) {
    world::World w = emptyWorld();
    w.karelX = -16371;
    dir.write("vika.kar", worldBytes(w));
    dir.write("p.kgb", program({"PUTBEEPER", "TURNOFF"}));
    for (const char* role : {"world", "goal"}) {
        const bool asGoal = std::string(role) == "goal";
        EXPECT_EQ(asGoal ? check({"--expect", "vika.kar", "empty.kar", "p.kgb"})
                         : check({"vika.kar", "p.kgb"}),
                  2);
        EXPECT_EQ(output(), "");
        EXPECT_EQ(err.str(), "karel-check: " + std::string(asGoal ? "goal world" : "world") +
                                 " file " + dir.at("vika.kar") +
                                 " is damaged: Karel stands outside the grid\n");
    }
}

// A save of the final world that was killed in place left the old world's only whole copy;
// the next --save-final names it and leaves it, and so does grading on that world.
TEST_F(Grader, LeftoverBackupsAreNamedAndKept) {
    dir.write("p.kgb", program({"MOVE;", "TURNOFF"}));
    dir.write("out.kar", worldBytes(emptyWorld()));
    ASSERT_EQ(::link(dir.at("out.kar").c_str(), dir.at("linked.kar").c_str()), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        testing_support::setSaveFaults([](platform::SaveStep step) {
            if (step == platform::SaveStep::InPlaceWritten) ::raise(SIGKILL);
            return 0;
        });
        world::World moved = emptyWorld();
        moved.karelX = 3;
        platform::writeWholeFile(dir.at("out.kar"), worldBytes(moved), platform::Names::Os);
        ::_exit(0);
    }
    int killed = 0;
    ::waitpid(child, &killed, 0);
    ASSERT_TRUE(WIFSIGNALED(killed));
    std::vector<std::string> backups;
    for (const std::string& name : dir.names())
        if (name.ends_with(".backup")) backups.push_back(name);
    ASSERT_EQ(backups.size(), 1u);
    const std::string line =
        "karel-check: Keskeytyneen tallennuksen varmuuskopio: " + dir.at(backups[0]) + "\n";
    EXPECT_EQ(check({"empty.kar", "p.kgb", "--save-final", "out.kar"}), 0);
    EXPECT_EQ(err.str(), line);
    EXPECT_EQ(dir.read("linked.kar"), dir.read("out.kar"));
    EXPECT_EQ(check({"out.kar", "p.kgb"}), 0);
    EXPECT_NE(err.str().find(line), std::string::npos) << err.str();
    // A class directory with the backup in it lists it too.
    EXPECT_EQ(check({"empty.kar", dir.path()}), 0);
    EXPECT_NE(err.str().find(line), std::string::npos) << err.str();
    EXPECT_TRUE(dir.read(backups[0]) == worldBytes(emptyWorld()));
    std::vector<std::string> after;
    for (const std::string& name : dir.names())
        if (name.ends_with(".backup")) after.push_back(name);
    EXPECT_EQ(after, backups) << "a backup of a save went astray";
}

// When memory stays gone after the first failure, the handlers themselves get none: every
// program still has its one row, in process and in workers, and the status is 2.
TEST_F(Grader, MemoryGoneForManyRequestsInARowStillGivesEveryRow) {
    dir.write("p.kgb", program({"TURNOFF"}));
    dir.write("wrong.kgb", program({"TURNOF"}));
    dir.write("later.kgb", program({"MOVE; TURNOFF"}));
    for (std::size_t inARow : {3u, 10u, 1000u}) {
        for (const char* jobs : {"1", "2"}) {
            int status;
            {
                testing_support::FailingAllocations scarce(100 * 1024, inARow);
                status = check({"-j", jobs, "--format", "csv", "empty.kar", "p.kgb", "wrong.kgb",
                                "later.kgb"});
            }
            SCOPED_TRACE(std::to_string(inARow) + " in a row, -j " + jobs);
            EXPECT_EQ(status, 2);
            const std::string rows = output();
            EXPECT_NE(rows.find("p.kgb,grader_failure,grading ended without a result: "),
                      std::string::npos)
                << rows;
            for (const char* name : {"wrong.kgb,", "later.kgb,"})
                EXPECT_NE(rows.find(name), std::string::npos) << rows;
            EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 4) << rows;  // the header too
            EXPECT_EQ(err.str().find("karel-check: out of memory"), std::string::npos) << err.str();
        }
    }
}

// Many programs at once give the very bytes of one at a time, standard error included, in
// every format.
TEST_F(Grader, ParallelResultsEqualSerialOnesByteForByte) {
    std::vector<std::string> arguments = {"--expect", "goal.kar", "empty.kar"};
    const std::vector<std::vector<std::string>> programs = {
        {"MOVE; MOVE; TURNOFF"},
        {"IF FRONT-IS-CLEAR MOVE"},
        {"WHILE FRONT-IS-CLEAR DO BEGIN TURNLEFT; TURNLEFT; TURNLEFT; TURNLEFT END"},
        {"PICKBEEPER"},
        {"ITERATE 5 TIMES MOVE; TURNLEFT"},
        {"TURNOFF" + std::string(90, ' ') + "cut"},  // a cut reported on standard error
    };
    for (int i = 0; i < 20; ++i) {
        std::string name = "p" + std::to_string(100 + i) + ".kgb";
        if (i != 13)
            dir.write(name, program(programs[static_cast<std::size_t>(i) % programs.size()]));
        arguments.push_back(name);
    }
    arguments.insert(arguments.begin(), {"--max-steps", "200000"});
    for (const char* format : {"text", "csv", "json", "tap"}) {
        std::vector<std::string> withFormat = arguments;
        withFormat.insert(withFormat.begin(), {"--format", format});
        withFormat.insert(withFormat.begin(), {"-j", "1"});
        int serial = check(withFormat);
        std::string serialOut = out.str(), serialErr = err.str();
        withFormat[1] = "6";
        EXPECT_EQ(check(withFormat), serial);
        EXPECT_EQ(out.str(), serialOut) << format;
        EXPECT_EQ(err.str(), serialErr) << format;
        EXPECT_EQ(serial, 2);
        EXPECT_NE(serialErr.find("p105.kgb: line 2 was cut to 80 characters"), std::string::npos)
            << serialErr;
    }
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

TEST_F(Grader, HelpPrintsUsageAndVersionTheVersion) {
    EXPECT_EQ(check({"--help"}), 0);
    EXPECT_TRUE(out.str().starts_with("Usage: karel-check"));
    EXPECT_NE(out.str().find("--version"), std::string::npos);
    EXPECT_EQ(check({"--version"}), 0);
    EXPECT_EQ(out.str(), "karel-check 1.0\n");
    EXPECT_EQ(err.str(), "");
}

struct ExtremeCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> statements;
    std::string start;  // how the line begins after "p.kgb: " (a regular expression)
};

class Extremes : public Grader, public ::testing::WithParamInterface<ExtremeCase> {};

const char* const Endless =
    "WHILE FRONT-IS-CLEAR DO BEGIN TURNLEFT; TURNLEFT; TURNLEFT; TURNLEFT END";

// Every value the options take does what it says, the largest and the smallest included: no
// limit overflows into one that never comes.
TEST_P(Extremes, EveryAcceptedValueWorks) {
    const ExtremeCase& c = GetParam();
    // A limit that never comes hangs the run: the alarm ends this test's process instead.
    ::alarm(30);
    checkProgram(c.statements, c.options);
    ::alarm(0);
    EXPECT_TRUE(std::regex_search(output(), std::regex("^p\\.kgb: " + c.start)))
        << output() << err.str();
}

const std::string Largest = "9223372036854775807";

INSTANTIATE_TEST_SUITE_P(
    Options, Extremes,
    ::testing::Values(
        ExtremeCase{"FewestSteps",
                    {"--max-steps", "1"},
                    {"TURNLEFT; TURNLEFT"},
                    "askelraja ylittyi | käskyjä 1 |"},
        ExtremeCase{"MostSteps", {"--max-steps", Largest}, {"TURNLEFT; TURNOFF"}, "TurnOff\\."},
        ExtremeCase{"MostStepsWithATimeout",
                    {"--max-steps", Largest, "--timeout", "0.2"},
                    {Endless},
                    "aikaraja ylittyi"},
        ExtremeCase{"MostStepsWithATimeoutJoined",
                    {"--max-steps=" + Largest, "--timeout=0.2"},
                    {Endless},
                    "aikaraja ylittyi"},
        ExtremeCase{"LongestTimeout", {"--timeout", "86400"}, {"TURNLEFT; TURNOFF"}, "TurnOff\\."},
        ExtremeCase{"LongestTimeoutWithMostSteps",
                    {"--timeout", "86400", "--max-steps", "1000000"},
                    {Endless},
                    "askelraja ylittyi"},
        // The time counts from before the file is read, which may take longer than this.
        ExtremeCase{"ShortestTimeout",
                    {"--timeout", "0.000001"},
                    {Endless},
                    "(aikaraja ylittyi|could not be read within the time limit)"},
        ExtremeCase{"OneJob", {"-j", "1"}, {"TURNOFF"}, "TurnOff\\."},
        ExtremeCase{"MostJobs", {"-j", Largest}, {"TURNOFF"}, "TurnOff\\."}),
    [](const auto& p) { return std::string(p.param.name); });

int forks = 0;

// Without -j, workers start only when the programs take long enough for them to pay off: a
// class of small programs is graded in this process, one of long runs in workers, and both
// give the bytes of one job.
TEST_F(Grader, WorkersStartOnlyWhenTheyPayOff) {
    if (platform::availableProcessors() < 2) GTEST_SKIP() << "one processor: never any worker";
    static bool counting = [] {
        return ::pthread_atfork([] { ++forks; }, nullptr, nullptr) == 0;
    }();
    ASSERT_TRUE(counting);
    for (const auto& [body, forked] :
         {std::pair{"TURNLEFT; TURNOFF", false},
          std::pair{"ITERATE 1000 TIMES ITERATE 1000 TIMES TURNLEFT; TURNOFF", true}}) {
        std::vector<std::string> arguments = {"empty.kar"};
        for (int i = 0; i < 30; ++i) {
            const std::string name = "p" + std::to_string(i) + ".kgb";
            dir.write(name, program({body}));
            arguments.push_back(name);
        }
        forks = 0;
        EXPECT_EQ(check(arguments), 0);
        const std::string chosen = out.str();
        EXPECT_EQ(forks > 0, forked) << body << ": " << forks << " workers";
        arguments.insert(arguments.begin(), {"-j", "1"});
        check(arguments);
        EXPECT_EQ(chosen, out.str()) << body;
    }
}

TEST_F(Grader, MostJobsGiveTheBytesOfOne) {
    std::vector<std::string> arguments = {"empty.kar"};
    for (int i = 0; i < 5; ++i) {
        const std::string name = "p" + std::to_string(i) + ".kgb";
        dir.write(name, program({i % 2 ? "PICKBEEPER" : "MOVE; TURNOFF"}));
        arguments.push_back(name);
    }
    arguments.insert(arguments.begin(), {"-j", "1"});
    const int one = check(arguments);
    const std::string oneOut = out.str();
    arguments[1] = Largest;
    EXPECT_EQ(check(arguments), one);
    EXPECT_EQ(out.str(), oneOut);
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
    EXPECT_EQ(worldBytes(s.workspace().worlds.working), dir.read("final.kar"));
}

// A teacher's line numbers and the student's screen agree: an error at the end of the text
// (after the empty line that loading adds) is where the editor puts the cursor.
TEST_F(Grader, ErrorAtTheEndOfTheTextIsWhereTheEditorPutsTheCursor) {
    dir.write("p.kgb", "BEGINNING-OF-PROGRAM\r\n  MOVE\r\n");
    EXPECT_EQ(check({"empty.kar", "p.kgb"}), 1);
    const std::string printed = output();
    ASSERT_TRUE(printed.starts_with("p.kgb:3:1: ")) << printed;

    testing_support::Session s;
    ASSERT_TRUE(s.workspace().programFile.readProgramFile(dir.at("p.kgb")));
    s.run({ui::keys::F3});
    const std::string message = printed.substr(11, printed.find('\n') - 11);
    EXPECT_NE(s.rowText(13).find(message), std::string::npos) << s.screenText();
    s.run({ui::keys::Enter});
    ASSERT_EQ(s.rowText(25, 1, 9), "F1=alku F");
    const text::TextView& view = s.workspace().textPane.view;
    EXPECT_EQ(view.topLine + view.cursorRow - 1, 3);
    EXPECT_EQ(view.cursorColumn, 1);
}

}  // namespace
