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

namespace {

using namespace messages;

bool parseStatement();
bool parseStatementOrBlock();

// count: ["+" | "-"] (decimal digits | "$" hexadecimal digits)
// The count lives in a 16-bit operand: one outside -32768..32767 is refused rather than
// stored as some other number.
bool readCount(std::int16_t& count) {
    std::optional<std::int32_t> value = platform::parseNumber(currentWord, -32768, 32767);
    if (!value) return false;
    count = static_cast<std::int16_t>(*value);
    return true;
}

// terminator: ";" | END | ELSE | END-OF-EXECUTION | END-OF-PROGRAM
bool isTerminator() {
    return currentIsSemicolon() || currentIs(KwEnd) || currentIs(KwElse) ||
           currentIs(KwEndOfExecution) || currentIs(KwEndOfProgram);
}

// primitive: MOVE | TURNLEFT | PICKBEEPER | PUTBEEPER | TURNOFF
bool parsePrimitive() {
    const KeywordEntry& entry = KeywordTable[keywordOf(currentWord)];
    if (entry.role != WordRole::Primitive) return false;
    emitInstruction(entry.code);
    return true;
}

// call: the name of a new instruction already in the table
bool parseCall() {
    int number = findUserInstruction();
    if (number == 0) return false;
    emitInstruction(OpCall);
    emitInstruction(static_cast<std::uint8_t>(number));
    return true;
}

// test: one of the 18 test words, FRONT-IS-CLEAR .. NO-BEEPERS-IN-BEEPERBAG
bool parseTest() {
    const KeywordEntry& entry = KeywordTable[keywordOf(currentWord)];
    if (entry.role != WordRole::Test) return reportError(BadTest);
    emitInstruction(entry.code);
    return true;
}

// body: statement-or-block terminator (the terminator is left for the enclosing rule)
bool parseBody() {
    nextWord();
    if (!parseStatementOrBlock()) return false;
    nextWord();
    return isTerminator() || reportError(NoTerminator);
}

// statement-list: [statement {";" statement}] [";"]
void parseStatementList() {
    while (parseStatement() && nextIsSemicolon()) nextWord();
    if (!isReservedWord()) reportError(TypingError);
}

// block: BEGIN statement-list END
bool parseBlock() {
    if (!currentIs(KwBegin)) return reportError(NoBegin);
    nextWord();
    parseStatementList();
    return currentIs(KwEnd) || reportError(NoEndOfBlock);
}

// statement-or-block: statement | block
bool parseStatementOrBlock() { return parseStatement() || parseBlock(); }

// if: IF test THEN statement-or-block (ELSE body | terminator)
bool parseIf() {
    if (!currentIs(KwIf)) return false;
    emitInstruction(OpIf);
    nextWord();
    if (!parseTest()) return false;
    int falseTarget = nextIndex();
    emitInstruction(OpOperand);
    nextWord();
    if (!currentIs(KwThen)) return reportError(NoThen);
    nextWord();
    if (!parseStatementOrBlock()) return false;
    patchTarget(falseTarget);
    if (nextIsSemicolon()) {
        pushBackWord();
        return true;
    }
    if (!currentIs(KwElse)) {
        bool ended = isTerminator() || reportError(NoElseOrTerminator);
        pushBackWord();
        return ended;
    }
    emitInstruction(OpJump);
    int endTarget = nextIndex();
    emitInstruction(OpOperand);
    patchTarget(falseTarget);
    if (!parseBody()) return false;
    patchTarget(endTarget);
    pushBackWord();
    return true;
}

// loop body: [exit target] body OpReturn; the target is the record after the OpReturn
bool parseLoopBody() {
    int exitTarget = nextIndex();
    emitInstruction(OpOperand);
    if (!parseBody()) return false;
    emitInstruction(OpReturn);
    patchTarget(exitTarget);
    pushBackWord();
    return true;
}

// iterate: ITERATE count TIMES body
bool parseIterate() {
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
bool parseWhile() {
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
bool parseStatement() {
    if (platform::stackRunningOut()) return reportError(NestedTooDeeply);
    return parseIf() || parseWhile() || parseIterate() || parsePrimitive() || parseCall();
}

// name: a letter, then letters, digits and "-"; not reserved, not defined before
bool registerUserInstruction() {
    if (!checkNameCharacters()) return false;
    if (findUserInstruction() != 0) return reportError(DefinedTwice);
    if (isReservedWord()) return reportError(ReservedName);
    if (compiled.userInstructionCount() == MaxUserInstructions)
        return reportError(TooManyDefinitions);
    UserInstruction& added = compiled.userInstructions.emplace_back();
    added.name.assign(currentWord, 0, MaxNameLength);
    added.entry = static_cast<std::int16_t>(nextIndex());
    return true;
}

// definition: DEFINE-NEW-INSTRUCTION name AS body ";"  (the ";" may be the body's terminator)
bool parseDefinition() {
    if (!currentIs(KwDefineNewInstruction)) return false;
    nextWord();
    if (!registerUserInstruction()) return false;
    nextWord();
    if (!currentIs(KwAs)) return reportError(NoAs);
    if (!parseBody()) return false;
    emitInstruction(OpReturn);
    return currentIsSemicolon() || nextIsSemicolon() || reportError(NoSemicolon);
}

// end-of-program: END-OF-PROGRAM, then the end of the text
bool parseEndOfProgram() {
    if (!currentIs(KwEndOfProgram)) return reportError(NoEndOfProgram);
    nextWord();
    if (!atEndOfText()) return reportError(WordsAfterEnd);
    emitInstruction(OpReturn);
    return true;
}

}  // namespace

// program: BEGINNING-OF-PROGRAM (statement-list | definition {definition}
//          BEGINNING-OF-EXECUTION statement-list END-OF-EXECUTION) end-of-program
bool parseProgram() {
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
    compiled.mainEntry = static_cast<std::int16_t>(nextIndex());
    nextWord();
    parseStatementList();
    if (!currentIs(KwEndOfExecution)) return reportError(NoEndOfExecution);
    nextWord();
    return parseEndOfProgram();
}

CompileResult compile(const std::vector<platform::Text>& lines) {
    resetScanner(lines);
    resetInstructionTables();
    resetReports(static_cast<int>(lines.size()));
    bool wellFormed = parseProgram();
    CompileResult result;
    result.compiled = wellFormed && !reported();
    result.program = std::move(compiled);
    if (reported()) result.diagnostic = firstDiagnostic();
    return result;
}

}  // namespace compiler
