#include "compiler/instruction_code.h"

#include "compiler/compile_errors.h"
#include "compiler/scanner.h"

namespace compiler {

using ui::operator""_cp;

std::array<Instruction, InstructionCapacity> instructions;
int instructionCount = 0;
std::array<UserInstruction, MaxUserInstructions + 1> userInstructions;
int userInstructionCount = 0;
std::int16_t mainEntry = 0;

void resetInstructionTables() {
    instructionCount = 0;
    userInstructionCount = 0;
    mainEntry = 0;
}

void emitInstruction(std::uint8_t opcode) {
    if (instructionCount == InstructionCapacity) {
        reportError("Liian suuri ohjelma (ylittää kääntäjän kapasiteetin)"_cp);
        return;
    }
    instructions[instructionCount++] = {opcode, static_cast<std::uint8_t>(currentWordColumn()),
                                        scanLine, static_cast<std::uint8_t>(currentWordLength())};
}

void emitOperand(std::int16_t value) {
    bool room = instructionCount < InstructionCapacity;
    emitInstruction(OpOperand);
    if (room) instructions[instructionCount - 1].line = value;
}

void patchTarget(int index) {
    if (index < instructionCount)
        instructions[index].line = static_cast<std::int16_t>(instructionCount);
}

int findUserInstruction() {
    for (int n = 1; n <= userInstructionCount; ++n)
        if (userInstructions[n].name == currentWord) return n;
    return 0;
}

}  // namespace compiler
