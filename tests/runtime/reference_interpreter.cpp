/*
 * Carries out compiled records on a world by plain recursion and returns how the run ended, with
 * the message, the record behind it and the step counts. execute walks the records until a return
 * record; a call or a loop iteration goes through enter, which starts execute again one activation
 * deeper. Whatever ends the run early sets the shared flag over, and enter then reports false, so
 * each waiting execute returns at once. The counts, the depth and the flag are not reset, so an
 * object serves one run.
 */
#include "reference_interpreter.h"

#include <string_view>

#include "platform/cp437.h"
#include "world/robot.h"

namespace run_testing {

namespace {

using compiler::Instruction;
using runtime::RunEnd;

// RunError is for broken records (an index outside the program, an unknown code, a bad instruction
// number), TestError for a condition whose code is no test.
constexpr std::string_view RunError =
    "On tapahtunut AJOVIRHE, joka vaatii ylempien tahojen (assari) puuttumista asiaan";
constexpr std::string_view TestError =
    "On tapahtunut virhe, joka vaatii ylempien tahojen (assari) puuttumista asiaan";

class Reference {
  public:
    Reference(const compiler::Program& compiled, world::World& changed, std::int64_t stepLimit)
        : program(compiled), w(changed), limit(stepLimit) {}

    ReferenceResult run() {
        execute(program.mainEntry);
        return result;
    }

  private:
    // A record an instruction refers to; outside the array, an unknown code pointing nowhere.
    Instruction record(int index) const {
        if (index < 0 || index >= program.instructionCount()) return {0xFF, 0, -1, 0};
        return program.instructions[static_cast<std::size_t>(index)];
    }

    void end(RunEnd how, std::string_view utf8Message, int at) {
        over = true;
        result.end = how;
        result.message = platform::utf8ToCp437(utf8Message);
        result.endedBy =
            at < 0 ? Instruction{} : program.instructions[static_cast<std::size_t>(at)];
    }

    // Whether one more step fits the limit; when it does not, the run ends before it.
    bool stepFits() {
        // Both counts share the limit: ITERATE 2 TIMES TURNLEFT with limit 3 fits the ITERATE, one
        // iteration and one TURNLEFT, then ends before the second iteration. The message and
        // endedBy stay empty, as end is not called.
        if (limit > 0 && result.instructions + result.iterations >= limit) {
            over = true;
            result.end = RunEnd::StepLimit;
            return false;
        }
        return true;
    }

    // 1 or 0 when the test record at index holds or not; -1 for a code that is no test.
    int test(int index) const {
        switch (record(index).opcode) {
// Each KAREL_TEST entry of language.def becomes a case here. Comparing with holdsWhen lets one
// world test serve a condition and its opposite.
#define KAREL_TEST(Name, word, code, worldTest, holdsWhen, reserved) \
    case compiler::Op##Name:                                         \
        return world::worldTest(w) == (holdsWhen) ? 1 : 0;
#include "compiler/language.def"
            default:
                return -1;
        }
    }

    // A call's body or one iteration of a loop body, as an activation of its own.
    bool enter(int at, int index) {
        // The main program is activation 1, so it takes up one of the MaxActivations. The failure
        // names the call or loop record, and an iteration refused here has already been counted by
        // iterate.
        if (depth == runtime::MaxActivations) {
            end(RunEnd::Failed, "SHUTOFF!  Karelin muisti loppui: liian syvä rekursio :-)", at);
            return false;
        }
        ++depth;
        execute(index);
        --depth;
        return !over;
    }

    // An iteration of the loop at `at` whose body begins at body: a step of its own.
    bool iterate(int at, int body) {
        if (!stepFits()) return false;
        ++result.iterations;
        return enter(at, body);
    }

    void execute(int index) {
        for (int i = index;;) {
            // Running off the end and a bad jump target or entry are all caught here. The blame
            // goes to the record fetched last, which after a call or loop is the return record of
            // the inner body; a bad main entry has none, so last is still -1.
            if (i < 0 || i >= program.instructionCount())
                return end(RunEnd::Failed, RunError, last);
            last = i;
            const std::uint8_t opcode = program.instructions[static_cast<std::size_t>(i)].opcode;
            if (opcode == compiler::OpReturn) {
                if (depth == 1) result.end = RunEnd::Finished;
                return;
            }
            // Returns and jumps are handled before stepFits, so they are not steps and cannot meet
            // the limit. What follows is counted before it acts, so a MOVE into a wall counts too.
            if (opcode == compiler::OpJump) {
                i = record(i + 1).line;
                continue;
            }
            if (!stepFits()) return;
            ++result.instructions;
            switch (opcode) {
                case compiler::OpMove:
                    if (!world::moveKarel(w))
                        return end(RunEnd::Failed, "SHUTOFF!  Karel ei pääse seinän läpi :-)", i);
                    ++i;
                    break;
                case compiler::OpTurnLeft:
                    world::turnLeft(w);
                    ++i;
                    break;
                case compiler::OpPickBeeper:
                    // The reason is asked of the world only after the failure; a full bag takes
                    // precedence over a missing beeper.
                    if (!world::pickBeeper(w))
                        return end(RunEnd::Failed,
                                   world::beeperBagFull(w)
                                       ? "SHUTOFF!  Karelin pussiin ei mahdu enempää beepereitä :-)"
                                       : "SHUTOFF!  Karel ei ole beeperin päällä :-)",
                                   i);
                    ++i;
                    break;
                case compiler::OpPutBeeper:
                    if (!world::putBeeper(w))
                        return end(RunEnd::Failed,
                                   world::anyBeepersInBeeperbag(w)
                                       ? "SHUTOFF!  Risteykseen ei mahdu yli 244 beeperiä :-)"
                                       : "SHUTOFF!  Karelilla ei ole beepereitä käsissään :-)",
                                   i);
                    ++i;
                    break;
                case compiler::OpTurnOff:
                    return end(RunEnd::TurnedOff,
                               "TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)", i);
                case compiler::OpCall: {
                    // The operand holds the instruction's number in its opcode field, counted from
                    // 1 and used as the index unshifted. The call and its operand are two records,
                    // hence the step of 2 afterwards.
                    const int number = record(i + 1).opcode;
                    if (number < 1 || number > program.userInstructionCount())
                        return end(RunEnd::Failed, RunError, i);
                    if (!enter(i, program.userInstructions[static_cast<std::size_t>(number)].entry))
                        return;
                    i += 2;
                    break;
                }
                case compiler::OpIf: {
                    const int holds = test(i + 1);
                    if (holds < 0) return end(RunEnd::Failed, TestError, i);
                    i = holds ? i + 3 : record(i + 2).line;
                    break;
                }
                case compiler::OpIterate: {
                    // The count is read once, and 0 skips the body. ITERATE 2 TIMES TURNLEFT gives
                    // 3 instructions and 2 iterations. The body starts after the loop's three
                    // records, the last of which holds where to go on.
                    for (int left = record(i + 1).line; left > 0; --left)
                        if (!iterate(i, i + 3)) return;
                    i = record(i + 2).line;
                    break;
                }
                case compiler::OpWhile: {
                    for (;;) {
                        // The condition is tested afresh before each iteration and is no step
                        // itself, so a WHILE that fails at once costs one instruction and no
                        // iteration.
                        const int holds = test(i + 1);
                        if (holds < 0) return end(RunEnd::Failed, TestError, i);
                        if (!holds) break;
                        if (!iterate(i, i + 3)) return;
                    }
                    i = record(i + 2).line;
                    break;
                }
                default:
                    return end(RunEnd::Failed, RunError, i);
            }
        }
    }

    const compiler::Program& program;
    world::World& w;
    const std::int64_t limit;
    ReferenceResult result;
    bool over = false;
    int depth = 1;  // the main program's activation
    int last = -1;  // the record fetched last
};

}  // namespace

ReferenceResult referenceRun(const compiler::Program& program, world::World& w,
                             std::int64_t stepLimit) {
    return Reference(program, w, stepLimit).run();
}

}  // namespace run_testing
