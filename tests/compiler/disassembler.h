#pragma once
// A readable listing of the compiled program, for tests: one line per record, with labels at
// the entries of the new instructions and of the main program.

#include <string>

#include "compiler/instruction_code.h"

namespace compiler_testing {

// Lists the program's records as the parser laid them out.
std::string disassemble(const compiler::Program& program);

}  // namespace compiler_testing
