#pragma once
// Commands run through /bin/sh, for the tests that drive the built programs and tools the way a
// user's shell does.

#include <filesystem>
#include <string>

namespace testing_support {

struct ShellOutcome {
    int status = -1;  // the exit status; -1 when the command ended by a signal or never ran
    std::string out;
};

// What the command writes on standard output, and its exit status.
ShellOutcome runCommand(const std::string& command);
// The same with standard error joined to standard output.
ShellOutcome shell(const std::string& command);

// The path as one word of a command, whatever characters it holds.
std::string shellWord(const std::filesystem::path& path);

}  // namespace testing_support
