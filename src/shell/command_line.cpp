/*
 * Decides from the argument list alone whether the program starts, writing its answer to the
 * streams the caller passes in. An option counts only when it is the sole argument. Any other
 * non-empty list ends in a single complaint line on err and the usage status.
 */
#include "shell/command_line.h"

namespace shell {

namespace {

const char* const HelpText =
    "Usage: karel [--help | --version]\n"
    "\n"
    "Karel is a full-screen teaching environment for the Karel robot language, in Finnish,\n"
    "on an 80x25 terminal. Started without arguments it opens its main menu; programs\n"
    "(*.KGB) and worlds (*.KAR) are loaded and saved relative to the current directory.\n"
    "\n"
    "  --help      print this text and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "Keys in the main menu: F1 world, F2 program text, F3 run, F4 reset the world,\n"
    "Ctrl+A help, Ctrl+P quit. See karel(1); programs are graded with karel-check(1).\n";

}  // namespace

CommandLineResult handleCommandLine(const std::vector<std::string>& arguments,
                                    const std::string& version, std::ostream& out,
                                    std::ostream& err) {
    if (arguments.empty()) return {true, 0};
    if (arguments.size() == 1 && arguments[0] == "--help") {
        out << HelpText;
        return {false, 0};
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        out << version << '\n';
        return {false, 0};
    }
    // This wording stands when each argument is a known option, as in "--help --version" or
    // "--help" given twice. Otherwise the loop replaces it with the first unknown one: "--help x
    // y" complains about x.
    std::string complaint = "too many arguments";
    for (const std::string& a : arguments) {
        if (a != "--help" && a != "--version") {
            complaint = "unknown argument '" + a + "'";
            break;
        }
    }
    err << "karel: " << complaint << " (usage: karel [--help | --version])\n";
    return {false, UsageErrorStatus};
}

}  // namespace shell
