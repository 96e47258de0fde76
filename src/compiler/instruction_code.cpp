#include "compiler/instruction_code.h"

#include "compiler/compile_errors.h"
#include "compiler/compile_messages.h"
#include "compiler/scanner.h"

namespace compiler {

Program compiled;

void resetInstructionTables() {
    compiled = Program{};
    compiled.instructions.reserve(InstructionCapacity);
}

int nextIndex() { return compiled.instructionCount(); }

void emitInstruction(std::uint8_t opcode) {
    if (nextIndex() == InstructionCapacity) {
        reportError(messages::ProgramTooLarge);
        return;
    }
    compiled.instructions.push_back({opcode, static_cast<std::uint8_t>(currentWordColumn()),
                                     scanLine, static_cast<std::uint8_t>(currentWordLength())});
}

void emitOperand(std::int16_t value) {
    bool room = nextIndex() < InstructionCapacity;
    emitInstruction(OpOperand);
    if (room) compiled.instructions.back().line = value;
}

void patchTarget(int index) {
    if (index < nextIndex())
        compiled.instructions[static_cast<std::size_t>(index)].line =
            static_cast<std::int16_t>(nextIndex());
}

int findUserInstruction() {
    for (int n = 1; n <= compiled.userInstructionCount(); ++n)
        if (compiled.userInstructions[static_cast<std::size_t>(n)].name == currentWord) return n;
    return 0;
}

}  // namespace compiler
