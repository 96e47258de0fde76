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
