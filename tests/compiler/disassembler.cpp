/*
 * Turns a compiled program into a text listing that tests can compare as one string. The walk
 * starts at record 0; at each instruction it first writes the labels that point there, then the
 * instruction with its operand records, and moves on by however many records that took. The
 * program is only read, and the helpers that write lines append to the same output string, so the
 * order of calls is the order of lines.
 */
#include "disassembler.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "compiler/instruction_code.h"
#include "platform/cp437.h"

namespace compiler_testing {

namespace {

using compiler::Instruction;

std::string utf8(const std::string& cp437) {
    std::string out;
    for (char c : cp437)
        platform::appendUtf8(out, platform::unicodeOf(static_cast<std::uint8_t>(c)));
    return out;
}

// Primitives and tests by their words, the control codes by their names in language.def.
std::string opcodeName(int code) {
    switch (code) {
// language.def is expanded into one case per entry: the two macros below forward to this one, so a
// word or control code added there gets its name here without a change.
#define KAREL_PRIMITIVE(Name, word, code) \
    case code:                            \
        return word;
#define KAREL_TEST(Name, word, code, worldTest, holdsWhen, reserved) \
    KAREL_PRIMITIVE(Name, word, code)
#define KAREL_CODE(Name, code, listedAs) KAREL_PRIMITIVE(Name, listedAs, code)
#include "compiler/language.def"
        default:
            return "code " + std::to_string(code);
    }
}

// Records with a source line show line:column+length; operand records, whose line field holds
// the operand, show only :column+length.
void addLine(const compiler::Program& listed, std::string& out, int index, const std::string& what,
             bool withLine) {
    const Instruction& r = listed.instructions[index];
    char position[32];
    if (withLine)
        std::snprintf(position, sizeof position, "%d:%d+%d", int{r.line}, int{r.column},
                      int{r.length});
    else
        std::snprintf(position, sizeof position, ":%d+%d", int{r.column}, int{r.length});
    char text[96];
    std::snprintf(text, sizeof text, "%5d  %-32s %s\n", index, what.c_str(), position);
    out += text;
}

void addLabels(const compiler::Program& listed, std::string& out, int index) {
    // User instructions are numbered from 1, so slot 0 is not looked at.
    for (int n = 1; n <= listed.userInstructionCount(); ++n)
        if (listed.userInstructions[n].entry == index)
            out += utf8(listed.userInstructions[n].name) + ":\n";
    if (listed.mainEntry == index) out += "main:\n";
}

std::string calledName(const compiler::Program& listed, int number) {
    if (number < 1 || number > listed.userInstructionCount()) return "?";
    return utf8(listed.userInstructions[number].name);
}

// Lists the record at index and its operand records; gives the index of the next instruction.
int addInstruction(const compiler::Program& listed, std::string& out, int index) {
    int code = listed.instructions[index].opcode;
    addLine(listed, out, index, opcodeName(code), true);
    auto operand = [&](int at, const char* label) {
        // The count check keeps a list that ends in the middle of an instruction from being read
        // past its last record.
        if (at < listed.instructionCount())
            addLine(listed, out, at,
                    std::string("  ") + label + " " + std::to_string(listed.instructions[at].line),
                    false);
    };
    auto test = [&](int at) {
        if (at < listed.instructionCount())
            addLine(listed, out, at, "  test " + opcodeName(listed.instructions[at].opcode), true);
    };
    switch (code) {
        case compiler::OpCall:
            if (index + 1 < listed.instructionCount()) {
                int number = listed.instructions[index + 1].opcode;
                addLine(listed, out, index + 1,
                        "  number " + std::to_string(number) + " " + calledName(listed, number),
                        true);
            }
            return index + 2;
        case compiler::OpIf:
            test(index + 1);
            operand(index + 2, "else");
            return index + 3;
        case compiler::OpWhile:
            test(index + 1);
            operand(index + 2, "exit");
            return index + 3;
        case compiler::OpJump:
            operand(index + 1, "to");
            return index + 2;
        case compiler::OpIterate:
            operand(index + 1, "count");
            operand(index + 2, "exit");
            return index + 3;
        default:
            return index + 1;
    }
}

}  // namespace

std::string disassemble(const compiler::Program& program) {
    std::string out;
    // The index returned may pass the count when the last instruction is cut short; the loop then
    // ends.
    for (int index = 0; index < program.instructionCount();) {
        addLabels(program, out, index);
        index = addInstruction(program, out, index);
    }
    return out;
}

}  // namespace compiler_testing
