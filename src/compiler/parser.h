#pragma once
// The parser: one pass of recursive descent over the scanner's words, writing the records of
// each construct as it reads them and patching forward jumps once their targets are known.
// After the first error it goes on silently to the end of the text; only the first message
// is shown.

namespace compiler {

// Compiles the whole text from the state resetCompiler leaves. False when the program is not
// well-formed (a message has been shown).
bool parseProgram();

// Start of a compile: empty tables, scanner before line 1, stopFlag clear.
void resetCompiler();
// resetCompiler and parseProgram: true when the program compiled without any message.
bool compileProgram();

}  // namespace compiler
