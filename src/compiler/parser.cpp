#include "compiler/parser.h"

#include <optional>
#include <utility>

#include "compiler/compile_errors.h"
#include "compiler/compile_messages.h"
#include "compiler/instruction_code.h"
#include "compiler/keywords.h"
#include "compiler/scanner.h"
#include "platform/large_stack_thread.h"
#include "platform/numbers.h"

namespace compiler {

using namespace messages;

Compiler::Compiler(const std::vector<platform::Text>& lines)
    : words(lines), errors(static_cast<int>(lines.size())) {}

// A record stamped with the current word; a full array is reported once.
void Compiler::emitInstruction(std::uint8_t opcode) {
    if (!code.emitInstruction(opcode, words.position())) reportError(ProgramTooLarge);
}

void Compiler::emitOperand(std::int16_t value) {
    if (!code.emitOperand(value, words.position())) reportError(ProgramTooLarge);
}

// count: ["+" | "-"] (decimal digits | "$" hexadecimal digits)
// The count lives in a 16-bit operand: one outside -32768..32767 is refused rather than
// stored as some other number.
bool Compiler::readCount(std::int16_t& count) const {
    std::optional<std::int32_t> value = platform::parseNumber(words.word(), -32768, 32767);
    if (!value) return false;
    count = static_cast<std::int16_t>(*value);
    return true;
}

// terminator: ";" | END | ELSE | END-OF-EXECUTION | END-OF-PROGRAM
bool Compiler::isTerminator() const {
    return words.isSemicolon() || currentIs(KwEnd) || currentIs(KwElse) ||
           currentIs(KwEndOfExecution) || currentIs(KwEndOfProgram);
}

// primitive: MOVE | TURNLEFT | PICKBEEPER | PUTBEEPER | TURNOFF
bool Compiler::parsePrimitive() {
    const KeywordEntry& entry = KeywordTable[words.keyword()];
    if (entry.role != WordRole::Primitive) return false;
    emitInstruction(entry.code);
    return true;
}

// call: the name of a new instruction already in the table
bool Compiler::parseCall() {
    int number = code.findUserInstruction(words.word());
    if (number == 0) return false;
    emitInstruction(OpCall);
    emitInstruction(static_cast<std::uint8_t>(number));
    return true;
}

// test: one of the 18 test words, FRONT-IS-CLEAR .. NO-BEEPERS-IN-BEEPERBAG
bool Compiler::parseTest() {
    const KeywordEntry& entry = KeywordTable[words.keyword()];
    if (entry.role != WordRole::Test) return reportError(BadTest);
    emitInstruction(entry.code);
    return true;
}

// body: statement-or-block terminator (the terminator is left for the enclosing rule)
bool Compiler::parseBody() {
    nextWord();
    if (!parseStatementOrBlock()) return false;
    nextWord();
    return isTerminator() || reportError(NoTerminator);
}

// statement-list: [statement {";" statement}] [";"]
void Compiler::parseStatementList() {
    while (parseStatement() && words.nextIsSemicolon()) nextWord();
    if (!words.isReservedWord()) reportError(TypingError);
}

// block: BEGIN statement-list END
bool Compiler::parseBlock() {
    if (!currentIs(KwBegin)) return reportError(NoBegin);
    nextWord();
    parseStatementList();
    return currentIs(KwEnd) || reportError(NoEndOfBlock);
}

// statement-or-block: statement | block
bool Compiler::parseStatementOrBlock() { return parseStatement() || parseBlock(); }

// if: IF test THEN statement-or-block (ELSE body | terminator)
bool Compiler::parseIf() {
    if (!currentIs(KwIf)) return false;
    emitInstruction(OpIf);
    nextWord();
    if (!parseTest()) return false;
    int falseTarget = code.nextIndex();
    emitInstruction(OpOperand);
    nextWord();
    if (!currentIs(KwThen)) return reportError(NoThen);
    nextWord();
    if (!parseStatementOrBlock()) return false;
    code.patchTarget(falseTarget);
    if (words.nextIsSemicolon()) {
        words.pushBackWord();
        return true;
    }
    if (!currentIs(KwElse)) {
        bool ended = isTerminator() || reportError(NoElseOrTerminator);
        words.pushBackWord();
        return ended;
    }
    emitInstruction(OpJump);
    int endTarget = code.nextIndex();
    emitInstruction(OpOperand);
    code.patchTarget(falseTarget);
    if (!parseBody()) return false;
    code.patchTarget(endTarget);
    words.pushBackWord();
    return true;
}

// loop body: [exit target] body OpReturn; the target is the record after the OpReturn
bool Compiler::parseLoopBody() {
    int exitTarget = code.nextIndex();
    emitInstruction(OpOperand);
    if (!parseBody()) return false;
    emitInstruction(OpReturn);
    code.patchTarget(exitTarget);
    words.pushBackWord();
    return true;
}

// iterate: ITERATE count TIMES body
bool Compiler::parseIterate() {
    if (!currentIs(KwIterate)) return false;
    emitInstruction(OpIterate);
    nextWord();
    std::int16_t count = 0;
    if (!readCount(count)) return reportError(BadCount);
    emitOperand(count);
    nextWord();
    if (!currentIs(KwTimes)) return reportError(NoTimes);
    return parseLoopBody();
}

// while: WHILE test DO body
bool Compiler::parseWhile() {
    if (!currentIs(KwWhile)) return false;
    emitInstruction(OpWhile);
    nextWord();
    if (!parseTest()) return false;
    nextWord();
    if (!currentIs(KwDo)) return reportError(NoDo);
    return parseLoopBody();
}

// statement: if | while | iterate | primitive | call
// Every level of nesting passes here, so this is where a stack too small for the program
// stops the descent with a message instead of overflowing.
bool Compiler::parseStatement() {
    if (platform::stackRunningOut()) return reportError(NestedTooDeeply);
    return parseIf() || parseWhile() || parseIterate() || parsePrimitive() || parseCall();
}

// name: a letter, then letters, digits and "-"; not reserved, not defined before
bool Compiler::registerUserInstruction() {
    if (const platform::Text* problem = words.nameProblem()) return reportError(*problem);
    if (code.findUserInstruction(words.word()) != 0) return reportError(DefinedTwice);
    if (words.isReservedWord()) return reportError(ReservedName);
    if (code.userInstructionCount() == MaxUserInstructions) return reportError(TooManyDefinitions);
    code.addUserInstruction(words.word());
    return true;
}

// definition: DEFINE-NEW-INSTRUCTION name AS body ";"  (the ";" may be the body's terminator)
bool Compiler::parseDefinition() {
    if (!currentIs(KwDefineNewInstruction)) return false;
    nextWord();
    if (!registerUserInstruction()) return false;
    nextWord();
    if (!currentIs(KwAs)) return reportError(NoAs);
    if (!parseBody()) return false;
    emitInstruction(OpReturn);
    return words.isSemicolon() || words.nextIsSemicolon() || reportError(NoSemicolon);
}

// end-of-program: END-OF-PROGRAM, then the end of the text
bool Compiler::parseEndOfProgram() {
    if (!currentIs(KwEndOfProgram)) return reportError(NoEndOfProgram);
    nextWord();
    if (!words.atEndOfText()) return reportError(WordsAfterEnd);
    emitInstruction(OpReturn);
    return true;
}

// program: BEGINNING-OF-PROGRAM (statement-list | definition {definition}
//          BEGINNING-OF-EXECUTION statement-list END-OF-EXECUTION) end-of-program
bool Compiler::parseProgram() {
    nextWord();
    if (!currentIs(KwBeginningOfProgram)) return reportError(NoBeginningOfProgram);
    nextWord();
    if (!parseDefinition()) {
        parseStatementList();
        return parseEndOfProgram();
    }
    do nextWord();
    while (parseDefinition());
    if (!currentIs(KwBeginningOfExecution)) return reportError(NoBeginningOfExecution);
    code.setMainEntry();
    nextWord();
    parseStatementList();
    if (!currentIs(KwEndOfExecution)) return reportError(NoEndOfExecution);
    nextWord();
    return parseEndOfProgram();
}

CompileResult Compiler::compile() {
    const bool wellFormed = parseProgram();
    CompileResult result;
    result.compiled = wellFormed && !errors.reported();
    result.program = code.take();
    result.diagnostic = errors.diagnostic();
    return result;
}

}  // namespace compiler
