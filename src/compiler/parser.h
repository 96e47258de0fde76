#pragma once
// The parser: one pass of recursive descent over the scanner's words, writing the records of
// each construct as it reads them and patching forward jumps once their targets are known.
// Only the first message is kept. After it the rules give up and return, an enclosing rule
// perhaps reading a few more words on the way (its later messages are dropped); only a full
// array lets the parse go on to the end of the text, writing nothing more.

#include <optional>
#include <vector>

#include "compiler/compile_errors.h"
#include "compiler/instruction_code.h"
#include "compiler/keywords.h"
#include "compiler/scanner.h"
#include "platform/text.h"

namespace compiler {

struct CompileResult {
    bool compiled = false;  // well-formed, without any message
    Program program;        // complete only when compiled
    std::optional<Diagnostic> diagnostic;
};

// One compile of one text, with all its state: the scanner over the lines, the program being
// written and the first message. Nothing is shared between compiles, so compiles on several
// threads at once do not meet. Each rule of the grammar is one member function, entered with
// the construct's first word as the current word; it gives true when it compiled the
// construct, and false either without a word said (the word does not begin the construct) or
// after a message. The rules recurse as deep as the text nests: compile on a large stack.
class Compiler {
  public:
    // The lines (CP437, without line ends) are kept by the caller until the compile ends.
    explicit Compiler(const std::vector<platform::Text>& lines);

    // Compiles the whole text, once. Draws nothing and reads nothing but the lines.
    CompileResult compile();
    // Where the compile left the scanner.
    const Scanner& scanner() const { return words; }

  private:
    bool reportError(const platform::Text& message) {
        return errors.report(message, words.position());
    }
    void emitInstruction(std::uint8_t opcode);
    void emitOperand(std::int16_t value);
    void nextWord() { words.nextWord(); }
    bool currentIs(Keyword keyword) const { return words.is(keyword); }

    bool readCount(std::int16_t& count) const;
    bool isTerminator() const;
    bool parsePrimitive();
    bool parseCall();
    bool parseTest();
    bool parseBody();
    void parseStatementList();
    bool parseBlock();
    bool parseStatementOrBlock();
    bool parseIf();
    bool parseLoopBody();
    bool parseIterate();
    bool parseWhile();
    bool parseStatement();
    bool registerUserInstruction();
    bool parseDefinition();
    bool parseEndOfProgram();
    bool parseProgram();

    Scanner words;
    FirstError errors;
    ProgramWriter code;
};

// The program text given as its lines, compiled.
inline CompileResult compile(const std::vector<platform::Text>& lines) {
    return Compiler(lines).compile();
}

}  // namespace compiler
