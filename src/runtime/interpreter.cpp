#include "runtime/interpreter.h"

#include <array>
#include <string_view>

#include "compiler/compile_errors.h"
#include "compiler/instruction_code.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "runtime/run_control.h"
#include "text/editor_pane.h"
#include "ui/keyboard.h"
#include "world/robot.h"

namespace runtime {

using ui::operator""_cp;
using compiler::instructions;
using compiler::stopFlag;

namespace {

// Where nothing else makes a run wait or draw (a loop whose body reaches no pacing, or speed 9
// with the highlight off), it looks for a waiting key once in this many steps: microseconds
// apart, so a key is answered at once, while the look costs next to nothing.
constexpr int StepsPerKeyCheck = 256;
// A deadline is looked at once in this many steps: far below a millisecond apart, and the
// clock costs nothing per step.
constexpr int StepsPerClockCheck = 4096;

enum class Activation : std::uint8_t { Main, Call, Iterate, While };

// One activation. A call remembers where its caller goes on; a loop body remembers its loop
// (the index of the loop's first operand record) and, for ITERATE, the iterations left.
struct Frame {
    Activation kind;
    std::int16_t count;
    std::int16_t index;
};

std::array<Frame, MaxActivations> frames;

// The run in progress, for evaluateTest's report of a damaged test record.
bool unattendedRun = false;
RunResult* currentResult = nullptr;
// The instruction being carried out: a message that ends the run points at it.
compiler::Instruction carriedOut{};

// Only the first end counts; once stopFlag is set (also by Esc) nothing more is shown.
void endRun(RunEnd end, const ui::Text& message) {
    if (stopFlag) return;
    if (currentResult != nullptr) {
        currentResult->end = end;
        currentResult->message = message;
    }
    if (unattendedRun)
        stopFlag = true;
    else
        compiler::reportRunEnd(message, carriedOut.line, carriedOut.column, carriedOut.length);
}

void fail(std::string_view utf8Message) {
    endRun(RunEnd::Failed, platform::utf8ToCp437(utf8Message));
}

constexpr std::string_view RunError =
    "On tapahtunut AJOVIRHE, joka vaatii ylempien tahojen (assari) puuttumista asiaan";

// A record that a control instruction refers to. A compiled program refers only to its own
// records; in a damaged array anything else reads as an unknown code pointing nowhere, which
// ends the run with a message instead of reading outside the array.
bool insideProgram(int index) {
    return static_cast<unsigned>(index) < static_cast<unsigned>(compiler::instructionCount);
}

compiler::Instruction recordAt(int index) {
    if (!insideProgram(index)) return {0xFF, 0, -1, 0};
    return instructions[index];
}

std::int16_t operand(int index) { return recordAt(index).line; }

bool paced(std::uint8_t opcode) {
    return opcode != compiler::OpReturn && opcode != compiler::OpJump;
}

class Run {
  public:
    Run(const RunOptions& runOptions, RunResult& runResult)
        : options(runOptions), result(runResult) {}
    void from(int entry);

  private:
    void pace(int index, compiler::Instruction record);
    bool takeStep();
    void carryOut(std::uint8_t opcode, int next);
    void call(int next);
    void startIterate(int next);
    void startWhile(int next);
    void leaveBody();
    bool beginIteration(int loop);
    bool keyCheckDue();
    bool enter(Activation kind, int index, int count);

    const RunOptions& options;
    RunResult& result;
    int current = 0;
    int depth = 0;
    int stepsSinceKeyCheck = 0;
    int stepsSinceClockCheck = 0;
    bool entered = false;   // the last instruction started the body of a call
    bool finished = false;  // the main program's OpReturn was carried out
};

void Run::from(int entry) {
    enter(Activation::Main, 0, 0);
    current = entry;
    for (;;) {
        if (!insideProgram(current)) {
            fail(RunError);
            return;
        }
        const compiler::Instruction record = instructions[current];
        if (paced(record.opcode) && !stopFlag) {
            if (!takeStep()) return;
            ++result.instructions;
            pace(current, record);
        }
        entered = false;
        carriedOut = record;
        carryOut(record.opcode, current + 1);
        // After a stop the instruction is still carried out, and through a call the first
        // instruction of its body as well; then every activation returns.
        if (finished || (stopFlag && !entered)) return;
    }
}

void Run::pace(int index, compiler::Instruction record) {
    if (options.unattended) return;
    if (showExecution) text::showSpan(record.line, record.column, record.length);
    if (isStepMode())
        platform::waitForKey();
    else if (stepDelay > 0)
        platform::pause(stepDelay);
    else if (!showExecution && !keyCheckDue())
        return;
    stepsSinceKeyCheck = 0;
    if (platform::keyWaiting()) handleRunKey(index);
}

bool Run::keyCheckDue() { return ++stepsSinceKeyCheck >= StepsPerKeyCheck; }

bool Run::takeStep() {
    if (options.stepLimit > 0 && result.instructions + result.iterations >= options.stepLimit) {
        result.end = RunEnd::StepLimit;
        stopFlag = true;
        return false;
    }
    if (options.deadline && ++stepsSinceClockCheck >= StepsPerClockCheck) {
        stepsSinceClockCheck = 0;
        if (std::chrono::steady_clock::now() >= *options.deadline) {
            result.end = RunEnd::TimeLimit;
            stopFlag = true;
            return false;
        }
    }
    return true;
}

void Run::carryOut(std::uint8_t opcode, int next) {
    current = next;
    switch (opcode) {
        case compiler::OpMove:
            if (!world::moveKarel()) fail("SHUTOFF!  Karel ei pääse seinän läpi :-)");
            return;
        case compiler::OpTurnLeft:
            world::turnLeft();
            return;
        case compiler::OpPickBeeper:
            if (!world::pickBeeper()) fail("SHUTOFF!  Karel ei ole beeperin päällä :-)");
            return;
        case compiler::OpPutBeeper:
            if (!world::putBeeper()) fail("SHUTOFF!  Karelilla ei ole beepereitä käsissään :-)");
            return;
        case compiler::OpTurnOff:
            endRun(RunEnd::TurnedOff, "TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)"_cp);
            return;
        case compiler::OpCall:
            call(next);
            return;
        case compiler::OpIf:
            current = evaluateTest(next) ? next + 2 : operand(next + 1);
            return;
        case compiler::OpJump:
            current = operand(next);
            return;
        case compiler::OpIterate:
            startIterate(next);
            return;
        case compiler::OpWhile:
            startWhile(next);
            return;
        case compiler::OpReturn:
            leaveBody();
            return;
        default:
            fail(RunError);
            return;
    }
}

void Run::call(int next) {
    int number = recordAt(next).opcode;
    if (number < 1 || number > compiler::userInstructionCount) {
        fail(RunError);
        return;
    }
    if (!enter(Activation::Call, next + 1, 0)) return;
    current = compiler::userInstructions[number].entry;
    entered = true;
}

void Run::startIterate(int next) {
    std::int16_t count = operand(next);
    if (count > 0 && beginIteration(next) && enter(Activation::Iterate, next, count))
        current = next + 2;
    else
        current = operand(next + 1);
}

// The test comes before the look at stopFlag, in every iteration.
void Run::startWhile(int next) {
    if (evaluateTest(next) && beginIteration(next) && enter(Activation::While, next, 0))
        current = next + 2;
    else
        current = operand(next + 1);
}

void Run::leaveBody() {
    Frame& frame = frames[depth - 1];
    switch (frame.kind) {
        case Activation::Main:
            finished = true;
            result.end = RunEnd::Finished;
            return;
        case Activation::Call:
            current = frame.index;
            --depth;
            return;
        case Activation::Iterate:
            if (--frame.count > 0 && beginIteration(frame.index)) {
                current = frame.index + 2;
                return;
            }
            break;
        case Activation::While:
            if (evaluateTest(frame.index) && beginIteration(frame.index)) {
                current = frame.index + 2;
                return;
            }
            break;
    }
    current = operand(frame.index + 1);
    --depth;
}

// A new iteration of the loop whose first operand record is at loop; false when the run has
// stopped. A body that paces nothing still gets its keys looked at now and then, so that
// every loop can be interrupted.
bool Run::beginIteration(int loop) {
    if (!options.unattended && keyCheckDue()) {
        stepsSinceKeyCheck = 0;
        // A single step waits for its own key: the keys typed ahead for the next steps stay
        // where they are, and only an Esc among them is answered now.
        if (isStepMode()) {
            if (platform::takeWaitingKey(ui::keys::Esc)) askToInterrupt();
        } else if (platform::keyWaiting()) {
            handleRunKey(loop - 1);
        }
    }
    if (stopFlag || !takeStep()) return false;
    ++result.iterations;
    return true;
}

bool Run::enter(Activation kind, int index, int count) {
    if (depth == MaxActivations) {
        fail("SHUTOFF!  Karelin muisti loppui: liian syvä rekursio :-)");
        return false;
    }
    frames[depth++] = {kind, static_cast<std::int16_t>(count), static_cast<std::int16_t>(index)};
    return true;
}

}  // namespace

RunResult execute(int entry, const RunOptions& options) {
    RunResult result;
    result.end = RunEnd::Interrupted;  // unless the run ends in another way
    unattendedRun = options.unattended;
    currentResult = &result;
    Run run(options, result);
    run.from(entry);
    currentResult = nullptr;
    return result;
}

bool evaluateTest(int index) {
    switch (recordAt(index).opcode) {
        case compiler::OpFrontIsClear:
            return world::frontIsClear();
        case compiler::OpFrontIsBlocked:
            return !world::frontIsClear();
        case compiler::OpLeftIsClear:
            return world::leftIsClear();
        case compiler::OpLeftIsBlocked:
            return !world::leftIsClear();
        case compiler::OpRightIsClear:
            return world::rightIsClear();
        case compiler::OpRightIsBlocked:
            return !world::rightIsClear();
        case compiler::OpNextToABeeper:
            return world::nextToABeeper();
        case compiler::OpNotNextToABeeper:
            return !world::nextToABeeper();
        case compiler::OpFacingNorth:
            return world::facingNorth();
        case compiler::OpNotFacingNorth:
            return !world::facingNorth();
        case compiler::OpFacingSouth:
            return world::facingSouth();
        case compiler::OpNotFacingSouth:
            return !world::facingSouth();
        case compiler::OpFacingEast:
            return world::facingEast();
        case compiler::OpNotFacingEast:
            return !world::facingEast();
        case compiler::OpFacingWest:
            return world::facingWest();
        case compiler::OpNotFacingWest:
            return !world::facingWest();
        case compiler::OpAnyBeepersInBeeperbag:
            return world::anyBeepersInBeeperbag();
        case compiler::OpNoBeepersInBeeperbag:
            return !world::anyBeepersInBeeperbag();
        default:
            fail("On tapahtunut virhe, joka vaatii ylempien tahojen (assari) puuttumista asiaan");
            return false;
    }
}

}  // namespace runtime
