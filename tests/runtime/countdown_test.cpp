// The countdown to the run's trap covers every record, jumps and returns too, while the steps
// counted stay the paced instructions and the iterations; and a run stopped before it began.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/instruction_code.h"
#include "compiler/parser.h"
#include "platform/cp437.h"
#include "runtime/interpreter.h"
#include "world/world.h"

namespace {

using runtime::RunEnd;
using runtime::RunResult;
using runtime::RunSettings;

compiler::Program compiled(const std::vector<std::string>& main,
                           const std::vector<std::string>& definitions = {}) {
    std::vector<platform::Text> lines = {platform::utf8ToCp437("BEGINNING-OF-PROGRAM")};
    for (const std::string& d : definitions) lines.push_back(platform::utf8ToCp437(d));
    if (!definitions.empty()) lines.push_back(platform::utf8ToCp437("BEGINNING-OF-EXECUTION"));
    for (const std::string& m : main) lines.push_back(platform::utf8ToCp437(m));
    if (!definitions.empty()) lines.push_back(platform::utf8ToCp437("END-OF-EXECUTION"));
    lines.push_back(platform::utf8ToCp437("END-OF-PROGRAM"));
    compiler::CompileResult result = compiler::compile(lines);
    EXPECT_TRUE(result.compiled);
    return std::move(result.program);
}

world::World emptyWorld() {
    world::World w{};
    world::clearWorld(w);
    return w;
}

// Counts the key looks and asks for a stop at the given one.
class KeyLooks final : public runtime::RunObserver {
  public:
    void beforeStep(RunSettings&, compiler::Instruction) override { ++steps; }
    void lookAtKeys(RunSettings& settings, compiler::Instruction, bool) override {
        if (++looks == stopAt) settings.stopRequested = true;
    }
    void runEnded(const RunResult&, compiler::Instruction) override { ++ends; }
    int stopAt = 0;
    int steps = 0;
    int looks = 0;
    int ends = 0;
};

// MOVE; MOVE compiles to OpMove OpMove OpReturn; the second MOVE becomes a jump to itself
// (its operand in the record after it), a loop of records without a step.
compiler::Program jumpToItself() {
    compiler::Program p = compiled({"MOVE; MOVE; MOVE"});
    EXPECT_EQ(p.instructionCount(), 4);
    p.instructions[1] = {compiler::OpJump, 7, 1, 4};
    p.instructions[2] = {compiler::OpOperand, 7, 1, 4};
    return p;
}

TEST(Countdown, JumpToItselfEndsAtTheStepLimit) {
    const compiler::Program p = jumpToItself();
    for (std::int64_t limit : {1, 2, 1000, 100'000}) {
        world::World w = emptyWorld();
        KeyLooks observer;
        runtime::Run run(p, w, observer);
        run.settings = runtime::unattendedSettings(limit);
        const RunResult result = run.fromMain();
        EXPECT_EQ(result.end, RunEnd::StepLimit) << limit;
        EXPECT_EQ(result.instructions, 1) << "only the first MOVE is a step; limit " << limit;
        EXPECT_EQ(result.iterations, 0);
        EXPECT_EQ(w.karelX, 4);
        EXPECT_EQ(observer.ends, 1);
    }
}

TEST(Countdown, JumpToItselfEndsAtTheDeadline) {
    const compiler::Program p = jumpToItself();
    world::World w = emptyWorld();
    KeyLooks observer;
    runtime::Run run(p, w, observer);
    run.settings = runtime::unattendedSettings();
    const auto start = std::chrono::steady_clock::now();
    run.settings.deadline = start + std::chrono::milliseconds(20);
    const RunResult result = run.fromMain();
    EXPECT_EQ(result.end, RunEnd::TimeLimit);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Nothing paces the loop, so only the countdown of its jumps brings the key look that takes
// the stop.
TEST(Countdown, JumpToItselfReachesTheKeyLook) {
    const compiler::Program p = jumpToItself();
    world::World w = emptyWorld();
    KeyLooks observer;
    observer.stopAt = 5;
    runtime::Run run(p, w, observer);
    run.settings = runtime::unattendedSettings();
    const RunResult result = run.fromMain();
    EXPECT_EQ(result.end, RunEnd::Interrupted);
    EXPECT_EQ(observer.looks, 5);
    EXPECT_EQ(result.instructions, 1);
}

// The limit counts steps only: returns and jumps spend the countdown but a run within its
// limit ends as it would without one.
TEST(Countdown, ReturnsAndJumpsAreNoStepsOfTheLimit) {
    struct Case {
        const char* name;
        std::vector<std::string> definitions;
        std::vector<std::string> main;
        std::int64_t steps;  // instructions and iterations of the whole run
    };
    const Case cases[] = {
        {"calls", {"DEFINE-NEW-INSTRUCTION T AS BEGIN END;"}, {"ITERATE 300 TIMES T"}, 1 + 300 * 2},
        {"else parts",
         {"DEFINE-NEW-INSTRUCTION ROUND AS ITERATE 4 TIMES TURNLEFT;"},
         {"ITERATE 300 TIMES IF FACING-EAST THEN ROUND ELSE MOVE"},
         1 + 300 * (1 + 1 + 1 + 1 + 4 * 2)},
        {"loops ending", {}, {"ITERATE 300 TIMES ITERATE 1 TIMES BEGIN END"}, 1 + 300 * 3},
    };
    for (const Case& c : cases) {
        const compiler::Program p = compiled(c.main, c.definitions);
        for (std::int64_t limit : {c.steps, c.steps - 1}) {
            world::World w = emptyWorld();
            KeyLooks observer;
            runtime::Run run(p, w, observer);
            run.settings = runtime::unattendedSettings(limit);
            const RunResult result = run.fromMain();
            EXPECT_EQ(result.end, limit == c.steps ? RunEnd::Finished : RunEnd::StepLimit)
                << c.name << " limit " << limit;
            EXPECT_EQ(result.instructions + result.iterations, limit) << c.name;
        }
    }
}

// While pacing, every record traps; a record that is no step must go on as if it had not:
// the observer sees each paced instruction once and no look at the keys between them, and a
// loop of records without a step still reaches its key look and the step limit.
TEST(Countdown, PacingShowsEachStepOnceAndLooksAtTheKeysOnlyWhenTheCountdownRunsOut) {
    struct Case {
        const char* name;
        std::vector<std::string> definitions;
        std::vector<std::string> main;
    };
    const Case cases[] = {
        {"calls", {"DEFINE-NEW-INSTRUCTION T AS BEGIN TURNLEFT END;"}, {"ITERATE 600 TIMES T"}},
        {"else parts", {}, {"ITERATE 600 TIMES IF FACING-NORTH THEN TURNLEFT ELSE TURNLEFT"}},
        {"while",
         {},
         {"ITERATE 100 TIMES BEGIN WHILE FRONT-IS-CLEAR DO MOVE; TURNLEFT; "
          "TURNLEFT END"}},
    };
    for (const Case& c : cases) {
        const compiler::Program p = compiled(c.main, c.definitions);
        world::World unpaced = emptyWorld();
        KeyLooks quiet;
        runtime::Run reference(p, unpaced, quiet);
        reference.settings = runtime::unattendedSettings();
        const RunResult expected = reference.fromMain();

        world::World w = emptyWorld();
        KeyLooks observer;
        runtime::Run run(p, w, observer);
        run.settings = runtime::unattendedSettings();
        run.settings.highlight = true;
        const RunResult result = run.fromMain();
        EXPECT_EQ(result.end, RunEnd::Finished) << c.name;
        EXPECT_EQ(result.instructions, expected.instructions) << c.name;
        EXPECT_EQ(result.iterations, expected.iterations) << c.name;
        EXPECT_EQ(observer.steps, result.instructions) << c.name;
        EXPECT_EQ(observer.looks, 0) << c.name << ": a step comes at least every few records";
        EXPECT_EQ(0, std::memcmp(&w, &unpaced, sizeof w)) << c.name;
    }

    const compiler::Program loop = jumpToItself();
    for (const std::int64_t limit : {0, 1000}) {
        world::World w = emptyWorld();
        KeyLooks observer;
        observer.stopAt = limit == 0 ? 3 : 0;
        runtime::Run run(loop, w, observer);
        run.settings = runtime::unattendedSettings(limit);
        run.settings.highlight = true;
        const RunResult result = run.fromMain();
        EXPECT_EQ(result.end, limit == 0 ? RunEnd::Interrupted : RunEnd::StepLimit) << limit;
        EXPECT_EQ(observer.steps, 1) << limit;
        if (limit == 0) {
            EXPECT_EQ(observer.looks, 3);
        }
        EXPECT_EQ(result.instructions, 1) << limit;
    }
}

// A stop requested before the run began lets the first record go, uncounted, and through a
// call the first record of its body; nothing else.
TEST(Countdown, RunStoppedBeforeItBeganCarriesOutItsFirstInstruction) {
    struct Case {
        const char* name;
        std::vector<std::string> definitions;
        std::vector<std::string> main;
        RunEnd end;
        int karelX;
        int direction;
    };
    const Case cases[] = {
        {"primitive", {}, {"MOVE; MOVE"}, RunEnd::Interrupted, 4, world::DirEast},
        {"call",
         {"DEFINE-NEW-INSTRUCTION M AS BEGIN MOVE; MOVE END;"},
         {"M; TURNLEFT"},
         RunEnd::Interrupted,
         4,
         world::DirEast},
        {"call of a call",
         {"DEFINE-NEW-INSTRUCTION L AS BEGIN TURNLEFT; MOVE END;",
          "DEFINE-NEW-INSTRUCTION M AS BEGIN L; MOVE END;"},
         {"M"},
         RunEnd::Interrupted,
         2,
         world::DirNorth},
        {"loop", {}, {"ITERATE 3 TIMES MOVE"}, RunEnd::Interrupted, 2, world::DirEast},
        {"turn off", {}, {"TURNOFF"}, RunEnd::Interrupted, 2, world::DirEast},
        {"nothing", {}, {""}, RunEnd::Finished, 2, world::DirEast},
    };
    for (const Case& c : cases) {
        const compiler::Program p = compiled(c.main, c.definitions);
        world::World w = emptyWorld();
        KeyLooks observer;
        runtime::Run run(p, w, observer);
        run.settings.stepDelay = 0;
        run.settings.stopRequested = true;
        const RunResult result = run.fromMain();
        EXPECT_EQ(result.end, c.end) << c.name;
        EXPECT_EQ(result.instructions, 0) << c.name;
        EXPECT_EQ(result.iterations, 0) << c.name;
        EXPECT_EQ(w.karelX, c.karelX) << c.name;
        EXPECT_EQ(w.direction, c.direction) << c.name;
        EXPECT_EQ(observer.steps + observer.looks, 0) << c.name << ": nothing is shown";
        EXPECT_EQ(observer.ends, 1) << c.name;
    }
}

}  // namespace
