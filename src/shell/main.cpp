// Karel reads no command line, no settings and no environment of its own.
#include "platform/terminal_console.h"
#include "shell/program.h"

int main() { return platform::runInTerminal(shell::runKarel); }
