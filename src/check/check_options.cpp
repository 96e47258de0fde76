#include "check/check_options.h"

#include <charconv>

namespace check {

const char* const UsageText =
    "Usage: karel-check [options] WORLD.KAR PROGRAM.KGB...\n"
    "\n"
    "Runs each Karel program on the world from its start, at full speed and without the\n"
    "screen, and prints one line per program: the file, the outcome (the system's own\n"
    "message), the number of instructions carried out, Karel's final place as grid x and y\n"
    "and as street/avenue, heading and beeper bag.\n"
    "\n"
    "Options:\n"
    "  --max-steps N        stop a run after N paced instructions and loop iterations\n"
    "                       (default 10000000); the outcome is then \"askelraja ylittyi\"\n"
    "  --expect GOAL.KAR    compare each final world with GOAL.KAR: the beepers on every\n"
    "                       intersection and Karel's place and heading; prints \"oikein\"\n"
    "                       or \"väärin\" with the places that differ\n"
    "  --ignore-karel       with --expect, compare the beepers only\n"
    "  --show               draw the final world below each line\n"
    "  --save-final FILE    write the final world as a world file (one program only)\n"
    "  --help               print this text\n"
    "\n"
    "Exit status: 0 when every program compiled, ran without a failure and (with --expect)\n"
    "matched; 1 when any result was wrong or a run failed; 2 for a usage error or a file\n"
    "that cannot be read.\n";

namespace {

bool parseCount(const std::string& text, std::int64_t& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && value > 0;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    Options& o = parsed.options;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        bool hasValue = i + 1 < arguments.size();
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--ignore-karel") {
            o.ignoreKarel = true;
        } else if (a == "--show") {
            o.show = true;
        } else if (a == "--max-steps" || a == "--expect" || a == "--save-final") {
            if (!hasValue) {
                parsed.error = a + " needs a value";
                return parsed;
            }
            const std::string& value = arguments[++i];
            if (a == "--max-steps" && !parseCount(value, o.maxSteps)) {
                parsed.error = "--max-steps needs a positive whole number, not \"" + value + "\"";
                return parsed;
            }
            if (a == "--expect") o.goalFile = value;
            if (a == "--save-final") o.saveFinal = value;
        } else if (a == "--") {
            files.insert(files.end(), arguments.begin() + static_cast<long>(i) + 1,
                         arguments.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            parsed.error = "unknown option " + a;
            return parsed;
        } else {
            files.push_back(a);
        }
    }
    if (o.help) return parsed;
    if (files.size() < 2) {
        parsed.error = "give a world file and at least one program file";
        return parsed;
    }
    o.worldFile = files.front();
    o.programFiles.assign(files.begin() + 1, files.end());
    if (o.saveFinal && o.programFiles.size() != 1) {
        parsed.error = "--save-final takes exactly one program";
        return parsed;
    }
    if (o.ignoreKarel && !o.goalFile) {
        parsed.error = "--ignore-karel needs --expect";
        return parsed;
    }
    return parsed;
}

}  // namespace check
