#pragma once
// The compiled program: a flat array of 5-byte records that the interpreter walks by index,
// the table of new instructions (DEFINE-NEW-INSTRUCTION) and the main program's entry.
//
// Every record carries the source position of the word that produced it (line, first column,
// length), so a run can highlight the word being carried out. All references between records
// are absolute indices into `instructions`.
//
// Shapes laid down by the parser (indices grow to the right; [x] is an operand record, which is
// never fetched as an instruction):
//   primitive            OpMove..OpTurnOff
//   call of number n     OpCall [opcode = n]
//   IF without ELSE      OpIf [test] [T] then-part...                  T.line -> after then-part
//   IF with ELSE         OpIf [test] [T] then-part... OpJump [J] else-part...
//                                  T.line -> first record of else-part, J.line -> after it
//   ITERATE              OpIterate [C] [E] body... OpReturn     C.line = count, E.line -> after
//                                                                the OpReturn
//   WHILE                OpWhile [test] [E] body... OpReturn     E.line -> after the OpReturn
//   new instruction      body... OpReturn                        entry = first record of body
//   main program         statements... OpReturn                  mainEntry = first record
// A test record holds a test code (OpFrontIsClear..OpNotFacingWest, OpAnyBeepersInBeeperbag,
// OpNoBeepersInBeeperbag) in `opcode`; an operand record holds OpOperand in `opcode` and its
// value in `line`. New instructions come first in the array, in text order; the main program
// last (at index 0 when there are none).

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "compiler/compile_errors.h"
#include "platform/text.h"

namespace compiler {

// The instruction codes, 0-29; which word compiles to which is in language.def.
enum Opcode : std::uint8_t {
#define KAREL_PRIMITIVE(Name, word, code) Op##Name = code,
#define KAREL_TEST(Name, word, code, worldTest, holdsWhen, reserved) Op##Name = code,
#define KAREL_CODE(Name, code, listedAs) Op##Name = code,
#include "compiler/language.def"
};

// One compiled record. In an operand record `line` holds the operand (a count or an index);
// in the record after OpCall, `opcode` holds the called instruction's number (1-100). The
// record is packed to 5 bytes: read and write its fields by value, never through a reference.
struct [[gnu::packed]] Instruction {
    std::uint8_t opcode;
    std::uint8_t column;  // first column of the word, 1-based
    std::int16_t line;    // source line, 1-based; or the operand
    std::uint8_t length;  // characters of the word
};
static_assert(sizeof(Instruction) == 5);

constexpr int InstructionCapacity = 4251;
constexpr int MaxUserInstructions = 100;
constexpr int MaxNameLength = 80;

struct UserInstruction {
    platform::Text name;  // upper case, as written
    std::int16_t entry;
};

// A compiled program, a value of its own: the run reads nothing else of the compile.
struct Program {
    std::vector<Instruction> instructions;  // at most InstructionCapacity
    // Numbered 1..MaxUserInstructions; slot 0 is unused so that a call's number is its index.
    std::vector<UserInstruction> userInstructions = std::vector<UserInstruction>(1);
    std::int16_t mainEntry = 0;

    int instructionCount() const { return static_cast<int>(instructions.size()); }
    int userInstructionCount() const { return static_cast<int>(userInstructions.size()) - 1; }
};

// The records as a run carries them out: each instruction with what it reads from the records
// after it (its test, its targets, its count) fused into one record of its own, so that the run
// fetches and dispatches once per instruction. A WHILE or an IF carries its test in its kind;
// the OpReturn that closes a loop's body carries the loop; every target outside the program
// leads to a record that ends the run there. The records keep their listing and their count;
// this is what they mean to the run, made when a run begins.
enum class Fused : std::uint8_t {
    Move,
    TurnLeft,
    PickBeeper,
    PutBeeper,
    TurnOff,
    Call,     // target: the body's entry; next: where the call returns to
    Jump,     // target
    Iterate,  // count times the body at next, then target
    // IF: the THEN part at next when the test holds, else target.
    IfFront,
    IfLeft,
    IfRight,
    IfBeeper,
    IfFacing,
    IfBag,
    // WHILE: the body at next while the test holds, then target.
    WhileFront,
    WhileLeft,
    WhileRight,
    WhileBeeper,
    WhileFacing,
    WhileBag,
    // The OpReturn that closes the body of the loop in `loop`: the test again, or the count;
    // the body begins at next, the loop's exit at target.
    AgainFront,
    AgainLeft,
    AgainRight,
    AgainBeeper,
    AgainFacing,
    AgainBag,
    Repeat,
    Return,     // any other OpReturn: the end of a new instruction or of the main program
    Fails,      // a paced instruction that ends the run: an unknown code, a call of no instruction
    TestFails,  // an IF or a WHILE whose test is no test
    OffTheEnd,  // a place outside the program: the run ends at the record in target
};

// The frame a loop's body runs in, as a frame key: the loop's record and its kind.
constexpr std::int32_t loopKey(int loopRecord, bool isWhile) {
    return loopRecord * 4 + (isWhile ? 2 : 1);
}
constexpr std::int32_t CallKey = 3;  // the low bits of every call's frame key

// Sixteen bits hold every place and key: a program has at most InstructionCapacity records,
// each adds at most three that end the run, and a loop's frame key is four times its record.
// Ten bytes a record, so that the fused program of the largest text stays near the program's
// own size.
struct FusedRecord {
    Fused kind;
    std::uint8_t holdsWhen;  // the test holds when its world condition gives this
    std::uint8_t facing;     // the heading that a facing test asks for
    // At the end of a loop whose body is one action (WHILE FRONT-IS-CLEAR DO MOVE): that
    // action, which the run may carry out with the next iteration's start; else Return.
    Fused then;
    std::int16_t target;
    std::int16_t next;
    std::int16_t loop;  // a count (Iterate), or the frame key of the loop a body closes
};
static_assert(sizeof(FusedRecord) == 10);
static_assert(4 * (InstructionCapacity + 1) <= INT16_MAX &&
              loopKey(InstructionCapacity, true) <= INT16_MAX);

// One fused record for each record of the program, at the same index, then those that the
// targets outside the program lead to. A target of OffTheEnd below 0 stands for the OpReturn
// that went there, which the run remembers.
std::vector<FusedRecord> fuse(const Program& program);

// Writes a program as the parser reads the text: each record stamped with the word that
// produced it, forward jumps patched once their targets are known.
class ProgramWriter {
  public:
    ProgramWriter() { code.instructions.reserve(InstructionCapacity); }

    // The index the next record will get.
    int nextIndex() const { return code.instructionCount(); }
    // Appends a record stamped with word; false, writing nothing, when the array is full.
    bool emitInstruction(std::uint8_t opcode, SourceWord word);
    // Appends an operand record holding value; false when the array is full.
    bool emitOperand(std::int16_t value, SourceWord word);
    // Points the operand record at index to the next free slot (a forward jump target). A
    // placeholder that a full array never wrote is left alone.
    void patchTarget(int index);

    // The number (1..100) of the new instruction with this name, or 0.
    int findUserInstruction(const platform::Text& name) const;
    int userInstructionCount() const { return code.userInstructionCount(); }
    // Enters a new instruction whose body begins at the next record; the table must have room.
    void addUserInstruction(const platform::Text& name);
    // The main program begins at the next record.
    void setMainEntry() { code.mainEntry = static_cast<std::int16_t>(nextIndex()); }

    // The program written, taken out of the writer.
    Program take() { return std::move(code); }

  private:
    Program code;
};

}  // namespace compiler
