// karel-check: grades Karel programs on a world without the screen, for teachers.
#include <iostream>
#include <string>
#include <vector>

#include "check/grader.h"
#include "platform/large_stack_thread.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    int status = 2;
    // Deeply nested programs compile on a large stack, whatever the shell's limit.
    platform::runWithLargeStack([&] { status = check::runCheck(arguments, std::cout, std::cerr); });
    return status;
}
