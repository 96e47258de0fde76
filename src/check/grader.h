#pragma once
// Runs and grades programs on a world with the same compiler, interpreter and file readers as
// the karel program, on the headless console: no screen, no pauses.

#include <ostream>
#include <string>
#include <vector>

namespace check {

// The whole command: prints one line per program to out, problems to err. Returns the exit
// status: 0 all well, 1 a wrong result or a failed run, 2 a usage error or unreadable file.
int runCheck(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace check
