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
#include "platform/text.h"

namespace compiler {

struct CompileResult {
    bool compiled = false;  // well-formed, without any message
    Program program;        // complete only when compiled
    std::optional<Diagnostic> diagnostic;
};

// Compiles the program text given as its lines (CP437, without line ends). Draws nothing and
// reads nothing else. The rules recurse as deep as the text nests: call it on a large stack.
CompileResult compile(const std::vector<platform::Text>& lines);

// Compiles the whole text from the state compile sets up. False when the program is not
// well-formed.
bool parseProgram();

}  // namespace compiler
