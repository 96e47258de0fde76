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

// What a trap lets the record at hand do.
enum class Verdict : std::uint8_t {
    Carry,      // carry it out and count it
    Uncounted,  // carry it out uncounted: the run has stopped, and this record still goes
    End,        // end the run before it
    Observe,    // the observer first: the loop hands over, and its after-part decides
};

// The places where the loop hands over to the observer and takes up again, one for each trap
// in its code: X(site, the trap's after-part).
// clang-format off
#define KAREL_SITES(X) \
    X(StepMove, afterStep()) \
    X(StepTurnLeft, afterStep()) \
    X(StepPickBeeper, afterStep()) \
    X(StepPutBeeper, afterStep()) \
    X(StepTurnOff, afterStep()) \
    X(StepCall, afterStep()) \
    X(StepIf, afterStep()) \
    X(StepIterate, afterStep()) \
    X(StepWhile, afterStep()) \
    X(StepUnknown, afterStep()) \
    X(IterationOfIterate, afterLook(1)) \
    X(IterationOfWhile, afterLook(1)) \
    X(IterationAgain, afterLook(1)) \
    X(IterationWhileAgain, afterLook(1)) \
    X(TickJump, afterLook(0)) \
    X(TickMain, afterLook(0)) \
    X(TickCall, afterLook(0)) \
    X(TickIterateEnd, afterLook(0)) \
    X(TickWhileEnd, afterLook(0))
// clang-format on
enum class Site : std::uint8_t {
    Start,  // the run has not begun
    Ended,  // the run is over
#define KAREL_SITE_NAME(site, after) site,
    KAREL_SITES(KAREL_SITE_NAME)
#undef KAREL_SITE_NAME
};

}  // namespace

// The state of one walk that the loop leaves in memory: what only the traps read or write.
// The hot state (the record index, the countdown, the depth, the counts, Karel) lives in
// locals of go() and is handed over at each trap.
struct Run::Loop {
    explicit Loop(Run& owner)
        : run(owner),
          settings(owner.settings),
          code(owner.program.instructions.data()),
          count(owner.program.instructionCount()) {
        result.end = RunEnd::Interrupted;  // unless the run ends in another way
    }

    // Carries the program out from where it stands until the run ends or the observer must
    // be called (site tells which). Never inlined: in a large caller its locals lose their
    // registers, and out of its caller's frame a page's wait in the observer never has the
    // loop on the stack below it (the page's build instruments every function that may be
    // there, which halved the loop's speed).
    [[gnu::noinline]] void go();
    // The observer's call that the loop handed over for.
    void observe() {
        if (look.beforeStep)
            run.observer.beforeStep(settings, look.record);
        else
            run.observer.lookAtKeys(settings, look.record, look.inLoop);
    }

    // Only the first end counts; after a stop request nothing more is raised.
    void end(RunEnd how, const platform::Text& message, Instruction at) {
        if (stopped) return;
        stopped = true;
        bodyToEnter = false;
        result.end = how;
        result.message = message;
        endedBy = at;
    }
    void fail(std::string_view utf8Message, Instruction at) {
        end(RunEnd::Failed, platform::utf8ToCp437(utf8Message), at);
    }

    // A record that a control instruction refers to. A compiled program refers only to its
    // own records; in a damaged array anything else reads as an unknown code pointing
    // nowhere, which ends the run with a message instead of reading outside the array.
    Instruction recordAt(int index) const {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(count)) return {0xFF, 0, -1, 0};
        return code[index];
    }

    // The traps. Each takes the countdown as the loop left it and sets countdown and pacing
    // afresh; the counts in result are the loop's, the record at hand not yet counted.
    [[gnu::noinline]] Verdict pacedTrap(int at, std::int64_t left);
    [[gnu::noinline]] Verdict iterationTrap(int loop, std::int64_t left);
    [[gnu::noinline]] Verdict recordTrap(int at, std::int64_t left);
    Verdict whileStopped(Instruction record);
    bool outOfSteps(bool atStep);
    Verdict stopAt(RunEnd how) {
        result.end = how;
        stopped = true;
        return Verdict::End;
    }
    void resetCountdown(int atStep);
    // A trap's look: the observer's call it hands over for, and what follows it.
    Verdict handOver(bool beforeStep, Instruction record, bool inLoop) {
        look = {beforeStep, record, inLoop};
        return Verdict::Observe;
    }
    Verdict afterStep();
    Verdict afterLook(int atStep);
    // Takes the loop's countdown at a trap: while pacing the loop's countdown is 1, so that
    // every record traps, and each trap is one tick of the countdown kept here.
    void arrive(std::int64_t left) { countdownLeft = pacing ? countdownLeft - 1 : left; }
    // While pacing, a record that is no step goes on at once until the countdown runs out.
    bool goesOnPacing() {
        if (!pacing || stopped || countdownLeft <= 0) return false;
        nextCountdown = 1;
        return true;
    }

    Run& run;
    RunSettings& settings;
    // Where the loop stands between its calls: the site it handed over at, the record index,
    // the record carried out last, the depth. The counts are in result, the countdown in
    // nextCountdown, Karel in the world.
    Site site = Site::Start;
    int savedPc = 0;
    int savedFrom = -1;
    int savedDepth = 0;
    struct Look {
        bool beforeStep;  // beforeStep, else lookAtKeys
        Instruction record;
        bool inLoop;
    } look{};
    const Instruction* const code;
    const int count;
    RunResult result;
    Instruction endedBy{};
    std::int64_t nextCountdown = 0;  // as a trap leaves it for the loop
    std::int64_t countdownLeft = 0;  // the countdown to the next look at the keys
    bool pacing = false;             // every record traps
    bool stopped = false;            // a stop request or an end message
    // After a stop at a call, the first record of its body still goes; and so on through a
    // call there.
    bool bodyToEnter = false;
    int trapsSinceClockLook = 0;
    // Countdown ticks spent before the current countdown, and what it was set to.
    std::int64_t ticks = 0;
    std::int64_t countdownSet = 0;
};

// At a trap of a step the step at hand is counted after the countdown is set (atStep 1); at
// the start and at a record that is no step there is none. The steps left are compared before
// the one is added, so that a limit near the largest count cannot overflow into a countdown
// that never ends. A stopped run traps at its next record.
void Run::Loop::resetCountdown(int atStep) {
    pacing = settings.paced();
    std::int64_t next = StepsPerKeyLook;
    if (settings.stepLimit > 0) {
        const std::int64_t left = settings.stepLimit - result.instructions - result.iterations;
        if (left < next + atStep - 1) next = left - atStep + 1;
    }
    if (stopped) next = 1;
    countdownSet = countdownLeft = next;
    nextCountdown = pacing ? 1 : next;
}

// The step limit, or now and then the deadline: true (and the run stopped) when either has
// run out. A compiled program carries out at most two records a step and one more (a jump
// after its IF, a return after its call or loop, the main program's return), so a count of
// records past that is a damaged array going round without steps: it ends at the limit too.
bool Run::Loop::outOfSteps(bool atStep) {
    ticks += countdownSet - countdownLeft;
    countdownSet = countdownLeft;
    const std::int64_t limit = settings.stepLimit;
    if (limit > 0) {
        if (atStep && result.instructions + result.iterations >= limit) {
            stopAt(RunEnd::StepLimit);
            return true;
        }
        if ((ticks - 1) / 2 > limit) {
            stopAt(RunEnd::StepLimit);
            return true;
        }
    }
    if (settings.deadline && ++trapsSinceClockLook >= TrapsPerClockLook) {
        trapsSinceClockLook = 0;
        if (std::chrono::steady_clock::now() >= *settings.deadline) {
            stopAt(RunEnd::TimeLimit);
            return true;
        }
    }
    return false;
}

// A stopped run ends before its next record, unless a call entered at the stop: then the first
// record of its body goes, uncounted, as well.
Verdict Run::Loop::whileStopped(Instruction record) {
    if (!bodyToEnter) return Verdict::End;
    bodyToEnter = record.opcode == compiler::OpCall;
    resetCountdown(0);
    return Verdict::Uncounted;
}

Verdict Run::Loop::pacedTrap(int at, std::int64_t left) {
    arrive(left);
    const Instruction record = code[at];
    if (stopped) return whileStopped(record);
    if (outOfSteps(true)) return Verdict::End;
    return handOver(pacing, record, false);
}

// A stop lets the instruction at hand go, and through a call the first of its body.
Verdict Run::Loop::afterStep() {
    stopped = settings.stopRequested;
    bodyToEnter = stopped && look.record.opcode == compiler::OpCall;
    resetCountdown(1);
    return Verdict::Carry;
}

// After a look at a record that is no step (atStep 0) or at a new iteration (1): a stop ends
// the run before it.
Verdict Run::Loop::afterLook(int atStep) {
    stopped = settings.stopRequested;
    if (stopped) return Verdict::End;
    resetCountdown(atStep);
    return Verdict::Carry;
}

// A new iteration of the loop whose first operand record is at loop. A body that paces
// nothing still reaches the trap now and then, so that every loop can be interrupted; a stop
// there ends the loop before the iteration.
Verdict Run::Loop::iterationTrap(int loop, std::int64_t left) {
    arrive(left);
    if (goesOnPacing()) return Verdict::Carry;
    if (stopped || outOfSteps(true)) return Verdict::End;
    return handOver(false, recordAt(loop - 1), true);
}

// A jump or a return that begins no iteration: no step, but the countdown covers it, so that
// even a damaged array going round without steps reaches the keys, the limit and the deadline.
Verdict Run::Loop::recordTrap(int at, std::int64_t left) {
    arrive(left);
    if (goesOnPacing()) return Verdict::Carry;
    if (stopped) return whileStopped(code[at]);
    if (outOfSteps(false)) return Verdict::End;
    return handOver(false, code[at], true);
}

namespace {

// The record at index of an array of size records; outside it, an unknown code pointing
// nowhere (as Loop::recordAt).
[[gnu::always_inline]] inline Instruction recordIn(const Instruction* array, unsigned records,
                                                   int index) {
    if (static_cast<unsigned>(index) >= records) return {0xFF, 0, -1, 0};
    return array[index];
}

// 1 when the world test of code holds for Karel, 0 when it does not, -1 for a code that is no
// test. Karel comes by value, so that the loop's copy of it can stay in registers.
[[gnu::always_inline]] inline int testResult(std::uint8_t code, const world::World& w,
                                             world::Karel karel) {
    switch (code) {
#define KAREL_TEST(Name, word, code, worldTest, holdsWhen, reserved) \
    case compiler::Op##Name:                                         \
        return world::worldTest(w, karel) == (holdsWhen);
#include "compiler/language.def"
        default:
            return -1;
    }
}

}  // namespace

// The loop, in the manner of a register machine's: the record index (pc), the countdown to
// the next trap, the depth of the activations, the counts and Karel's place and heading live
// in locals; the world's tests and Karel's actions are inlined; each record is dispatched by
// one dense switch on its opcode. Every record costs a decrement of the countdown (a step that
// begins a loop's iteration one more), and the one check `--countdown <= 0` leads out of line
// to a trap, which settles all that is rare: the step limit, the deadline, the keys, the
// pacing (while pacing, the countdown is 1), a stop. Around a trap the counts and Karel go to
// memory (SAVE) and the countdown and Karel come back (LOAD). A trap that needs the observer
// hands over: the loop leaves its state in the members and returns (HAND_OVER), and, called
// again, takes up at the trap's site with the trap's after-part (the resumed_ labels). A
// record that ends the run with a message raises it and leaves at once; a stop makes the next
// record trap.
void Run::Loop::go() {
    world::World& w = run.runWorld;
    Frame* const activations = run.frames.get();
    const compiler::UserInstruction* const called = run.program.userInstructions.data();
    const int calledCount = run.program.userInstructionCount();
    // The array and its size in locals too: as members they would be read again after
    // every store to the world.
    const Instruction* const array = code;
    const unsigned records = static_cast<unsigned>(count);
    int pc = savedPc;
    int from = savedFrom;  // the record carried out last, which led to pc
    int depth = savedDepth;
    std::int64_t instructions = result.instructions;
    std::int64_t iterations = result.iterations;
    world::Karel karel = world::karelIn(w);
    std::int64_t countdown = nextCountdown;
    Frame* frame = nullptr;  // the activation a return ends or repeats
    Verdict verdict = Verdict::Carry;
    int tested;

#define SAVE()                                                           \
    (result.instructions = instructions, result.iterations = iterations, \
     world::storeKarel(w, karel))
#define LOAD() (countdown = nextCountdown, karel = world::karelIn(w))
#define LEAVE()             \
    do {                    \
        SAVE();             \
        site = Site::Ended; \
        return;             \
    } while (0)
#define HAND_OVER(at)       \
    do {                    \
        savedPc = pc;       \
        savedFrom = from;   \
        savedDepth = depth; \
        site = Site::at;    \
        return;             \
    } while (0)
    // A trap, and the observer's call it hands over for at `at`; resumed there, the verdict
    // is the trap's after-part.
#define TRAP(call, at)                              \
    SAVE();                                         \
    verdict = (call);                               \
    LOAD();                                         \
    if (verdict == Verdict::Observe) HAND_OVER(at); \
    resumed_##at:
    // A paced instruction: shown first while pacing, and counted.
#define STEP(at)                                   \
    if (--countdown <= 0) [[unlikely]] {           \
        TRAP(pacedTrap(pc, countdown), at)         \
        if (verdict == Verdict::End) LEAVE();      \
        instructions += verdict == Verdict::Carry; \
    } else {                                       \
        ++instructions;                            \
    }
    // The start of an iteration of the loop whose first operand record is at loop.
#define ITERATION(loop, at)                          \
    do {                                             \
        if (--countdown <= 0) [[unlikely]] {         \
            TRAP(iterationTrap(loop, countdown), at) \
            if (verdict == Verdict::End) LEAVE();    \
        }                                            \
        ++iterations;                                \
    } while (0)
    // A record that is no step.
#define TICK(at)                                  \
    do {                                          \
        if (--countdown <= 0) [[unlikely]] {      \
            TRAP(recordTrap(pc, countdown), at)   \
            if (verdict == Verdict::End) LEAVE(); \
        }                                         \
    } while (0)
#define FAIL(message)             \
    do {                          \
        fail(message, array[pc]); \
        LEAVE();                  \
    } while (0)
    // The activation of a call or a loop body, returned to at `index`.
#define ENTER(activation, index, times)                                       \
    do {                                                                      \
        if (depth == MaxActivations)                                          \
            FAIL("SHUTOFF!  Karelin muisti loppui: liian syvä rekursio :-)"); \
        activations[depth++] = {activation, static_cast<std::int16_t>(times), \
                                static_cast<std::int16_t>(index)};            \
    } while (0)
    // The record at pc, which must lie in the array.
#define FETCH()                                                 \
    if (static_cast<unsigned>(pc) >= records) [[unlikely]] {    \
        fail(RunError, from < 0 ? Instruction{} : array[from]); \
        LEAVE();                                                \
    }                                                           \
    from = pc

    // As recordAt(); and the operand of the record at index.
#define RECORD(index) recordIn(array, records, index)
#define OPERAND(index) RECORD(index).line
    // Whether the test record at index holds; an unknown code fails the run at the record at
    // `at` and makes the next record trap, so the run ends there.
#define TEST(index, at)                                         \
    ((tested = testResult(RECORD(index).opcode, w, karel)) >= 0 \
         ? tested > 0                                           \
         : (fail(TestError, array[at]), countdown = 0, false))

    switch (site) {
        case Site::Start:
            stopped = settings.stopRequested;
            bodyToEnter = stopped;  // a run stopped before it began carries out its first record
            resetCountdown(0);
            countdown = nextCountdown;
            activations[depth++] = {Activation::Main, 0, 0};
            break;
        case Site::Ended:
            return;
#define KAREL_RESUME(at, after)          \
    case Site::at:                       \
        verdict = (after);               \
        LOAD();                          \
        frame = &activations[depth - 1]; \
        goto resumed_##at;
            KAREL_SITES(KAREL_RESUME)
#undef KAREL_RESUME
    }
    for (;;) {
        FETCH();
        switch (array[pc].opcode) {
            case compiler::OpMove: {
                STEP(StepMove);
                if (!world::moveKarel(w, karel)) FAIL(IntoAWall);
                ++pc;
                break;
            }
            case compiler::OpTurnLeft: {
                STEP(StepTurnLeft);
                world::turnLeft(karel);
                ++pc;
                break;
            }
            case compiler::OpPickBeeper: {
                STEP(StepPickBeeper);
                if (!world::pickBeeper(w, karel))
                    FAIL(world::beeperBagFull(w) ? BagFull : NoBeeperHere);
                ++pc;
                break;
            }
            case compiler::OpPutBeeper: {
                STEP(StepPutBeeper);
                if (!world::putBeeper(w, karel))
                    FAIL(world::anyBeepersInBeeperbag(w) ? PlaceFull : BagEmpty);
                ++pc;
                break;
            }
            case compiler::OpTurnOff: {
                STEP(StepTurnOff);
                end(RunEnd::TurnedOff, "TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)"_cp,
                    array[pc]);
                LEAVE();
            }
            case compiler::OpCall: {
                STEP(StepCall);
                const int number = RECORD(pc + 1).opcode;
                if (number < 1 || number > calledCount) FAIL(RunError);
                ENTER(Activation::Call, pc + 2, 0);
                pc = called[number].entry;
                break;
            }
            case compiler::OpIf: {
                STEP(StepIf);
                pc = TEST(pc + 1, pc) ? pc + 3 : OPERAND(pc + 2);
                break;
            }
            case compiler::OpJump: {
                TICK(TickJump);
                pc = OPERAND(pc + 1);
                break;
            }
            case compiler::OpIterate: {
                STEP(StepIterate);
                if (OPERAND(pc + 1) > 0) {
                    ITERATION(pc + 1, IterationOfIterate);
                    ENTER(Activation::Iterate, pc + 1, OPERAND(pc + 1));
                    pc += 3;
                } else {
                    pc = OPERAND(pc + 2);
                }
                break;
            }
            case compiler::OpWhile: {
                STEP(StepWhile);
                // The test comes before the look at the stop, in every iteration.
                if (TEST(pc + 1, pc)) {
                    ITERATION(pc + 1, IterationOfWhile);
                    ENTER(Activation::While, pc + 1, 0);
                    pc += 3;
                } else {
                    pc = OPERAND(pc + 2);
                }
                break;
            }
            case compiler::OpReturn: {
                frame = &activations[depth - 1];
                switch (frame->kind) {
                    case Activation::Main:
                        TICK(TickMain);
                        result.end = RunEnd::Finished;
                        LEAVE();
                    case Activation::Call:
                        TICK(TickCall);
                        pc = frame->index;
                        --depth;
                        break;
                    case Activation::Iterate:
                        if (--frame->count > 0) {
                            ITERATION(frame->index, IterationAgain);
                            pc = frame->index + 2;
                        } else {
                            TICK(TickIterateEnd);
                            pc = OPERAND(frame->index + 1);
                            --depth;
                        }
                        break;
                    case Activation::While:
                        if (TEST(frame->index, pc)) {
                            ITERATION(frame->index, IterationWhileAgain);
                            pc = frame->index + 2;
                        } else {
                            TICK(TickWhileEnd);
                            pc = OPERAND(frame->index + 1);
                            --depth;
                        }
                        break;
                }
                break;
            }
            default: {
                STEP(StepUnknown);
                FAIL(RunError);
            }
        }
    }
#undef SAVE
#undef LOAD
#undef LEAVE
#undef HAND_OVER
#undef TRAP
#undef STEP
#undef ITERATION
#undef TICK
#undef FAIL
#undef ENTER
#undef FETCH
#undef RECORD
#undef OPERAND
#undef TEST
}

Run::Run(const compiler::Program& compiled, world::World& changed, RunObserver& itsObserver)
    : program(compiled),
      runWorld(changed),
      observer(itsObserver),
      frames(new Frame[MaxActivations]) {}

Run::~Run() = default;

RunResult Run::from(int entry) {
    Loop loop(*this);
    loop.savedPc = entry;
    for (loop.go(); loop.site != Site::Ended; loop.go()) loop.observe();
    observer.runEnded(loop.result, loop.endedBy);
    return loop.result;
}

}  // namespace runtime
