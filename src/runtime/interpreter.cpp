#include "runtime/interpreter.h"

#include <string_view>

#include "platform/cp437.h"
#include "world/robot.h"

namespace runtime {

using compiler::Instruction;
using platform::operator""_cp;

enum class Activation : std::uint8_t { Main, Call, Iterate, While };

// One activation. A call remembers where its caller goes on; a loop body remembers its loop
// (the index of the loop's first operand record) and, for ITERATE, the iterations left.
struct Run::Frame {
    Activation kind;
    std::int16_t count;
    std::int16_t index;
};

namespace {

constexpr std::string_view RunError =
    "On tapahtunut AJOVIRHE, joka vaatii ylempien tahojen (assari) puuttumista asiaan";
constexpr std::string_view TestError =
    "On tapahtunut virhe, joka vaatii ylempien tahojen (assari) puuttumista asiaan";
// Each refused action says what refused it.
constexpr std::string_view IntoAWall = "SHUTOFF!  Karel ei pääse seinän läpi :-)";
constexpr std::string_view NoBeeperHere = "SHUTOFF!  Karel ei ole beeperin päällä :-)";
constexpr std::string_view BagFull = "SHUTOFF!  Karelin pussiin ei mahdu enempää beepereitä :-)";
constexpr std::string_view BagEmpty = "SHUTOFF!  Karelilla ei ole beepereitä käsissään :-)";
constexpr std::string_view PlaceFull = "SHUTOFF!  Risteykseen ei mahdu yli 244 beeperiä :-)";

// The deadline is looked at once in this many traps: a few thousand steps, far below a
// millisecond apart, and the clock costs nothing per step.
constexpr int TrapsPerClockLook = 16;

bool paced(std::uint8_t opcode) {
    return opcode != compiler::OpReturn && opcode != compiler::OpJump;
}

}  // namespace

// One walk through the program. The step counts, the stop and the countdown to the next look
// outside (the "trap": the step limit, the keys, the pacing) are checked in one place per
// step, so the common step costs a decrement and a branch.
struct Run::Loop {
    Loop(Run& owner)
        : run(owner),
          settings(owner.settings),
          runWorld(owner.runWorld),
          code(owner.program.instructions.data()),
          count(owner.program.instructionCount()),
          frames(owner.frames.get()),
          watcher(owner.watcher) {
        result.end = RunEnd::Interrupted;  // unless the run ends in another way
    }

    void go(int entry);

    // Only the first end counts; after a stop request nothing more is raised.
    void end(RunEnd how, const platform::Text& message, Instruction at) {
        if (stopped) return;
        stopped = true;
        result.end = how;
        result.message = message;
        endedBy = at;
    }
    void fail(std::string_view utf8Message, Instruction at) {
        end(RunEnd::Failed, platform::utf8ToCp437(utf8Message), at);
    }

    bool insideProgram(int index) const {
        return static_cast<unsigned>(index) < static_cast<unsigned>(count);
    }
    // A record that a control instruction refers to. A compiled program refers only to its
    // own records; in a damaged array anything else reads as an unknown code pointing
    // nowhere, which ends the run with a message instead of reading outside the array.
    Instruction recordAt(int index) const {
        if (!insideProgram(index)) return {0xFF, 0, -1, 0};
        return code[index];
    }
    std::int16_t operand(int index) const { return recordAt(index).line; }

    // The test record at index; a damaged one ends the run at the record at `at`. Indices, not
    // records, travel here: a packed record passed by value costs a stall on the hot path.
    [[gnu::always_inline]] inline bool test(int index, int at);
    bool enter(Activation kind, int index, int iterations, Instruction at);
    bool beginIteration(int loop);
    bool limitReached() const {
        return settings.stepLimit > 0 &&
               result.instructions + result.iterations >= settings.stepLimit;
    }
    // The step limit, or now and then the deadline: true (and the run stopped) when either
    // has run out.
    bool outOfSteps() {
        if (limitReached()) return stopAt(RunEnd::StepLimit);
        if (settings.deadline && ++trapsSinceClockLook >= TrapsPerClockLook) {
            trapsSinceClockLook = 0;
            if (std::chrono::steady_clock::now() >= *settings.deadline)
                return stopAt(RunEnd::TimeLimit);
        }
        return false;
    }
    bool stopAt(RunEnd how) {
        result.end = how;
        stopped = true;
        return true;
    }
    [[gnu::noinline]] bool pacedTrap(Instruction record);
    [[gnu::noinline]] void loopTrap(int loop);
    void resetCountdown(int atStep);

    Run& run;
    RunSettings& settings;
    world::World& runWorld;
    const Instruction* const code;
    const int count;
    Frame* const frames;
    world::ChangeWatcher* const watcher;
    RunResult result;
    Instruction endedBy{};
    int depth = 0;
    // Steps left before the next trap: at most StepsPerKeyLook, and the step that reaches the
    // limit traps.
    std::int64_t untilTrap = 0;
    bool pacing = false;   // every paced instruction traps
    bool stopped = false;  // a stop request or an end message
    int trapsSinceClockLook = 0;
};

// At a trap the step at hand is counted after the countdown is set (atStep 1); at the start
// there is none. The steps left are compared before the one is added, so that a limit near
// the largest count cannot overflow into a countdown that never ends.
void Run::Loop::resetCountdown(int atStep) {
    pacing = settings.paced();
    stopped = stopped || settings.stopRequested;
    untilTrap = StepsPerKeyLook;
    if (settings.stepLimit > 0) {
        const std::int64_t left = settings.stepLimit - result.instructions - result.iterations;
        if (left < untilTrap + atStep - 1) untilTrap = left - atStep + 1;
    }
}

bool Run::Loop::pacedTrap(Instruction record) {
    if (outOfSteps()) return false;
    if (pacing)
        run.observer.beforeStep(settings, record);
    else
        run.observer.lookAtKeys(settings, record, false);
    resetCountdown(1);
    return true;
}

void Run::Loop::loopTrap(int loop) {
    if (stopped || outOfSteps()) return;
    if (!stopped) run.observer.lookAtKeys(settings, recordAt(loop - 1), true);
    resetCountdown(1);
}

// A new iteration of the loop whose first operand record is at loop; false when the run has
// stopped. A body that paces nothing still reaches the trap now and then, so that every loop
// can be interrupted.
bool Run::Loop::beginIteration(int loop) {
    if (--untilTrap <= 0) loopTrap(loop);
    if (stopped) return false;
    ++result.iterations;
    return true;
}

bool Run::Loop::enter(Activation kind, int index, int iterations, Instruction at) {
    if (depth == MaxActivations) {
        fail("SHUTOFF!  Karelin muisti loppui: liian syvä rekursio :-)", at);
        return false;
    }
    frames[depth++] = {kind, static_cast<std::int16_t>(iterations),
                       static_cast<std::int16_t>(index)};
    return true;
}

void Run::Loop::go(int entry) {
    resetCountdown(0);
    enter(Activation::Main, 0, 0, {});
    int current = entry;
    Instruction record{};
    for (;;) {
        if (!insideProgram(current)) {
            fail(RunError, record);
            return;
        }
        record = code[current];
        if (paced(record.opcode) && !stopped) {
            if ((--untilTrap <= 0 || pacing) && !pacedTrap(record)) return;
            ++result.instructions;
        }
        bool entered = false;  // the instruction started the body of a call
        const int next = current + 1;
        current = next;
        switch (record.opcode) {
            case compiler::OpMove:
                if (!world::moveKarel(runWorld, watcher)) fail(IntoAWall, record);
                break;
            case compiler::OpTurnLeft:
                world::turnLeft(runWorld, watcher);
                break;
            case compiler::OpPickBeeper:
                if (!world::pickBeeper(runWorld, watcher))
                    fail(world::beeperBagFull(runWorld) ? BagFull : NoBeeperHere, record);
                break;
            case compiler::OpPutBeeper:
                if (!world::putBeeper(runWorld, watcher))
                    fail(world::anyBeepersInBeeperbag(runWorld) ? PlaceFull : BagEmpty, record);
                break;
            case compiler::OpTurnOff:
                end(RunEnd::TurnedOff, "TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)"_cp,
                    record);
                break;
            case compiler::OpCall: {
                int number = recordAt(next).opcode;
                if (number < 1 || number > run.program.userInstructionCount()) {
                    fail(RunError, record);
                } else if (enter(Activation::Call, next + 1, 0, record)) {
                    current = run.program.userInstructions[static_cast<std::size_t>(number)].entry;
                    entered = true;
                }
                break;
            }
            case compiler::OpIf:
                current = test(next, next - 1) ? next + 2 : operand(next + 1);
                break;
            case compiler::OpJump:
                current = operand(next);
                break;
            case compiler::OpIterate: {
                std::int16_t times = operand(next);
                if (times > 0 && beginIteration(next) &&
                    enter(Activation::Iterate, next, times, record))
                    current = next + 2;
                else
                    current = operand(next + 1);
                break;
            }
            case compiler::OpWhile:
                // The test comes before the look at the stop, in every iteration.
                if (test(next, next - 1) && beginIteration(next) &&
                    enter(Activation::While, next, 0, record))
                    current = next + 2;
                else
                    current = operand(next + 1);
                break;
            case compiler::OpReturn: {
                Frame& frame = frames[depth - 1];
                switch (frame.kind) {
                    case Activation::Main:
                        result.end = RunEnd::Finished;
                        return;
                    case Activation::Call:
                        current = frame.index;
                        --depth;
                        break;
                    case Activation::Iterate:
                        if (--frame.count > 0 && beginIteration(frame.index)) {
                            current = frame.index + 2;
                        } else {
                            current = operand(frame.index + 1);
                            --depth;
                        }
                        break;
                    case Activation::While:
                        if (test(frame.index, next - 1) && beginIteration(frame.index)) {
                            current = frame.index + 2;
                        } else {
                            current = operand(frame.index + 1);
                            --depth;
                        }
                        break;
                }
                break;
            }
            default:
                fail(RunError, record);
                break;
        }
        // After a stop the instruction is still carried out, and through a call the first
        // instruction of its body as well; then every activation returns.
        if (stopped && !entered) return;
    }
}

inline bool Run::Loop::test(int index, int at) {
    switch (recordAt(index).opcode) {
#define KAREL_TEST(Name, word, code, worldTest, holdsWhen, reserved) \
    case compiler::Op##Name:                                         \
        return world::worldTest(runWorld) == (holdsWhen);
#include "compiler/language.def"
        default:
            fail(TestError, code[at]);
            return false;
    }
}

Run::Run(const compiler::Program& compiled, world::World& changed, RunObserver& itsObserver,
         world::ChangeWatcher* itsWatcher)
    : program(compiled),
      runWorld(changed),
      observer(itsObserver),
      watcher(itsWatcher),
      frames(new Frame[MaxActivations]) {}

Run::~Run() = default;

RunResult Run::from(int entry) {
    Loop loop(*this);
    loop.go(entry);
    observer.runEnded(loop.result, loop.endedBy);
    return loop.result;
}

}  // namespace runtime
