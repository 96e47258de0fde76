/*
 * Appends records to one array and refers to them by index. For a forward jump the parser notes
 * the index of a placeholder operand, emits the code to be skipped, then patches the placeholder.
 */
#include "compiler/instruction_code.h"

namespace compiler {

bool ProgramWriter::emitInstruction(std::uint8_t opcode, SourceWord word) {
    if (nextIndex() == InstructionCapacity) return false;
    code.instructions.push_back({opcode, static_cast<std::uint8_t>(word.column),
                                 static_cast<std::int16_t>(word.line),
                                 static_cast<std::uint8_t>(word.length)});
    return true;
}

bool ProgramWriter::emitOperand(std::int16_t value, SourceWord word) {
    if (!emitInstruction(OpOperand, word)) return false;
    code.instructions.back().line = value;
    return true;
}

void ProgramWriter::patchTarget(int index) {
    // With a placeholder at 7 and 12 the next free index, record 7 gets the value 12. Patching
    // again overwrites it, as IF with ELSE does.
    if (index < nextIndex())
        code.instructions[static_cast<std::size_t>(index)].line =
            static_cast<std::int16_t>(nextIndex());
}

int ProgramWriter::findUserInstruction(const platform::Text& name) const {
    for (int n = 1; n <= code.userInstructionCount(); ++n)
        if (code.userInstructions[static_cast<std::size_t>(n)].name == name) return n;
    return 0;
}

void ProgramWriter::addUserInstruction(const platform::Text& name) {
    UserInstruction& added = code.userInstructions.emplace_back();
    added.name.assign(name, 0, MaxNameLength);
    // Taken before the body is emitted, so the body can already call its own name.
    added.entry = static_cast<std::int16_t>(nextIndex());
}

}  // namespace compiler
