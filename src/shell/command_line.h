#pragma once
// Karel's whole command line: --help or --version, or nothing. Both answers go to standard
// output so that they work without a terminal (in a pipe, from a package script).

#include <ostream>
#include <string>
#include <vector>

namespace shell {

constexpr int UsageErrorStatus = 2;

struct CommandLineResult {
    bool startProgram;  // no arguments: run Karel on the terminal
    int exitStatus;     // otherwise end at once with this status
};

// Answers the arguments (without the program name) on out or err; version is the text that
// --version prints.
CommandLineResult handleCommandLine(const std::vector<std::string>& arguments,
                                    const std::string& version, std::ostream& out,
                                    std::ostream& err);

}  // namespace shell
