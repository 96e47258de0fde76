// Runs through the real program from the main menu's F3: the keys of a run, what the screen
// shows while it goes and when it ends, and where the user is afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "run_fixture.h"
#include "runtime/run_control.h"
#include "support/failing_allocation.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "ui/screen.h"
#include "world/world.h"

namespace {

using namespace run_testing;
namespace keys = ui::keys;

const std::string HighlightKeyLine =
    "0=askellus,  1-9=suoritusnopeus,  +=älä näytä suoritusta,  ESC=keskeytys";
const std::string PlainKeyLine =
    "0=askellus,  1-9=suoritusnopeus,  +=näytä suoritus,  ESC=keskeytys";

class RunSession : public testing_support::Session {
  public:
    // Puts the program and the world in place and presses F3 in the main menu.
    void start(const std::vector<std::string>& lines, const WorldSetup& setup = {}) {
        loadProgram(workspace().program, lines);
        makeInitialWorld(workspace().worlds, setup);
        run({keys::F3});
    }
    int karelX() const { return workspace().worlds.working.karelX; }
    std::string keyLine() const {
        std::string line = rowText(25, 1, 76);
        return line.substr(0, line.find_last_not_of(' ') + 1);
    }
    bool inMainMenu() const { return rowText(1, 1, 11) == "PÄÄVALIKKO:"; }
};

// One MOVE a line, so that the highlighted line tells which instruction is next.
std::vector<std::string> moves(int count) {
    std::vector<std::string> lines = {"BEGINNING-OF-PROGRAM"};
    for (int i = 0; i < count; ++i) lines.push_back("  MOVE;");
    lines.push_back("END-OF-PROGRAM");
    return lines;
}

TEST(RunKeys, RunStartsInSingleStepModeWithTheFirstInstructionHighlighted) {
    RunSession s;
    s.start(moves(3));
    EXPECT_EQ(s.rowText(1, 1, 4), "AJO:");
    EXPECT_EQ(s.keyLine(), HighlightKeyLine);
    EXPECT_EQ(highlighted(s), "line 2: MOVE");
    EXPECT_EQ(s.karelX(), 2) << "nothing happens before a key";
    EXPECT_TRUE(s.workspace().run.settings().stepMode());
}

struct StepKey {
    ui::KeyEvent key;
    int karelX;          // after the key
    const char* line;    // the highlight after the key
    bool highlightKeys;  // which key line is shown
};

TEST(RunKeys, SingleStepKeysCarryOutOneInstructionOrNone) {
    RunSession s;
    s.start(moves(6));
    const StepKey steps[] = {
        {keys::Enter, 4, "line 3: MOVE", true},
        {keys::plain('a'), 6, "line 4: MOVE", true},
        {keys::Right, 8, "line 5: MOVE", true},
        {keys::plain('+'), 8, "line 5: MOVE", false},  // off: the old highlight stays
        {keys::Enter, 10, "line 5: MOVE", false},      // and is not moved on
        {keys::plain('+'), 10, "line 6: MOVE", true},  // on: at once on the next instruction
    };
    for (const StepKey& step : steps) {
        s.run({step.key});
        EXPECT_EQ(s.karelX(), step.karelX) << "key " << int(step.key.code);
        EXPECT_EQ(highlighted(s), step.line) << "key " << int(step.key.code);
        EXPECT_EQ(s.keyLine(), step.highlightKeys ? HighlightKeyLine : PlainKeyLine);
    }
    s.run({keys::Esc});
    EXPECT_EQ(s.rowText(12, 24, 56), "Haluatko keskeyttää ohjelman ajon");
    EXPECT_EQ(s.rowText(14, 38, 43), "(K/E)?");
    s.run({keys::plain('E')});
    EXPECT_EQ(s.karelX(), 10) << "Esc answered no carries out nothing";
    EXPECT_NE(s.rowText(12, 24, 56), "Haluatko keskeyttää ohjelman ajon") << "the box is gone";
    EXPECT_EQ(highlighted(s), "line 6: MOVE");
    s.run({keys::Enter});
    EXPECT_EQ(s.karelX(), 12);
}

TEST(RunKeys, KeysTypedAheadInSingleStepEachCarryOutOneInstruction) {
    RunSession s;
    s.start({"BEGINNING-OF-PROGRAM", "  ITERATE 400 TIMES TURNLEFT", "END-OF-PROGRAM"});
    // The ITERATE and 299 turns, however the loop looks at the keys between iterations.
    for (int i = 0; i < 300; ++i) s.press(keys::Enter);
    s.run();
    EXPECT_EQ(s.workspace().worlds.working.direction, world::DirSouth);
    EXPECT_FALSE(s.inMainMenu());
}

struct TypeAheadCase {
    const char* name;
    std::vector<ui::KeyEvent> keys;  // typed all at once after F3
    int karelX;
    bool stepMode;
    bool highlight;
};

std::ostream& operator<<(std::ostream& out, const TypeAheadCase& c) { return out << c.name; }

// An empty loop takes no key of its own: each key typed ahead goes to the paced instruction it
// was meant for, however often the loop looks at the keyboard meanwhile.
const TypeAheadCase TypeAheadCases[] = {
    {"SpacesStepTheIterateThenTwoMoves", {keys::Space, keys::Space, keys::Space}, 6, true, true},
    {"PlusSwitchesTheHighlightAtTheFirstMove",
     {keys::Space, keys::plain('+'), keys::Space},
     4,
     true,
     false},
    {"DigitSetsTheSpeedAtTheFirstMove", {keys::Space, keys::plain('9')}, 8, false, true},
};

class TypeAheadAfterAnEmptyLoop : public ::testing::TestWithParam<TypeAheadCase> {};

TEST_P(TypeAheadAfterAnEmptyLoop, IsLeftForThePacedInstructions) {
    const TypeAheadCase& c = GetParam();
    RunSession s;
    s.start({"BEGINNING-OF-PROGRAM", "  ITERATE 1000 TIMES BEGIN END;", "  MOVE;", "  MOVE;",
             "  MOVE", "END-OF-PROGRAM"});
    for (ui::KeyEvent key : c.keys) s.press(key);
    s.run();
    EXPECT_EQ(s.karelX(), c.karelX);
    EXPECT_EQ(s.workspace().run.settings().stepMode(), c.stepMode);
    EXPECT_EQ(s.workspace().run.settings().highlight, c.highlight);
    EXPECT_EQ(s.inMainMenu(), !c.stepMode) << s.screenText();
    if (c.stepMode && c.highlight) {  // on the MOVE after those done, lines 3-5
        EXPECT_EQ(highlighted(s), "line " + std::to_string(3 + (c.karelX - 2) / 2) + ": MOVE");
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, TypeAheadAfterAnEmptyLoop, ::testing::ValuesIn(TypeAheadCases),
                         [](const auto& p) { return std::string(p.param.name); });

// An endless empty loop still stops with Esc, also when the Esc waits behind other keys.
TEST(RunKeys, EscBehindOtherKeysStopsAnEndlessEmptyLoop) {
    RunSession s;
    s.start({"BEGINNING-OF-PROGRAM", "  WHILE FRONT-IS-CLEAR DO BEGIN END", "END-OF-PROGRAM"});
    s.run({keys::Space, keys::Space, keys::plain('+'), keys::Esc});
    EXPECT_EQ(s.rowText(12, 24, 56), "Haluatko keskeyttää ohjelman ajon") << s.screenText();
    s.run({keys::plain('K')});
    EXPECT_TRUE(s.inMainMenu()) << s.screenText();
}

TEST(RunKeys, NineRunsWithoutPausesAndZeroReturnsToSingleStep) {
    RunSession s;
    s.start(moves(6));
    // 9 lets the first MOVE go at full speed; 0, seen before the second, lets that one go
    // and stops at the third.
    s.run({keys::plain('9'), keys::plain('0')});
    EXPECT_EQ(s.karelX(), 6);
    EXPECT_TRUE(s.workspace().run.settings().stepMode());
    EXPECT_EQ(highlighted(s), "line 4: MOVE");
    std::uint64_t before = s.headless().now();
    s.run({keys::plain('9')});
    EXPECT_EQ(s.karelX(), 14);
    EXPECT_TRUE(s.inMainMenu());
    EXPECT_EQ(highlighted(s), "") << "the pane shows the text without a highlight";
    // Only the main menu's two flashes take time; the run itself paused nowhere.
    EXPECT_EQ(s.headless().now() - before, 400u);
}

TEST(RunKeys, DigitsSetTheStepDelay) {
    RunSession s;
    s.start(moves(3));
    std::uint64_t before = s.headless().now();
    s.run({keys::plain('5')});
    EXPECT_EQ(s.workspace().run.settings().stepDelay, 80);
    EXPECT_EQ(s.karelX(), 8);
    // Two MOVEs at 80 ms each, then the main menu's flashes.
    EXPECT_EQ(s.headless().now() - before, 2 * 80 + 400u);
}

struct EscCase {
    const char* name;
    std::vector<std::string> lines;
    world::Direction heading;
    int karelX;
};

std::ostream& operator<<(std::ostream& out, const EscCase& c) { return out << c.name; }

// Esc and K at the first instruction: it is still carried out, through calls at the start of
// bodies, then the run ends without a message.
const EscCase EscCases[] = {
    {"PrimitiveIsCarriedOut", moves(3), world::DirEast, 4},
    {"CallCarriesOutTheFirstInstructionOfItsBodies",
     {"BEGINNING-OF-PROGRAM", "  DEFINE-NEW-INSTRUCTION A AS BEGIN MOVE; MOVE END;",
      "  DEFINE-NEW-INSTRUCTION B AS BEGIN A; MOVE END;", "  BEGINNING-OF-EXECUTION", "    B; MOVE",
      "  END-OF-EXECUTION", "END-OF-PROGRAM"},
     world::DirEast,
     4},
    {"LoopStartsNoIteration",
     {"BEGINNING-OF-PROGRAM", "  ITERATE 3 TIMES MOVE; MOVE", "END-OF-PROGRAM"},
     world::DirEast,
     2},
    {"FailingActionShowsNoMessage", moves(2), world::DirWest, 2},
};

class EscYes : public ::testing::TestWithParam<EscCase> {};

TEST_P(EscYes, EndsTheRunAfterTheHighlightedInstruction) {
    const EscCase& c = GetParam();
    RunSession s;
    s.start(c.lines, WorldSetup().facing(c.heading));
    s.run({keys::Esc, keys::plain('K')});
    EXPECT_EQ(s.karelX(), c.karelX);
    EXPECT_TRUE(s.inMainMenu()) << s.screenText();
    EXPECT_EQ(s.headless().bells, 1) << "only the question's beep";
    EXPECT_EQ(s.charAt(c.karelX, 23), c.heading == world::DirEast ? 0x10 : 0x11)
        << "the world pane keeps Karel where the run left him";
}

INSTANTIATE_TEST_SUITE_P(Runs, EscYes, ::testing::ValuesIn(EscCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(RunKeys, HighlightFollowsCallsIfAndIterateButNotReturnsOrIterations) {
    RunSession s;
    s.start({"BEGINNING-OF-PROGRAM", "  DEFINE-NEW-INSTRUCTION STEP-TWICE AS BEGIN MOVE; MOVE END;",
             "  BEGINNING-OF-EXECUTION", "    STEP-TWICE;", "    IF FACING-EAST THEN TURNLEFT;",
             "    ITERATE 2 TIMES MOVE", "  END-OF-EXECUTION", "END-OF-PROGRAM"});
    const char* const expected[] = {
        "line 4: STEP-TWICE", "line 2: MOVE",    "line 2: MOVE", "line 5: IF",
        "line 5: TURNLEFT",   "line 6: ITERATE", "line 6: MOVE", "line 6: MOVE",
    };
    for (const char* line : expected) {
        EXPECT_EQ(highlighted(s), line);
        s.run({keys::Enter});
    }
    EXPECT_TRUE(s.inMainMenu());
    EXPECT_EQ(s.workspace().worlds.working.karelY, 18) << "two MOVEs north after the turn";
}

struct EndCase {
    const char* name;
    std::vector<std::string> lines;
    WorldSetup world;
    const char* message;    // "" for a silent end
    const char* highlight;  // the instruction that ended the run, while its message is up
};

std::ostream& operator<<(std::ostream& out, const EndCase& c) { return out << c.name; }

const EndCase EndCases[] = {
    {"Wall", moves(1), WorldSetup().facing(world::DirSouth),
     "SHUTOFF!  Karel ei pääse seinän läpi :-)", "line 2: MOVE"},
    {"NoBeeper",
     {"BEGINNING-OF-PROGRAM", "  PICKBEEPER", "END-OF-PROGRAM"},
     {},
     "SHUTOFF!  Karel ei ole beeperin päällä :-)",
     "line 2: PICKBEEPER"},
    {"EmptyBag",
     {"BEGINNING-OF-PROGRAM", "  PUTBEEPER", "END-OF-PROGRAM"},
     {},
     "SHUTOFF!  Karelilla ei ole beepereitä käsissään :-)",
     "line 2: PUTBEEPER"},
    {"FullPlace",
     {"BEGINNING-OF-PROGRAM", "  PUTBEEPER", "END-OF-PROGRAM"},
     WorldSetup().withBag(9).withBeepers({{2, 22, 244}}),
     "SHUTOFF!  Risteykseen ei mahdu yli 244 beeperiä :-)",
     "line 2: PUTBEEPER"},
    {"FullBag",
     {"BEGINNING-OF-PROGRAM", "  PICKBEEPER", "END-OF-PROGRAM"},
     WorldSetup().withBag(2147483647).withBeepers({{2, 22, 1}}),
     "SHUTOFF!  Karelin pussiin ei mahdu enempää beepereitä :-)",
     "line 2: PICKBEEPER"},
    {"TurnOffInLoopInNewInstruction",
     {"BEGINNING-OF-PROGRAM", "  DEFINE-NEW-INSTRUCTION STOP AS",
      "    WHILE FRONT-IS-CLEAR DO BEGIN MOVE; TURNOFF END;", "  BEGINNING-OF-EXECUTION",
      "    STOP; MOVE", "  END-OF-EXECUTION", "END-OF-PROGRAM"},
     {},
     "TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)",
     "line 3: TURNOFF"},
    {"EndlessRecursion",
     {"BEGINNING-OF-PROGRAM", "  DEFINE-NEW-INSTRUCTION DIVE AS BEGIN TURNLEFT; DIVE END;",
      "  BEGINNING-OF-EXECUTION", "    DIVE", "  END-OF-EXECUTION", "END-OF-PROGRAM"},
     {},
     "SHUTOFF!  Karelin muisti loppui: liian syvä rekursio :-)",
     "line 2: DIVE"},
    {"WallFarDownTheText",
     moves(25),
     {},
     "SHUTOFF!  Karel ei pääse seinän läpi :-)",
     "line 20: MOVE"},
    {"NoTurnOff", moves(2), {}, "", ""},
};

// The text pane's highlight outside the message band (rows 11-15, all in barAttr).
std::string highlightedBesideTheBand(testing_support::Session& screen) {
    std::string found;
    for (int y = 2; y <= 24; ++y) {
        if (y >= 11 && y <= 15) continue;
        std::string word;
        for (int x = 41; x <= 80; ++x)
            if (screen.attrAt(x, y) == screen.workspace().screen.colours.barAttr)
                word += screen.rowText(y, x, x);
        if (!word.empty())
            found += "line " +
                     std::to_string(screen.workspace().textPane.shownView().topLine + y - 2) +
                     ": " + word;
    }
    return found;
}

class RunEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(RunEnds, ShowTheirMessageUntilAKeyThenTheMainMenu) {
    const EndCase& c = GetParam();
    RunSession s;
    s.start(c.lines, c.world);
    s.run({keys::plain('9')});
    if (*c.message != '\0') {
        EXPECT_EQ(messageLine(s), c.message);
        EXPECT_EQ(s.headless().bells, 1);
        EXPECT_FALSE(s.inMainMenu());
        s.run({keys::plain('x')});
    }
    EXPECT_TRUE(s.inMainMenu()) << s.screenText();
    EXPECT_EQ(s.headless().bells, *c.message != '\0' ? 1 : 0);
    EXPECT_EQ(highlighted(s), "");
}

// Whether the run highlighted its instructions or not.
TEST_P(RunEnds, HighlightTheInstructionThatEndedTheRunWhileTheMessageIsUp) {
    const EndCase& c = GetParam();
    if (*c.message == '\0') GTEST_SKIP() << "no message";
    for (bool highlightOn : {true, false}) {
        RunSession s;
        s.start(c.lines, c.world);
        if (!highlightOn) s.press(keys::plain('+'));
        s.run({keys::plain('9')});
        ASSERT_EQ(messageLine(s), c.message);
        EXPECT_EQ(highlightedBesideTheBand(s), c.highlight) << "highlight " << highlightOn;
        s.run({keys::Enter});
        EXPECT_EQ(highlighted(s), "");
        EXPECT_EQ(s.workspace().textPane.shownView().topLine, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, RunEnds, ::testing::ValuesIn(EndCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(RunCommand, NextRunStartsAfreshAndF4RestoresTheWorld) {
    RunSession s;
    s.start(moves(20), WorldSetup().withBag(2));
    s.run({keys::plain('+'), keys::plain('9')});
    ASSERT_EQ(messageLine(s), "SHUTOFF!  Karel ei pääse seinän läpi :-)");
    s.run({keys::Enter});
    ASSERT_EQ(s.karelX(), 38);
    s.run({keys::F3});
    EXPECT_EQ(s.karelX(), 2) << "the second run starts from the initial world";
    EXPECT_TRUE(s.workspace().run.settings().stepMode());
    EXPECT_EQ(s.keyLine(), HighlightKeyLine);
    EXPECT_EQ(highlighted(s), "line 2: MOVE");
    s.run({keys::plain('9')});
    s.run({keys::Enter, keys::F4});
    EXPECT_EQ(stateOf(s.workspace().worlds.working), (WorldState{2, 22, world::DirEast, 2, {}}));
    EXPECT_EQ(s.charAt(38, 23), s.charAt(36, 23)) << "Karel's glyph is gone from the pane";
    EXPECT_EQ(s.charAt(2, 23), 0x10);
}

// The run highlights in a view of its own: after it the main menu shows line 1 without a
// highlight, while the editor opens where the user left it, with the user's mark, which F3 cuts.
TEST(RunCommand, LeavesTheUsersMarkAndViewForTheEditor) {
    RunSession s;
    loadProgram(s.workspace().program, moves(40));
    makeInitialWorld(s.workspace().worlds, {});
    std::vector<ui::KeyEvent> marking = {keys::F2, keys::F2, keys::PgDn};
    for (int i = 0; i < 7; ++i) marking.push_back(keys::Down);
    marking.insert(marking.end(), {keys::Right, keys::Right, keys::F1});
    for (int i = 0; i < 4; ++i) marking.push_back(keys::Right);
    marking.insert(marking.end(), {keys::F2, keys::CtrlP, keys::CtrlP});
    for (ui::KeyEvent key : marking) s.press(key);
    s.run();
    ASSERT_TRUE(s.inMainMenu());
    const text::SourceSpan mark{30, 3, 30, 7};
    ASSERT_EQ(s.workspace().program.mark, mark);
    const text::TextView view = s.workspace().textPane.view;

    s.run({keys::F3, keys::plain('9')});
    ASSERT_EQ(messageLine(s), "SHUTOFF!  Karel ei pääse seinän läpi :-)");
    EXPECT_EQ(highlightedBesideTheBand(s), "line 20: MOVE");
    s.run({keys::Enter});
    ASSERT_TRUE(s.inMainMenu());
    EXPECT_EQ(highlighted(s), "");
    EXPECT_EQ(s.workspace().textPane.shownView().topLine, 1);
    EXPECT_EQ(s.workspace().program.mark, mark);

    s.run({keys::F2, keys::F2});
    const text::TextView& back = s.workspace().textPane.view;
    EXPECT_EQ(
        (std::vector<int>{back.topLine, back.cursorRow, back.cursorColumn, back.firstColumn}),
        (std::vector<int>{view.topLine, view.cursorRow, view.cursorColumn, view.firstColumn}));
    EXPECT_EQ(highlighted(s), "line 30: MOVE");
    s.run({keys::F3});
    EXPECT_EQ(platform::cp437ToUtf8(s.workspace().program.getLine(30)), "  ;");
    EXPECT_EQ(platform::cp437ToUtf8(s.workspace().program.getLine(20)), "  MOVE;");
}

TEST(RunCommand, CompileErrorLeadsToTheEditorThenTheTextMenu) {
    RunSession s;
    s.start(moves(2));
    s.run({keys::plain('9')});
    ASSERT_EQ(s.karelX(), 6);
    loadProgram(s.workspace().program,
                {"BEGINNING-OF-PROGRAM", "  MOVE;", "  HOP", "END-OF-PROGRAM"});
    s.run({keys::F3});
    EXPECT_EQ(messageLine(s), "Kirjoitusvirhe");
    EXPECT_EQ(s.karelX(), 6) << "the world is left as it was";
    s.run({keys::Enter});
    EXPECT_EQ(s.rowText(25, 1, 9), "F1=alku F");
    // The editor opens on the word: marked, with the cursor on its line.
    EXPECT_EQ(s.workspace().program.mark, (text::SourceSpan{3, 3, 3, 6}));
    EXPECT_EQ(s.workspace().textPane.view.topLine + s.workspace().textPane.view.cursorRow - 1, 3);
    EXPECT_EQ(s.charAt(6, 23), 0x10);
    s.run({keys::CtrlP});
    EXPECT_EQ(s.rowText(1, 1, 7), "TEKSTI:");
    s.run({keys::CtrlP});
    EXPECT_TRUE(s.inMainMenu());
}

}  // namespace

namespace {

// The run's frames (room for 100,000 nested calls) cannot be had: the box says so before
// anything has moved, and the main menu takes over with the world as it was.
TEST(RunMemory, RunThatCannotGetItsMemorySaysSoAndChangesNothing) {
    RunSession s;
    loadProgram(s.workspace().program, moves(3));
    makeInitialWorld(s.workspace().worlds, {});
    s.workspace().worlds.working.karelX = 7;  // as a previous run left it
    {
        testing_support::FailingAllocations scarce(100 * 1024);
        s.run({keys::F3});
    }
    EXPECT_EQ(s.rowText(13).find("Muisti ei riitä ohjelman kääntämiseen ja ajoon."), 16u)
        << s.screenText();
    EXPECT_EQ(s.headless().bells, 1);
    s.run({keys::Enter});
    EXPECT_TRUE(s.inMainMenu()) << s.screenText();
    EXPECT_EQ(s.karelX(), 7);
    // With memory enough the same program runs.
    s.run({keys::F3, keys::plain('9')});
    EXPECT_TRUE(s.inMainMenu()) << s.screenText();
}

}  // namespace
