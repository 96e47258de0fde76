/*
 * Runs a command through popen, gathers its output to the end and turns the wait status into an
 * exit status.
 */
#include "support/shell_command.h"

#include <sys/wait.h>

#include <cstdio>

namespace testing_support {

ShellOutcome runCommand(const std::string& command) {
    ShellOutcome result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    // Closed after the output has ended, since pclose waits for the command.
    int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

ShellOutcome shell(const std::string& command) { return runCommand(command + " 2>&1"); }

std::string shellWord(const std::filesystem::path& path) {
    std::string word = "'";
    for (char c : path.string()) {
        // Single quotes cannot hold a quote, so it's becomes 'it'\''s'.
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    return word + "'";
}

}  // namespace testing_support
