// Programs that would run for ever or nest without end, step limits for runs nobody watches,
// the deepest programs the compiler accepts, and a damaged instruction array.
#include <gtest/gtest.h>

#include "compiler/compile_errors.h"
#include "compiler/instruction_code.h"
#include "platform/cp437.h"
#include "run_fixture.h"
#include "runtime/interpreter.h"
#include "runtime/run_control.h"
#include "world/world_display.h"

namespace {

using namespace run_testing;
using run_testing::RunOptions;
using runtime::RunEnd;
using runtime::RunResult;

const char* const TooDeep = "SHUTOFF!  Karelin muisti loppui: liian syvä rekursio :-)";

using Runaway = FastRun;

// Each level turns once and calls itself: the call that would open activation
// MaxActivations + 1 (the main program's counted) ends the run.
TEST_F(Runaway, EndlessRecursionStopsAtTheActivationLimit) {
    RunResult result =
        runFast(program({"DEFINE-NEW-INSTRUCTION SPIN AS BEGIN TURNLEFT; SPIN END;"}, {"SPIN"}));
    EXPECT_EQ(result.end, RunEnd::Failed);
    EXPECT_EQ(platform::cp437ToUtf8(result.message), TooDeep);
    constexpr int turns = runtime::MaxActivations - 1;
    EXPECT_EQ(result.instructions, 1 + 2 * turns);
    EXPECT_EQ(worlds.working.direction, (world::DirEast + 3 * turns) % 4);
    EXPECT_EQ(headless().bells, 1);
}

// Recursion through a loop body: every iteration is an activation of its own.
TEST_F(Runaway, RecursionThroughLoopsStopsToo) {
    RunResult result = runFast(
        program({"DEFINE-NEW-INSTRUCTION DIVE AS WHILE FRONT-IS-CLEAR DO ITERATE 2 TIMES DIVE;"},
                {"DIVE"}));
    EXPECT_EQ(platform::cp437ToUtf8(result.message), TooDeep);
}

struct EndlessCase {
    const char* name;
    const char* loop;
    bool highlight;
};

std::ostream& operator<<(std::ostream& out, const EndlessCase& c) { return out << c.name; }

// Loops that never end at speed 9, with nothing else that would make the run look at the keys:
// an empty body paces nothing, and with the highlight off nothing draws or waits.
const EndlessCase EndlessCases[] = {
    {"EmptyWhileBody", "WHILE FRONT-IS-CLEAR DO BEGIN END", true},
    {"EmptyWhileBodyHighlightOff", "WHILE FRONT-IS-CLEAR DO BEGIN END", false},
    {"PacedBodyHighlightOff", "WHILE NOT-NEXT-TO-A-BEEPER DO TURNLEFT", false},
};

class Endless : public FastRun, public ::testing::WithParamInterface<EndlessCase> {};

TEST_P(Endless, StopsOnEscAndK) {
    const EndlessCase& c = GetParam();
    highlight = c.highlight;
    // The first pacing may poll a few dozen times; the loop then looks now and then.
    headless().pushKey(ui::keys::Esc, 100);
    headless().pushKey(ui::keys::plain('K'));
    RunResult result = runFast(program({}, {std::string(c.loop) + "; MOVE"}));
    EXPECT_EQ(result.end, RunEnd::Interrupted);
    EXPECT_GT(result.instructions + result.iterations, 1000);
    EXPECT_EQ(headless().pendingKeys(), 1u) << "only the scripted Enter is left";
    EXPECT_EQ(worlds.working.karelX, 2);
    EXPECT_EQ(headless().bells, 1) << "the question's beep, and no message";
}

INSTANTIATE_TEST_SUITE_P(Loops, Endless, ::testing::ValuesIn(EndlessCases),
                         [](const auto& p) { return std::string(p.param.name); });

struct LimitCase {
    const char* name;
    const char* main;
    std::int64_t limit;
    RunEnd end;
    int karelX;
    std::int64_t instructions;
    std::int64_t iterations;
};

std::ostream& operator<<(std::ostream& out, const LimitCase& c) { return out << c.name; }

// ITERATE 3 TIMES MOVE takes seven steps: the ITERATE, and three times an iteration and a MOVE.
const LimitCase LimitCases[] = {
    {"EmptyLoopEndsAtTheLimit", "WHILE FRONT-IS-CLEAR DO BEGIN END", 1000, RunEnd::StepLimit, 2, 1,
     999},
    {"ExactlyTheLimitFinishes", "ITERATE 3 TIMES MOVE", 7, RunEnd::Finished, 8, 4, 3},
    {"OneStepShortStopsBeforeTheLastMove", "ITERATE 3 TIMES MOVE", 6, RunEnd::StepLimit, 6, 3, 3},
    {"TurnOffWithinTheLimit", "MOVE; TURNOFF; MOVE", 10, RunEnd::TurnedOff, 4, 2, 0},
    {"NoLimit", "ITERATE 30000 TIMES BEGIN END", 0, RunEnd::Finished, 2, 1, 30000},
};

class Unattended : public FastRun, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(Unattended, CountsPacedInstructionsAndIterationsAgainstTheLimit) {
    const LimitCase& c = GetParam();
    RunResult result =
        runFast(program({}, {c.main}), {}, RunOptions{.unattended = true, .stepLimit = c.limit});
    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(worlds.working.karelX, c.karelX);
    EXPECT_EQ(result.instructions, c.instructions);
    EXPECT_EQ(result.iterations, c.iterations);
    EXPECT_EQ(headless().bells, 0) << "nothing is shown";
}

INSTANTIATE_TEST_SUITE_P(Limits, Unattended, ::testing::ValuesIn(LimitCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FastRun, UnattendedRunRecordsItsEndMessageWithoutShowingIt) {
    RunResult result = runFast(program({}, {"MOVE; PICKBEEPER"}), {},
                               RunOptions{.unattended = true, .stepLimit = 0});
    EXPECT_EQ(result.end, RunEnd::Failed);
    EXPECT_EQ(platform::cp437ToUtf8(result.message), "SHUTOFF!  Karel ei ole beeperin päällä :-)");
    EXPECT_EQ(worlds.working.karelX, 4);
}

// BEGINNING-OF-PROGRAM, `levels` openers five to a line, MOVE, END-OF-PROGRAM: four records a
// level, and the deepest nest that the array holds.
TEST_F(FastRun, DeepestNestTheCompilerAllowsRunsToItsEnd) {
    for (const char* opener : {"ITERATE 1 TIMES ", "WHILE FRONT-IS-CLEAR DO "}) {
        const int levels = (compiler::InstructionCapacity - 2) / 4;
        const int perLine = 80 / static_cast<int>(std::string(opener).size());
        std::vector<std::string> lines = {"BEGINNING-OF-PROGRAM"};
        for (int done = 0; done < levels; done += perLine) {
            std::string line;
            for (int i = done; i < levels && i < done + perLine; ++i) line += opener;
            lines.push_back(line);
        }
        lines.push_back("MOVE END-OF-PROGRAM");
        RunResult result = runFast(lines);
        EXPECT_EQ(compiled.instructionCount(), 4 * levels + 2) << opener;
        EXPECT_EQ(result.end, RunEnd::Finished) << opener;
        EXPECT_GT(worlds.working.karelX, 2) << opener;
    }
}

struct DamageCase {
    const char* name;
    int record;  // the record to change
    compiler::Instruction damaged;
    const char* message;
    int karelX;
};

std::ostream& operator<<(std::ostream& out, const DamageCase& c) { return out << c.name; }

// IF FACING-WEST THEN MOVE; MOVE; MOVE compiles to OpIf [test] [T -> 4] OpMove OpMove OpMove
// OpReturn; Karel faces east.
const DamageCase DamageCases[] = {
    {"UnknownInstruction",
     5,
     {30, 1, 1, 1},
     "On tapahtunut AJOVIRHE, joka vaatii ylempien tahojen (assari) puuttumista asiaan",
     4},
    {"UnknownTest",
     1,
     {40, 1, 1, 1},
     "On tapahtunut virhe, joka vaatii ylempien tahojen (assari) puuttumista asiaan",
     2},
    {"TargetOutsideTheProgram",
     2,
     {compiler::OpOperand, 1, 9000, 1},
     "On tapahtunut AJOVIRHE, joka vaatii ylempien tahojen (assari) puuttumista asiaan",
     2},
    {"CallOfAnUndefinedInstruction",
     5,
     {compiler::OpCall, 1, 1, 1},
     "On tapahtunut AJOVIRHE, joka vaatii ylempien tahojen (assari) puuttumista asiaan",
     4},
};

class DamagedArray : public FastRun, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedArray, EndsWithTheGuardMessage) {
    const DamageCase& c = GetParam();
    ASSERT_TRUE(compile(program({}, {"IF FACING-WEST THEN MOVE; MOVE; MOVE"})));
    ASSERT_EQ(compiled.instructionCount(), 7);
    compiled.instructions[static_cast<std::size_t>(c.record)] = c.damaged;
    makeInitialWorld(worlds, {});
    world::resetWorld(worlds, worldPane);
    headless().pushKey(ui::keys::Enter, 1 << 30);
    RunResult result = runCompiled();
    EXPECT_EQ(result.end, RunEnd::Failed);
    EXPECT_EQ(platform::cp437ToUtf8(result.message), c.message);
    EXPECT_EQ(worlds.working.karelX, c.karelX);
}

INSTANTIATE_TEST_SUITE_P(Records, DamagedArray, ::testing::ValuesIn(DamageCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
