#pragma once
// Runs and grades programs on a world with the same compiler, interpreter and file readers as
// the karel program, without any console: no screen, no keys, no pauses.

#include <ostream>
#include <string>
#include <vector>

namespace check {

// The whole command: prints each program's result to out in the chosen format and in the order
// of the arguments, problems to err. Returns the exit status: 0 all well, 1 a wrong result or a
// failed run, 2 a usage error, a file that cannot be read or results that could not be written.
int runCheck(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace check
