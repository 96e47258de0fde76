/*
 * Builds a program's instruction array slot by slot, and turns the finished array into the records
 * a run follows. ProgramWriter appends at the end of the array: an opcode takes one slot, its
 * operands the slots after it, and a target not known yet is filled in later by patchTarget.
 * fuse() then makes one record for each slot at the same index, folding the operands into the
 * record of their opcode. A second pass over the records rewrites the return that ends a loop's
 * body, so that it carries the loop's own test and places.
 */
#include "compiler/instruction_code.h"

#include <algorithm>

namespace compiler {

// At the capacity nothing is appended and the result is false. emitOperand goes through here too,
// so opcodes and operands share the one limit.
bool ProgramWriter::emitInstruction(std::uint8_t opcode, SourceWord word) {
    if (nextIndex() == InstructionCapacity) return false;
    code.instructions.push_back({opcode, static_cast<std::uint8_t>(word.column),
                                 static_cast<std::int16_t>(word.line),
                                 static_cast<std::uint8_t>(word.length)});
    return true;
}

// An operand is a slot of its own whose line field holds the value in place of a source line;
// column and length still point at the word. The value is written only after the slot was
// appended, or a full array would have the line of its last instruction overwritten.
bool ProgramWriter::emitOperand(std::int16_t value, SourceWord word) {
    if (!emitInstruction(OpOperand, word)) return false;
    code.instructions.back().line = value;
    return true;
}

// Makes the operand at index lead to the slot emitted next, so it must be called before that slot
// is written: with the last instruction at 8, the operand gets 9. An index at or past the end has
// no slot and changes nothing.
void ProgramWriter::patchTarget(int index) {
    if (index < nextIndex())
        code.instructions[static_cast<std::size_t>(index)].line =
            static_cast<std::int16_t>(nextIndex());
}

// Numbers start at 1, which leaves 0 free to mean that no user instruction has the name.
int ProgramWriter::findUserInstruction(const platform::Text& name) const {
    for (int n = 1; n <= code.userInstructionCount(); ++n)
        if (code.userInstructions[static_cast<std::size_t>(n)].name == name) return n;
    return 0;
}

// The entry is the slot emitted next, so this has to come before the first instruction of the
// body.
void ProgramWriter::addUserInstruction(const platform::Text& name) {
    UserInstruction& added = code.userInstructions.emplace_back();
    added.name.assign(name, 0, MaxNameLength);
    added.entry = static_cast<std::int16_t>(nextIndex());
}

}  // namespace compiler

namespace compiler {

namespace {

// The world conditions the tests ask, as their rows in language.def name them.
enum class Asked : std::uint8_t {
    frontIsClear,
    leftIsClear,
    rightIsClear,
    nextToABeeper,
    facingNorth,
    facingEast,
    facingSouth,
    facingWest,
    anyBeepersInBeeperbag,
};

// What a test asks of the world: the test is true when the condition's answer equals holdsWhen, so
// opposite tests can share a condition. facing matters only for condition 4.
struct TestOf {
    bool known;
    int condition;  // 0..5: front, left, right, beeper, facing, bag, as the kinds are ordered
    std::uint8_t holdsWhen;
    std::uint8_t facing;
};

TestOf testOf(std::uint8_t code) {
    auto of = [](Asked asked, bool holdsWhen) {
        TestOf t{true, 0, static_cast<std::uint8_t>(holdsWhen), 0};
        switch (asked) {
            case Asked::frontIsClear:
                t.condition = 0;
                break;
            case Asked::leftIsClear:
                t.condition = 1;
                break;
            case Asked::rightIsClear:
                t.condition = 2;
                break;
            case Asked::nextToABeeper:
                t.condition = 3;
                break;
            case Asked::facingNorth:
            case Asked::facingEast:
            case Asked::facingSouth:
            case Asked::facingWest:
                t.condition = 4;
                // facingSouth stands two places after facingNorth, so it gives condition 4 with
                // facing 2.
                t.facing = static_cast<std::uint8_t>(static_cast<int>(asked) -
                                                     static_cast<int>(Asked::facingNorth));
                break;
            case Asked::anyBeepersInBeeperbag:
                t.condition = 5;
                break;
        }
        return t;
    };
    switch (code) {
// Each KAREL_TEST row becomes one case. A row whose worldTest is not among the Asked names does
// not compile.
#define KAREL_TEST(Name, word, code, worldTest, holdsWhen, reserved) \
    case Op##Name:                                                   \
        return of(Asked::worldTest, holdsWhen);
#include "compiler/language.def"
        default:
            return {false, 0, 0, 0};
    }
}

// The heading numbers of the facing tests are the world's Direction order.
static_assert(static_cast<int>(Asked::facingEast) - static_cast<int>(Asked::facingNorth) == 1 &&
              static_cast<int>(Asked::facingSouth) - static_cast<int>(Asked::facingNorth) == 2 &&
              static_cast<int>(Asked::facingWest) - static_cast<int>(Asked::facingNorth) == 3);

// Relies on the kinds of a family standing in Fused in the order of TestOf::condition: IfFront
// plus 3 has to be the beeper kind.
Fused family(Fused first, int condition) {
    return static_cast<Fused>(static_cast<int>(first) + condition);
}

// Slots 0 to count - 1 mirror the program, slot count ends a run that falls off the end, and
// place() appends further ending records after that.
class Fuser {
  public:
    explicit Fuser(const Program& p)
        : program(p),
          count(std::min(p.instructionCount(), InstructionCapacity)),
          fused(static_cast<std::size_t>(count) + 1) {}

    std::vector<FusedRecord> take() {
        for (int i = 0; i < count; ++i) {
            const FusedRecord r = record(i);  // which may add records past the end
            // Indexed only once record() has returned, as an appended record can move the vector's
            // storage.
            fused[at(i)] = r;
        }
        // The record after the last: only the last record goes on into it.
        fused[at(count)] = {
            Fused::OffTheEnd, 0, 0, Fused::Return, static_cast<std::int16_t>(count - 1), 0, 0};
        // Needs all the records in place: it reads the kinds of loops and bodies, and a later
        // record() would overwrite its closing returns.
        claimLoopEnds();
        return std::move(fused);
    }

  private:
    static std::size_t at(int index) { return static_cast<std::size_t>(index); }
    Instruction raw(int index) const {
        // The line of -1 makes a missing operand a target outside the program, which place() turns
        // into an ending record.
        if (index < 0 || index >= count) return {0xFF, 0, -1, 0};
        return program.instructions[at(index)];
    }
    // A place the record at `from` goes on to; outside the program, a record that ends the run
    // there.
    std::int16_t place(int index, int from) {
        if (index >= 0 && index < count) return static_cast<std::int16_t>(index);
        fused.push_back(
            {Fused::OffTheEnd, 0, 0, Fused::Return, static_cast<std::int16_t>(from), 0, 0});
        return static_cast<std::int16_t>(fused.size() - 1);
    }

    FusedRecord record(int i) {
        // Fails stays for an opcode not handled below and for a call whose number names no user
        // instruction.
        FusedRecord r{Fused::Fails, 0, 0, Fused::Return, 0, 0, 0};
        switch (raw(i).opcode) {
            case OpMove:
                r.kind = Fused::Move;
                break;
            case OpTurnLeft:
                r.kind = Fused::TurnLeft;
                break;
            case OpPickBeeper:
                r.kind = Fused::PickBeeper;
                break;
            case OpPutBeeper:
                r.kind = Fused::PutBeeper;
                break;
            case OpTurnOff:
                r.kind = Fused::TurnOff;
                break;
            case OpCall: {
                // A call's operand slot keeps the number in its opcode field, not in line.
                const int number = raw(i + 1).opcode;
                if (number < 1 || number > program.userInstructionCount()) break;
                r.kind = Fused::Call;
                r.target = place(program.userInstructions[at(number)].entry, i);
                r.next = place(i + 2, -1);  // reached by the OpReturn of the body
                break;
            }
            case OpJump:
                r.kind = Fused::Jump;
                r.target = place(raw(i + 1).line, i);
                break;
            case OpIterate:
                // Slot i + 1 holds the loop's operand, i + 2 the place after the loop, and the
                // body starts at i + 3.
                r.kind = Fused::Iterate;
                r.loop = raw(i + 1).line;
                r.target = place(raw(i + 2).line, i);
                r.next = place(i + 3, i);
                break;
            case OpIf:
            case OpWhile: {
                const TestOf test = testOf(raw(i + 1).opcode);
                if (!test.known) {
                    r.kind = Fused::TestFails;
                    break;
                }
                const bool isIf = raw(i).opcode == OpIf;
                r.kind = family(isIf ? Fused::IfFront : Fused::WhileFront, test.condition);
                r.holdsWhen = test.holdsWhen;
                r.facing = test.facing;
                r.target = place(raw(i + 2).line, i);
                r.next = place(i + 3, i);
                break;
            }
            case OpReturn:
                r.kind = Fused::Return;
                break;
            default:
                break;
        }
        return r;
    }

    // Walks the instructions as the compiler lays them out, from the first record on, and
    // gives the OpReturn that closes each loop's body the loop. A return reached in another
    // frame than its loop's (only in a damaged array) is carried out as any return.
    void claimLoopEnds() {
        // Steps by whole instructions, because an operand slot's opcode field can hold a call
        // number or a test that would pass for an opcode.
        for (int i = 0; i < count;) {
            const std::uint8_t opcode = raw(i).opcode;
            if (opcode == OpIterate || opcode == OpWhile) {
                // The exit operand points just past the closing return. For a loop at 4 with a
                // one-slot body at 7 and its return at 8, the operand holds 9 and end is 8.
                const int end = raw(i + 2).line - 1;
                const FusedRecord loop = fused[at(i)];
                if (end > i && end < count && raw(end).opcode == OpReturn &&
                    loop.kind != Fused::TestFails) {
                    // Has to come before the reference below is taken, since place() may append
                    // and leave a reference dangling. The loop's record is a copy for the same
                    // reason.
                    const std::int16_t exit = place(end + 1, end);
                    FusedRecord& closing = fused[at(end)];
                    const bool isWhile = opcode == OpWhile;
                    // The distance from WhileFront is the condition number, so the While and Again
                    // families must keep the same order.
                    closing.kind =
                        isWhile ? family(Fused::AgainFront, static_cast<int>(loop.kind) -
                                                                static_cast<int>(Fused::WhileFront))
                                : Fused::Repeat;
                    closing.holdsWhen = loop.holdsWhen;
                    closing.facing = loop.facing;
                    closing.loop = static_cast<std::int16_t>(loopKey(i, isWhile));
                    closing.next =
                        static_cast<std::int16_t>(i + 3);  // inside: the loop's body began there
                    closing.target = exit;
                    const Fused body = fused[at(i + 3)].kind;
                    // In the example above, 8 == 4 + 4: the body is a single slot, and a simple
                    // instruction there is noted in then. Otherwise then stays Return.
                    if (end == i + 4 && (body == Fused::Move || body == Fused::TurnLeft ||
                                         body == Fused::PickBeeper || body == Fused::PutBeeper))
                        closing.then = body;
                }
            }
            i += lengthOf(opcode);
        }
    }

    // Must agree with the operand offsets record() reads. The 1 for unknown opcodes keeps the walk
    // moving forward.
    static int lengthOf(std::uint8_t opcode) {
        switch (opcode) {
            case OpCall:
            case OpJump:
                return 2;
            case OpIf:
            case OpIterate:
            case OpWhile:
                return 3;
            default:
                return 1;
        }
    }

    const Program& program;
    // Declared before fused, whose initializer uses it.
    const int count;
    std::vector<FusedRecord> fused;
};

}  // namespace

std::vector<FusedRecord> fuse(const Program& program) { return Fuser(program).take(); }

}  // namespace compiler
