// Karel on a web page: the same program as in the terminal, with the page as its console.
#include "platform/web_console.h"
#include "shell/program.h"

int main() { return platform::runInBrowser(shell::runKarel); }
