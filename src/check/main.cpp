// karel-check: grades Karel programs on a world without the screen, for teachers.
#include <iostream>
#include <string>
#include <vector>

#include "check/grader.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return check::runCheck(arguments, std::cout, std::cerr);
}
