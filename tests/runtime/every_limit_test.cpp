// The run against the reference interpreter under every step limit from 1 to past the
// program's end: the final world (Karel's place, heading and bag, every beeper), the end, the
// message, the instruction that raised it and the counts must all agree, unattended as in
// karel-check and through the screen's observer. The countdown to the run's traps is set from
// the steps left, so each limit puts the traps elsewhere: a trap that counts one step wrong
// somewhere shows up at some limit.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "compiler/parser.h"
#include "platform/cp437.h"
#include "platform/large_stack_thread.h"
#include "reference_interpreter.h"
#include "run_fixture.h"
#include "runtime/interpreter.h"
#include "runtime/run_control.h"
#include "world/robot.h"
#include "world/world.h"
#include "world/world_display.h"

namespace {

using namespace run_testing;
using runtime::RunEnd;

// Records the instruction that ended the run, and nothing else.
class EndRecorder final : public runtime::RunObserver {
  public:
    void beforeStep(runtime::RunSettings&, compiler::Instruction) override {}
    void lookAtKeys(runtime::RunSettings&, compiler::Instruction, bool) override {}
    void runEnded(const runtime::RunResult&, compiler::Instruction at) override { endedBy = at; }
    compiler::Instruction endedBy{};
};

world::World worldFile(const char* name) {
    std::ifstream in(std::string(KAREL_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    world::World w{};
    EXPECT_EQ(bytes.size(), sizeof w) << name;
    std::memcpy(&w, bytes.data(), std::min(bytes.size(), sizeof w));
    return w;
}

// The empty world with a few beepers in the first street and some in the bag.
world::World beeperWorld() {
    world::World w{};
    world::clearWorld(w);
    for (int x = 4; x <= 36; x += 8)
        w.cells[world::cellIndex(x, 22)] = static_cast<std::uint8_t>(x / 4);
    w.cells[world::cellIndex(2, 20)] = 243;
    w.beeperBag = 3;
    return w;
}

// A world whose border ring is open in places and whose Karel stands between intersections:
// Karel may walk onto the ring and look past the grid, so the run keeps Karel as checked
// coordinates there.
world::World openWorld() {
    world::World w = beeperWorld();
    for (int x = 5; x <= 31; x += 13) w.cells[world::cellIndex(x, world::GridHeight)] = 0;
    for (int y = 3; y <= 21; y += 6) w.cells[world::cellIndex(1, y)] = 0;
    w.cells[world::cellIndex(world::GridWidth, 21)] = 7;
    w.karelX = 3;
    w.karelY = 21;
    return w;
}

// What a run left: its end, message and counts, the instruction that raised the message (left
// out through the screen, whose observer keeps it to itself) and the whole world.
struct Outcome {
    RunEnd end = RunEnd::Finished;
    std::string message;
    compiler::Instruction endedBy{};
    std::int64_t instructions = 0;
    std::int64_t iterations = 0;
    world::World world;

    bool operator==(const Outcome& o) const {
        return end == o.end && message == o.message && endedBy.line == o.endedBy.line &&
               endedBy.column == o.endedBy.column && instructions == o.instructions &&
               iterations == o.iterations && std::memcmp(&world, &o.world, sizeof world) == 0;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "end " << static_cast<int>(o.end) << " \"" << o.message << "\" at "
               << o.endedBy.line << ":" << int{o.endedBy.column} << ", " << o.instructions
               << " instructions, " << o.iterations << " iterations, " << stateOf(o.world);
}

Outcome reference(const compiler::Program& program, const world::World& start, std::int64_t limit) {
    Outcome out;
    out.world = start;
    ReferenceResult r;
    platform::runWithLargeStack([&] { r = referenceRun(program, out.world, limit); });
    out.end = r.end;
    out.message = platform::cp437ToUtf8(r.message);
    out.endedBy = r.endedBy;
    out.instructions = r.instructions;
    out.iterations = r.iterations;
    return out;
}

Outcome outcomeOf(const runtime::RunResult& r, compiler::Instruction endedBy,
                  const world::World& w) {
    Outcome out;
    out.end = r.end;
    out.message = platform::cp437ToUtf8(r.message);
    out.endedBy = endedBy;
    out.instructions = r.instructions;
    out.iterations = r.iterations;
    out.world = w;
    return out;
}

Outcome unattended(const compiler::Program& program, const world::World& start,
                   std::int64_t limit) {
    world::World w = start;
    EndRecorder recorder;
    runtime::Run run(program, w, recorder);
    run.settings = runtime::unattendedSettings(limit);
    const runtime::RunResult r = run.fromMain();
    return outcomeOf(r, recorder.endedBy, w);
}

// Total steps of a run without limit, capped.
std::int64_t stepsToTheEnd(const compiler::Program& program, const world::World& start,
                           std::int64_t cap) {
    world::World w = start;
    ReferenceResult r;
    platform::runWithLargeStack([&] { r = referenceRun(program, w, cap); });
    return r.instructions + r.iterations;
}

compiler::Program compiled(const std::vector<std::string>& lines) {
    std::vector<platform::Text> text;
    for (const std::string& line : lines) text.push_back(platform::utf8ToCp437(line));
    compiler::CompileResult result;
    platform::runWithLargeStack([&] { result = compiler::compile(text); });
    EXPECT_TRUE(result.compiled) <<
        [&] {
            std::string all;
            for (const auto& l : lines) all += l + "\n";
            return all;
        }()
                                 << (result.diagnostic
                                         ? platform::cp437ToUtf8(result.diagnostic->message) +
                                               " at " +
                                               std::to_string(result.diagnostic->word.line) + ":" +
                                               std::to_string(result.diagnostic->word.column)
                                         : "");
    return std::move(result.program);
}

// Splits a long line at its spaces, so that the text pane takes it.
std::vector<std::string> fitted(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        std::string rest = line;
        while (rest.size() > 78) {
            const std::size_t cut = rest.rfind(' ', 78);
            out.push_back(rest.substr(0, cut));
            rest = rest.substr(cut + 1);
        }
        out.push_back(rest);
    }
    return out;
}

struct Case {
    const char* name;
    std::vector<std::string> definitions;
    std::vector<std::string> main;
};

// Every kind of record, and every place where a trap may come: a paced instruction, the start
// of a loop's first iteration and of its later ones (WHILE and ITERATE), the jump after a THEN
// part, the return of a call and of a loop that ends, the end of the main program.
const Case Cases[] = {
    {"while after an iterate",
     {},
     {"ITERATE 30 TIMES BEGIN ITERATE 1 TIMES TURNLEFT; WHILE NOT-FACING-NORTH DO TURNLEFT END"}},
    {"walk and turn",
     {"DEFINE-NEW-INSTRUCTION TURNAROUND AS BEGIN TURNLEFT; TURNLEFT END;"},
     {"ITERATE 4 TIMES BEGIN WHILE FRONT-IS-CLEAR DO MOVE; TURNAROUND END"}},
    {"else parts and calls",
     {"DEFINE-NEW-INSTRUCTION STEP AS IF FRONT-IS-CLEAR THEN MOVE ELSE TURNLEFT;"},
     {"ITERATE 60 TIMES IF NEXT-TO-A-BEEPER THEN PICKBEEPER ELSE STEP; TURNOFF"}},
    {"recursion",
     {"DEFINE-NEW-INSTRUCTION WALK AS IF FRONT-IS-CLEAR THEN BEGIN MOVE; WALK; PUTBEEPER END;"},
     {"WALK; TURNLEFT; WALK"}},
    {"empty bodies",
     {"DEFINE-NEW-INSTRUCTION NOTHING AS BEGIN END;"},
     {"ITERATE 40 TIMES BEGIN END; ITERATE 20 TIMES NOTHING;",
      "WHILE FACING-NORTH DO BEGIN END; ITERATE 0 TIMES MOVE; MOVE"}},
    {"beepers to the end",
     {},
     {"WHILE ANY-BEEPERS-IN-BEEPERBAG DO BEGIN PUTBEEPER; MOVE END;",
      "WHILE NO-BEEPERS-IN-BEEPERBAG DO PICKBEEPER"}},
    {"nested loops turning",
     {},
     {"ITERATE 5 TIMES ITERATE 3 TIMES WHILE NOT-FACING-WEST DO BEGIN TURNLEFT;",
      "IF LEFT-IS-CLEAR THEN TURNLEFT; IF RIGHT-IS-BLOCKED THEN MOVE END"}},
};

// A random statement (or, where one may stand, a block): the primitives, the three compound
// statements and calls of the instructions defined so far, each test word, nested a few levels.
std::string randomStatement(std::mt19937& random, int depth, int defined, bool orBlock) {
    static const char* const tests[] = {"FRONT-IS-CLEAR",
                                        "FRONT-IS-BLOCKED",
                                        "LEFT-IS-CLEAR",
                                        "LEFT-IS-BLOCKED",
                                        "RIGHT-IS-CLEAR",
                                        "RIGHT-IS-BLOCKED",
                                        "NEXT-TO-A-BEEPER",
                                        "NOT-NEXT-TO-A-BEEPER",
                                        "FACING-NORTH",
                                        "NOT-FACING-NORTH",
                                        "FACING-SOUTH",
                                        "NOT-FACING-SOUTH",
                                        "FACING-EAST",
                                        "NOT-FACING-EAST",
                                        "FACING-WEST",
                                        "NOT-FACING-WEST",
                                        "ANY-BEEPERS-IN-BEEPERBAG",
                                        "NO-BEEPERS-IN-BEEPERBAG"};
    static const char* const primitives[] = {"MOVE",       "TURNLEFT",  "TURNLEFT",
                                             "PICKBEEPER", "PUTBEEPER", "MOVE"};
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto test = [&] { return std::string(tests[pick(18)]); };
    const int kind = depth >= 3 ? pick(7) : pick(orBlock ? 12 : 11);
    if (kind < 6) return primitives[kind];
    if (kind == 6) return defined > 0 ? "D" + std::to_string(pick(defined)) : "TURNLEFT";
    auto inner = [&] { return randomStatement(random, depth + 1, defined, true); };
    auto listed = [&] { return randomStatement(random, depth + 1, defined, false); };
    switch (kind) {
        case 7:
            return "IF " + test() + " THEN " + inner();
        case 8:
            return "IF " + test() + " THEN " + inner() + " ELSE " + inner();
        case 9:
            return "WHILE " + test() + " DO " + inner();
        case 10:
            return "ITERATE " + std::to_string(pick(4)) + " TIMES " + inner();
        default: {
            std::string block = "BEGIN " + listed();
            for (int n = pick(3); n > 0; --n) block += "; " + listed();
            return block + " END";
        }
    }
}

std::vector<std::string> randomProgram(std::mt19937& random) {
    std::vector<std::string> definitions;
    const int count = static_cast<int>(random() % 3);
    for (int d = 0; d < count; ++d)
        definitions.push_back("DEFINE-NEW-INSTRUCTION D" + std::to_string(d) + " AS " +
                              randomStatement(random, 1, d, true) + ";");
    std::vector<std::string> main;
    for (int s = 0; s < 3; ++s) main.push_back(randomStatement(random, 0, count, false) + ";");
    return program(definitions, main);
}

constexpr std::int64_t Cap = 700;

// Every limit from 1 to one past the end, unattended; the first difference is reported.
void compareUnattended(const std::string& name, const std::vector<std::string>& lines,
                       const world::World& start) {
    const compiler::Program program = compiled(lines);
    const std::int64_t steps = stepsToTheEnd(program, start, Cap);
    for (std::int64_t limit = 1; limit <= steps + 1; ++limit) {
        const Outcome expected = reference(program, start, limit);
        const Outcome got = unattended(program, start, limit);
        if (!(got == expected)) {
            ADD_FAILURE() << name << " with --max-steps " << limit << " of " << steps
                          << ":\n  reference " << expected << "\n  run       " << got;
            return;
        }
    }
}

TEST(EveryLimit, UnattendedRunEndsAsTheReferenceUnderEveryLimit) {
    // Both of the run's forms of Karel are among the worlds.
    ASSERT_TRUE(world::onGrid(worldFile("01SEINA.KAR")));
    ASSERT_FALSE(world::onGrid(openWorld()));
    const world::World worlds[] = {worldFile("01SEINA.KAR"), beeperWorld(), openWorld()};
    for (const Case& c : Cases)
        for (const world::World& start : worlds)
            compareUnattended(c.name, fitted(program(c.definitions, c.main)), start);
}

TEST(EveryLimit, RandomProgramsEndAsTheReferenceUnderEveryLimit) {
    std::mt19937 random(20270103);
    const world::World worlds[] = {worldFile("01SEINA.KAR"), beeperWorld(), worldFile("07LABY.KAR"),
                                   openWorld()};
    for (int n = 0; n < 80; ++n) {
        const std::vector<std::string> lines = fitted(randomProgram(random));
        std::string name = "random program " + std::to_string(n) + ":";
        for (const std::string& line : lines) name += "\n    " + line;
        compareUnattended(name, lines, worlds[n % 4]);
    }
}

// The same through the screen's observer at speed 9, with the highlight off (the observer
// looks at the keys now and then) and on (it sees every paced instruction).
class EveryLimitOnScreen : public FastRun {
  protected:
    void compare(const std::string& name, const std::vector<std::string>& lines,
                 const world::World& start, bool withHighlight) {
        ASSERT_TRUE(compile(lines)) << name;
        const std::int64_t steps = stepsToTheEnd(compiled, start, Cap);
        for (std::int64_t limit = 1; limit <= steps + 1; ++limit) {
            const Outcome expected = reference(compiled, start, limit);
            worlds.set(start);
            world::resetWorld(worlds, worldPane);
            headless().pushKey(ui::keys::Enter, 1 << 30);  // for an end message's box
            runtime::OnScreen watching(screen, sourcePane, worldPane);
            runtime::Run run(compiled, worlds.working, watching);
            run.settings = runtime::unattendedSettings(limit);
            run.settings.highlight = withHighlight;
            const runtime::RunResult r = run.fromMain();
            headless().clearKeys();
            Outcome got = outcomeOf(r, {}, worlds.working);
            Outcome want = expected;
            want.endedBy = {};
            if (!(got == want)) {
                ADD_FAILURE() << name << " with the highlight " << (withHighlight ? "on" : "off")
                              << " and --max-steps " << limit << ":\n  reference " << want
                              << "\n  run       " << got;
                return;
            }
        }
    }
};

TEST_F(EveryLimitOnScreen, RunOnTheScreenEndsAsTheReferenceUnderEveryLimit) {
    const world::World start = worldFile("01SEINA.KAR");
    for (const Case& c : Cases)
        for (bool withHighlight : {false, true})
            compare(c.name, fitted(program(c.definitions, c.main)), start, withHighlight);
}

}  // namespace
