#include "runtime/interpreter.h"

#include <limits>
#include <string_view>

#include "platform/cp437.h"
#include "world/robot.h"

namespace runtime {

using compiler::Fused;
using compiler::FusedRecord;
using compiler::Instruction;
using platform::operator""_cp;

// One activation, as its key: the kind in the low two bits, above them the loop's record or
// the record a call returns to. An ITERATE's body also keeps the iterations left.
struct Run::Frame {
    std::int32_t key;
    std::int32_t count;
};

namespace {

enum FrameKind : std::int32_t { MainFrame = 0, IterateFrame = 1, WhileFrame = 2, CallFrame = 3 };
static_assert(compiler::loopKey(0, false) == IterateFrame &&
              compiler::loopKey(0, true) == WhileFrame && compiler::CallKey == CallFrame);

constexpr std::int32_t callKey(int returnTo) { return returnTo * 4 + CallFrame; }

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
constexpr std::string_view TooDeep = "SHUTOFF!  Karelin muisti loppui: liian syvä rekursio :-)";

// The deadline is looked at once in this many traps: a few thousand steps, far below a
// millisecond apart, and the clock costs nothing per step.
constexpr int TrapsPerClockLook = 16;

// What a trap lets the record at hand do.
enum class Verdict : std::uint8_t {
    Carry,      // carry it out and count it
    Uncounted,  // carry it out uncounted: the run has stopped, and this record still goes
    End,        // end the run before it
};

// The records that may tick twice: those that may begin an iteration and are a step or carry
// out their body's action.
constexpr bool mayTickTwice(Fused kind) {
    return kind == Fused::Iterate || (kind >= Fused::WhileFront && kind <= Fused::Repeat);
}

// The world conditions of the tested records, in the order of their kinds.
enum class Condition : int { Front, Left, Right, Beeper, Facing, Bag };

// Whether the test of a fused IF, WHILE or loop end holds for Karel: one load or compare.
template <Condition asked, class K>
[[gnu::always_inline]] inline bool holds(const FusedRecord& op, const world::World& w, K karel) {
    bool answer = false;
    if constexpr (asked == Condition::Front) answer = world::frontIsClear(w, karel);
    if constexpr (asked == Condition::Left) answer = world::leftIsClear(w, karel);
    if constexpr (asked == Condition::Right) answer = world::rightIsClear(w, karel);
    if constexpr (asked == Condition::Beeper) answer = world::nextToABeeper(w, karel);
    if constexpr (asked == Condition::Facing) answer = world::facing(karel, op.facing);
    if constexpr (asked == Condition::Bag) answer = world::anyBeepersInBeeperbag(w, karel);
    return answer == (op.holdsWhen != 0);
}

// The same for a kind known only when the run gets there (a return it hands on).
template <class K>
[[gnu::always_inline]] inline bool holds(Fused kind, Fused first, const FusedRecord& op,
                                         const world::World& w, K karel) {
    bool answer = false;
    switch (static_cast<int>(kind) - static_cast<int>(first)) {
        case 0:
            answer = world::frontIsClear(w, karel);
            break;
        case 1:
            answer = world::leftIsClear(w, karel);
            break;
        case 2:
            answer = world::rightIsClear(w, karel);
            break;
        case 3:
            answer = world::nextToABeeper(w, karel);
            break;
        case 4:
            answer = world::facing(karel, op.facing);
            break;
        default:
            answer = world::anyBeepersInBeeperbag(w, karel);
            break;
    }
    return answer == (op.holdsWhen != 0);
}

}  // namespace

// A run of the loop: where it stands and what the traps settle.
//
// Every record costs one tick, and a record that begins a loop's iteration one more. A tick
// that reaches `lookAt` traps: the trap settles all that is rare (the step limit, the
// deadline, the look at the keys, a stop) and sets the next `lookAt`. While the run is paced
// every tick traps, and the observer sees each paced instruction first. The fast walk carries
// out records only while none of their ticks can trap; it leaves before the first that may,
// and the careful walk carries out that one record, with its traps and the observer's calls,
// in the same code. So the run is handed to the observer only between the walks, and either
// walk takes up at pc.
struct Run::Loop {
    Loop(Run& owner, int entry)
        : run(owner),
          settings(owner.settings),
          w(owner.runWorld),
          records(owner.program.instructions.data()),
          recordCount(owner.program.instructionCount()),
          code(owner.code.data()),
          deepest(owner.frames.get() + (MaxActivations - 1)),
          pc(entry),
          top(owner.frames.get()) {
        result.end = RunEnd::Interrupted;  // unless the run ends in another way
        *top = {MainFrame, 0};
        stopped = settings.stopRequested;
        bodyToEnter = stopped;  // a run stopped before it began carries out its first record
        resetCountdown(0);
    }

    // What the walks keep in registers: the record index, the activation, Karel, and the one
    // counter: the instructions, the iterations and the ticks since the walk began, each in
    // a field of its own, so that one addition counts a record. A walk is short (the fast one
    // ends before its ticks reach lookAt, at most StepsPerKeyLook on; the careful one carries
    // out one record) and adds its counts to the run's when it ends (flush), so the fields
    // never overflow, and the ticks, in the top field, compare with a threshold as they are.
    static constexpr std::uint64_t OneInstruction = 1;
    static constexpr std::uint64_t OneIteration = std::uint64_t{1} << 21;
    static constexpr std::uint64_t OneTick = std::uint64_t{1} << 42;
    static constexpr std::uint64_t FieldMask = (std::uint64_t{1} << 21) - 1;
    template <class K>
    struct Hot {
        int pc;
        Frame* top;
        std::uint64_t counts;
        K karel;
    };

    template <class K>
    void runAll(K karel) {
        if (static_cast<unsigned>(pc) >= static_cast<unsigned>(recordCount)) {
            fail(RunError, -1);
        } else {
            while (!over) {
                walk<false>(karel);
                if (!over) walk<true>(karel);
            }
        }
        world::storeKarel(w, karel);
    }

    // Carries out records from pc: the fast walk until a record may trap, the careful one
    // that record, and on while the run is paced. Never inlined: each is a loop of its own, whose
    // locals keep their registers, and the observer is called only from the careful walk, so that a
    // page's wait in the observer never has the fast walk on the stack below it (the page's build
    // instruments every function that may be there, which halved the loop's speed).
    template <bool Careful, class K>
    [[gnu::noinline]] void walk(K& karel);

    // The ticks of the three kinds: false when the run ends before the record.
    template <bool Careful, class K>
    [[gnu::always_inline]] bool step(Hot<K>& h);
    template <bool Careful, class K>
    [[gnu::always_inline]] bool iteration(Hot<K>& h, int loop);
    template <bool Careful, class K>
    [[gnu::always_inline]] bool tick(Hot<K>& h);
    // IF: the THEN part or the target.
    template <bool Careful, Condition asked, class K>
    [[gnu::always_inline]] bool ifThen(Hot<K>& h, const FusedRecord& op) {
        if (!step<Careful>(h)) return false;
        h.pc = holds<asked>(op, w, h.karel) ? op.next : op.target;
        return true;
    }
    // WHILE: the first iteration, or the exit. The test comes before the look at the stop, in
    // every iteration.
    template <bool Careful, Condition asked, class K>
    [[gnu::always_inline]] bool whileDo(Hot<K>& h, const FusedRecord& op) {
        if (!step<Careful>(h)) return false;
        if (!holds<asked>(op, w, h.karel)) {
            h.pc = op.target;
            return true;
        }
        const bool entered =
            iteration<Careful>(h, h.pc) && enter(h, compiler::loopKey(h.pc, true), 0);
        h.pc = op.next;
        return entered;
    }
    // The end of a WHILE's body: the next iteration while the test holds, or the exit.
    template <bool Careful, Condition asked, class K>
    [[gnu::always_inline]] bool again(Hot<K>& h, const FusedRecord& op, bool& handOn) {
        return loopEnd<Careful>(h, op, handOn, [&] { return holds<asked>(op, w, h.karel); });
    }
    // The end of an ITERATE's body: the next iteration while the count lasts, or the exit.
    template <bool Careful, class K>
    [[gnu::always_inline]] bool repeat(Hot<K>& h, const FusedRecord& op, bool& handOn) {
        return loopEnd<Careful>(h, op, handOn, [&] { return --h.top->count > 0; });
    }
    // A loop's end reached in its own frame asks goesOn (only then: the count is the frame's).
    template <bool Careful, class K, class GoesOn>
    [[gnu::always_inline]] bool loopEnd(Hot<K>& h, const FusedRecord& op, bool& handOn,
                                        GoesOn goesOn) {
        if (h.top->key != op.loop) return anyReturn<Careful>(h, handOn);
        if (goesOn()) {
            if (!iteration<Careful>(h, op.loop >> 2)) return false;
            if constexpr (Careful)
                h.pc = op.next;
            else
                return bodyAction(op, h);
            return true;
        }
        const bool ended = tick<Careful>(h);
        --h.top;
        h.pc = op.target;
        return ended;
    }

    // One of Karel's four actions, the record at `at`, a step: false when the run ends there.
    template <bool Careful, class K>
    [[gnu::always_inline]] bool perform(Fused kind, Hot<K>& h, int at) {
        if (!step<Careful>(h)) return false;
        switch (kind) {
            case Fused::Move:
                if (!world::moveKarel(w, h.karel)) return failed(IntoAWall, at);
                break;
            case Fused::TurnLeft:
                world::turnLeft(h.karel);
                break;
            case Fused::PickBeeper:
                if (!world::pickBeeper(w, h.karel))
                    return failed(world::beeperBagFull(w) ? BagFull : NoBeeperHere, at);
                run.cellsChanged = true;
                break;
            case Fused::PutBeeper:
                if (!world::putBeeper(w, h.karel))
                    return failed(world::anyBeepersInBeeperbag(w) ? PlaceFull : BagEmpty, at);
                run.cellsChanged = true;
                break;
            default:
                __builtin_unreachable();
        }
        return true;
    }
    template <bool Careful, class K>
    [[gnu::always_inline]] bool act(Fused kind, Hot<K>& h) {
        if (!perform<Careful>(kind, h, h.pc)) return false;
        ++h.pc;
        return true;
    }
    // In the fast walk, after a loop's new iteration, the one action its body is, if it is
    // one: two records' ticks, as much as a record may have. The run comes back to the loop's
    // end at once, so pc stays there, and the next record's fetch waits for nothing.
    template <class K>
    [[gnu::always_inline]] bool bodyAction(const FusedRecord& op, Hot<K>& h) {
        switch (op.then) {
            case Fused::Move:
                return perform<false>(Fused::Move, h, op.next);
            case Fused::TurnLeft:
                return perform<false>(Fused::TurnLeft, h, op.next);
            case Fused::PickBeeper:
                return perform<false>(Fused::PickBeeper, h, op.next);
            case Fused::PutBeeper:
                return perform<false>(Fused::PutBeeper, h, op.next);
            default:
                h.pc = op.next;
                return true;
        }
    }
    bool failed(std::string_view utf8Message, int at) {
        fail(utf8Message, at);
        return false;
    }
    // A new activation; false (the run failed) when there is no room for it.
    template <class K>
    [[gnu::always_inline]] bool enter(Hot<K>& h, std::int32_t key, std::int32_t count) {
        if (h.top == deepest) {
            fail(TooDeep, h.pc);
            return false;
        }
        *++h.top = {key, count};
        return true;
    }
    // An OpReturn whose frame is not the one the record was fused for: any frame, as it comes.
    // Rare (the main program's end, a damaged array), so the fast walk hands it on to the
    // careful one rather than let its locals out of their registers.
    template <bool Careful, class K>
    [[gnu::always_inline]] bool anyReturn(Hot<K>& h, bool& handOn) {
        if constexpr (Careful) {
            return returnFrom(h);
        } else {
            handOn = true;
            return true;
        }
    }
    template <class K>
    bool returnFrom(Hot<K>& h);

    // The traps, on the members: the careful walk publishes its locals first.
    Verdict stepTrap(int at);
    Verdict iterationTrap(int loop);
    Verdict recordTrap(int at);
    Verdict whileStopped(int at);
    Verdict afterLook(int atStep);
    bool outOfSteps(bool atStep);
    Verdict stopAt(RunEnd how) {
        result.end = how;
        stopped = true;
        return Verdict::End;
    }
    void resetCountdown(int atStep);
    // The walk's counts added to the run's.
    template <class K>
    void flush(Hot<K>& h) {
        ticks += static_cast<std::int64_t>(h.counts >> 42);
        result.iterations += static_cast<std::int64_t>((h.counts >> 21) & FieldMask);
        result.instructions += static_cast<std::int64_t>(h.counts & FieldMask);
        h.counts = 0;
    }
    // Before a trap: the counts and Karel where the traps and the observer see them.
    template <class K>
    void publish(Hot<K>& h) {
        flush(h);
        world::storeKarel(w, h.karel);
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
    void fail(std::string_view utf8Message, int at) {
        end(RunEnd::Failed, platform::utf8ToCp437(utf8Message),
            at < 0 ? Instruction{} : records[at]);
    }

    Run& run;
    RunSettings& settings;
    world::World& w;
    const Instruction* const records;
    const int recordCount;
    const FusedRecord* const code;
    Frame* const deepest;  // the last frame there is room for

    // Where the walk stands between walks (the counts are in result, Karel in the walk's
    // caller): the record index, the activation, the ticks so far and where they trap next.
    int pc;
    Frame* top;
    std::int64_t ticks = 0;
    std::int64_t lookAt = 0;
    std::int64_t fastUntil = 0;  // the fast walk leaves before a record that begins here
    int returnedFrom = -1;       // the OpReturn that went on last to where it returned
    RunResult result;
    Instruction endedBy{};
    bool over = false;     // the run has ended
    bool pacing = false;   // every tick traps
    bool stopped = false;  // a stop request or an end message
    // After a stop at a call, the first record of its body still goes; and so on through a
    // call there.
    bool bodyToEnter = false;
    int trapsSinceClockLook = 0;
};

// The next trap comes in StepsPerKeyLook ticks, or at the first step past the limit: at a trap
// of a step the step at hand is counted after this (atStep 1); at the start and at a record
// that is no step there is none. The steps left are compared before the one is added, so that
// a limit near the largest count cannot overflow. A stopped run traps at its next tick.
void Run::Loop::resetCountdown(int atStep) {
    pacing = settings.paced();
    std::int64_t next = StepsPerKeyLook;
    if (settings.stepLimit > 0) {
        const std::int64_t left = settings.stepLimit - result.instructions - result.iterations;
        if (left < next + atStep - 1) next = left - atStep + 1;
    }
    if (stopped) next = 1;
    lookAt = ticks + next;
    // A record has at most two ticks; while pacing, every record goes the careful way.
    fastUntil = pacing ? std::numeric_limits<std::int64_t>::min() : lookAt - 2;
}

// The step limit, or now and then the deadline: true (and the run stopped) when either has
// run out. A compiled program has at most two ticks a step and one more (a jump after its IF,
// a return after its call or loop, the main program's return), so ticks past that are a
// damaged array going round without steps: it ends at the limit too.
bool Run::Loop::outOfSteps(bool atStep) {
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
Verdict Run::Loop::whileStopped(int at) {
    if (!bodyToEnter) return Verdict::End;
    bodyToEnter = records[at].opcode == compiler::OpCall;
    resetCountdown(0);
    return Verdict::Uncounted;
}

// A paced instruction: shown first while pacing, else now and then a look at the keys. A stop
// lets the instruction at hand go, and through a call the first of its body.
Verdict Run::Loop::stepTrap(int at) {
    if (!pacing && ticks < lookAt) return Verdict::Carry;
    if (stopped) return whileStopped(at);
    if (outOfSteps(true)) return Verdict::End;
    if (pacing)
        run.observer.beforeStep(settings, records[at]);
    else
        run.observer.lookAtKeys(settings, records[at], false);
    stopped = settings.stopRequested;
    bodyToEnter = stopped && records[at].opcode == compiler::OpCall;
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

// A new iteration of the loop whose record is at loop. A body that paces nothing still comes
// here now and then, so that every loop can be interrupted; a stop ends the loop before the
// iteration.
Verdict Run::Loop::iterationTrap(int loop) {
    if (!stopped && ticks < lookAt) return Verdict::Carry;
    if (stopped || outOfSteps(true)) return Verdict::End;
    run.observer.lookAtKeys(settings, records[loop], true);
    return afterLook(1);
}

// A jump or a return that begins no iteration: no step, but it ticks, so that even a damaged
// array going round without steps reaches the keys, the limit and the deadline.
Verdict Run::Loop::recordTrap(int at) {
    if (!stopped && ticks < lookAt) return Verdict::Carry;
    if (stopped) return whileStopped(at);
    if (outOfSteps(false)) return Verdict::End;
    run.observer.lookAtKeys(settings, records[at], true);
    return afterLook(0);
}

template <bool Careful, class K>
inline bool Run::Loop::step(Hot<K>& h) {
    if constexpr (Careful) {
        h.counts += OneTick;
        publish(h);
        const Verdict verdict = stepTrap(h.pc);
        if (verdict == Verdict::End) return false;
        if (verdict == Verdict::Carry) h.counts += OneInstruction;
    } else {
        h.counts += OneTick + OneInstruction;
    }
    return true;
}

template <bool Careful, class K>
inline bool Run::Loop::iteration(Hot<K>& h, int loop) {
    if constexpr (Careful) {
        h.counts += OneTick;
        publish(h);
        if (iterationTrap(loop) == Verdict::End) return false;
        h.counts += OneIteration;
    } else {
        h.counts += OneTick + OneIteration;
    }
    return true;
}

template <bool Careful, class K>
inline bool Run::Loop::tick(Hot<K>& h) {
    h.counts += OneTick;
    if constexpr (Careful) {
        publish(h);
        if (recordTrap(h.pc) == Verdict::End) return false;
    }
    return true;
}

// The frame at the top, whatever it is: the main program ends, a call returns, a loop goes
// round again or ends. A loop's exit outside the program fails the run at this record.
template <class K>
bool Run::Loop::returnFrom(Hot<K>& h) {
    const int kind = h.top->key & 3;
    const int place = h.top->key >> 2;
    if (kind == MainFrame) {
        if (!tick<true>(h)) return false;
        result.end = RunEnd::Finished;
        return false;
    }
    if (kind == CallFrame) {
        if (!tick<true>(h)) return false;
        returnedFrom = h.pc;
        h.pc = place;
        --h.top;
        return true;
    }
    bool again = false;
    if (kind == IterateFrame) {
        again = --h.top->count > 0;
    } else {
        const FusedRecord& loop = code[place];
        again = holds(loop.kind, Fused::WhileFront, loop, w, h.karel);
    }
    if (again) {
        if (!iteration<true>(h, place)) return false;
        h.pc = place + 3;
        return true;
    }
    if (!tick<true>(h)) return false;
    --h.top;
    const int exit = records[place + 2].line;
    if (exit < 0 || exit >= recordCount) {
        fail(RunError, h.pc);
        return false;
    }
    h.pc = exit;
    return true;
}

// The loop: one switch over the fused records, with Karel and the counts in locals and the
// world's tests and Karel's actions inlined. A record that ends the run leaves at once.
template <bool Careful, class K>
void Run::Loop::walk(K& karel) {
    // The fast walk's ticks may go on to fastUntil.
    if (!Careful && fastUntil <= ticks) return;
    const std::uint64_t until =
        Careful ? 0 : static_cast<std::uint64_t>(fastUntil - ticks) * OneTick;
    Hot<K> h{pc, top, 0, karel};
    const FusedRecord* const fused = code;
    for (bool first = true;; first = false) {
        if constexpr (Careful) {
            // On while the run is paced, or until the fast walk may take up again.
            if (!first) {
                flush(h);
                if (!pacing && ticks < fastUntil) break;
            }
        } else if (h.counts >= until) [[unlikely]] {
            // One tick short of the trap, a record of one tick still goes.
            if (h.counts >= until + OneTick || mayTickTwice(fused[h.pc].kind)) break;
        }
        const FusedRecord& op = fused[h.pc];
        bool goesOn = true;
        bool handOn = false;  // the careful walk carries this record out
        switch (op.kind) {
            case Fused::Move:
            case Fused::TurnLeft:
            case Fused::PickBeeper:
            case Fused::PutBeeper:
                goesOn = act<Careful>(op.kind, h);
                break;
            case Fused::TurnOff:
                if (step<Careful>(h))
                    end(RunEnd::TurnedOff, "TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)"_cp,
                        records[h.pc]);
                goesOn = false;
                break;
            case Fused::Call:
                goesOn = step<Careful>(h) && enter(h, callKey(op.next), 0);
                h.pc = op.target;
                break;
            case Fused::Jump:
                goesOn = tick<Careful>(h);
                h.pc = op.target;
                break;
            case Fused::Iterate:
                if (!(goesOn = step<Careful>(h))) break;
                if (op.loop > 0) {
                    goesOn = iteration<Careful>(h, h.pc) &&
                             enter(h, compiler::loopKey(h.pc, false), op.loop);
                    h.pc = op.next;
                } else {
                    h.pc = op.target;
                }
                break;
            // The tested instructions, one case for each world condition, so that the test is
            // the case's own code and no second dispatch.
            case Fused::IfFront:
                goesOn = ifThen<Careful, Condition::Front>(h, op);
                break;
            case Fused::IfLeft:
                goesOn = ifThen<Careful, Condition::Left>(h, op);
                break;
            case Fused::IfRight:
                goesOn = ifThen<Careful, Condition::Right>(h, op);
                break;
            case Fused::IfBeeper:
                goesOn = ifThen<Careful, Condition::Beeper>(h, op);
                break;
            case Fused::IfFacing:
                goesOn = ifThen<Careful, Condition::Facing>(h, op);
                break;
            case Fused::IfBag:
                goesOn = ifThen<Careful, Condition::Bag>(h, op);
                break;
            case Fused::WhileFront:
                goesOn = whileDo<Careful, Condition::Front>(h, op);
                break;
            case Fused::WhileLeft:
                goesOn = whileDo<Careful, Condition::Left>(h, op);
                break;
            case Fused::WhileRight:
                goesOn = whileDo<Careful, Condition::Right>(h, op);
                break;
            case Fused::WhileBeeper:
                goesOn = whileDo<Careful, Condition::Beeper>(h, op);
                break;
            case Fused::WhileFacing:
                goesOn = whileDo<Careful, Condition::Facing>(h, op);
                break;
            case Fused::WhileBag:
                goesOn = whileDo<Careful, Condition::Bag>(h, op);
                break;
            case Fused::AgainFront:
                goesOn = again<Careful, Condition::Front>(h, op, handOn);
                break;
            case Fused::AgainLeft:
                goesOn = again<Careful, Condition::Left>(h, op, handOn);
                break;
            case Fused::AgainRight:
                goesOn = again<Careful, Condition::Right>(h, op, handOn);
                break;
            case Fused::AgainBeeper:
                goesOn = again<Careful, Condition::Beeper>(h, op, handOn);
                break;
            case Fused::AgainFacing:
                goesOn = again<Careful, Condition::Facing>(h, op, handOn);
                break;
            case Fused::AgainBag:
                goesOn = again<Careful, Condition::Bag>(h, op, handOn);
                break;
            case Fused::Repeat:
                goesOn = repeat<Careful>(h, op, handOn);
                break;
            case Fused::Return:
                if ((h.top->key & 3) == CallFrame) {
                    goesOn = tick<Careful>(h);
                    returnedFrom = h.pc;
                    h.pc = h.top->key >> 2;
                    --h.top;
                } else {
                    goesOn = anyReturn<Careful>(h, handOn);
                }
                break;
            case Fused::Fails:
                if (step<Careful>(h)) fail(RunError, h.pc);
                goesOn = false;
                break;
            case Fused::TestFails:
                if (step<Careful>(h)) fail(TestError, h.pc);
                goesOn = false;
                break;
            case Fused::OffTheEnd:
                fail(RunError, op.target >= 0 ? op.target : returnedFrom);
                goesOn = false;
                break;
            default:
                __builtin_unreachable();  // fuse() makes no other kind
        }
        if (handOn) break;
        if (!goesOn) {
            over = true;
            break;
        }
    }
    pc = h.pc;
    top = h.top;
    flush(h);
    karel = h.karel;
}

Run::Run(const compiler::Program& compiled, world::World& changed, RunObserver& itsObserver)
    : program(compiled),
      runWorld(changed),
      observer(itsObserver),
      code(compiler::fuse(compiled)),
      frames(new Frame[MaxActivations]) {}

Run::~Run() = default;

// Karel as one cell index where the world's border holds it, else as two checked coordinates.
RunResult Run::from(int entry) {
    Loop loop(*this, entry);
    if (world::onGrid(runWorld))
        loop.runAll(world::karelOnGridIn(runWorld));
    else
        loop.runAll(world::karelIn(runWorld));
    observer.runEnded(loop.result, loop.endedBy);
    return loop.result;
}

}  // namespace runtime
