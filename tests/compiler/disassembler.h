#pragma once
// A readable listing of the compiled program, for tests: one line per record, with labels at
// the entries of the new instructions and of the main program.

#include <string>

namespace compiler_testing {

// Lists instructions[0 .. instructionCount-1] as the parser laid them out.
std::string disassemble();

}  // namespace compiler_testing
