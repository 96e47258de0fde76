// Karel reads no settings and no environment of its own; its only arguments are --help and
// --version, answered before the terminal is touched.
#include <iostream>
#include <string>
#include <vector>

#include "platform/terminal_console.h"
#include "shell/command_line.h"
#include "shell/program.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const shell::CommandLineResult answer =
        shell::handleCommandLine(arguments, "karel " KAREL_VERSION, std::cout, std::cerr);
    if (!answer.startProgram) return answer.exitStatus;
    shell::Karel karel;
    return platform::runInTerminal(karel);
}
