/*
 * Turns the command line of karel-check into an Options value, or into an error text for the first
 * thing found wrong. parseOptions splits an argument into a name and an attached value, sets the
 * flags itself and hands options with a value to setValue, which relies on the small parsers above
 * it. File names collect in order, the world first and then the programs. Rules about combinations
 * wait until after the loop, so the order of the options does not matter to them.
 */
#include "check/check_options.h"

#include <charconv>
#include <utility>

namespace check {

// The header declares this extern; without that include, a const at namespace scope would be
// private to this source. The default of 10000000 steps is typed out here and has to follow
// DefaultMaxSteps by hand.
const char* const UsageText =
    "Usage: karel-check [options] WORLD.KAR PROGRAM.KGB|DIRECTORY...\n"
    "\n"
    "Runs each Karel program on the world from its start, at full speed and without the\n"
    "screen, and prints one line per program: the file, the outcome (the system's own\n"
    "message), the number of instructions carried out, Karel's final place as grid x and y\n"
    "and as its row from the bottom and column from the left, heading and beeper bag.\n"
    "A directory stands for every *.KGB file in it (case aside), in the order of their\n"
    "names.\n"
    "\n"
    "Options:\n"
    "  --expect GOAL.KAR    compare each final world with GOAL.KAR: the beepers on every\n"
    "                       intersection and Karel's place and heading; prints \"oikein\"\n"
    "                       or \"väärin\" with the places that differ\n"
    "  --expect-goal        compare with the world's own goal: the goal world file beside\n"
    "                       it with the extension TAVOITE (01SEINA.TAVOITE for\n"
    "                       01SEINA.KAR), as karel shows after a run\n"
    "  --ignore-karel       with --expect or --expect-goal, compare the beepers only\n"
    "  --max-steps N        stop a run after N paced instructions and loop iterations\n"
    "                       (default 10000000); the outcome is then \"askelraja ylittyi\"\n"
    "  --timeout SECONDS    stop a run after SECONDS of time (a decimal number); the\n"
    "                       outcome is then \"aikaraja ylittyi\"\n"
    "  --format FORMAT      text (the default), csv (a header row, one row per program),\n"
    "                       json (one JSON object per line and program), tap (TAP 13) or\n"
    "                       junit (JUnit XML, one test case per program)\n"
    "  -j, --jobs N         grade N programs at once (default: in worker processes, one per\n"
    "                       processor, once the programs take long enough for them to pay\n"
    "                       off); the results are the same and in the same order for every N\n"
    "  --show               draw the final world below each line (text format)\n"
    "  --save-final FILE    write the final world as a world file (one program only)\n"
    "  -h, --help           print this text\n"
    "  --version            print the version\n"
    "\n"
    "A long option's value may also follow an \"=\" (--format=csv); -j4 is -j 4.\n"
    "\n"
    "Exit status: 0 when every program compiled, ran without a failure and (with --expect or\n"
    "--expect-goal) matched; 1 when any result was wrong or a run failed; 2 for a usage\n"
    "error, a file that cannot be read (a missing goal too) or results that could not be\n"
    "written.\n";

namespace {

// from_chars skips no blanks and takes no plus sign, and the test against end refuses trailing
// characters, so " 12" and "12x" both fail. A number too large for 64 bits is an error, not a
// wrapped value. Refused text may still have changed value: "12x" leaves 12 in it.
bool parseCount(const std::string& text, std::int64_t& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && value > 0;
}

bool parseSeconds(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    // The fixed format takes no exponent: "1e3" stops at the e and is refused. from_chars also
    // reads "inf" and "nan"; the range test drops both, since inf exceeds the maximum and nan
    // compares false.
    auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    return error == std::errc() && stop == end && value > 0 && value <= MaxTimeoutSeconds;
}

bool parseFormat(const std::string& text, Format& format) {
    const std::pair<const char*, Format> names[] = {{"text", Format::Text},
                                                    {"csv", Format::Csv},
                                                    {"json", Format::Json},
                                                    {"tap", Format::Tap},
                                                    {"junit", Format::Junit}};
    for (const auto& [name, value] : names)
        if (text == name) {
            format = value;
            return true;
        }
    return false;
}

// Has to agree with the branches of setValue, whose last else stores the value as the save-final
// file. An option listed here without its own branch there would overwrite that name.
bool takesValue(const std::string& option) {
    return option == "--max-steps" || option == "--expect" || option == "--save-final" ||
           option == "--format" || option == "--timeout" || option == "--jobs" || option == "-j";
}

// The value of an option, or the reason it is refused.
std::string setValue(Options& o, const std::string& option, const std::string& value) {
    const std::string quoted = " \"" + printable(value) + "\"";
    std::int64_t count = 0;
    double seconds = 0;
    if (option == "--max-steps") {
        if (!parseCount(value, o.maxSteps))
            return "--max-steps needs a positive whole number, not" + quoted;
    } else if (option == "--jobs" || option == "-j") {
        if (!parseCount(value, count))
            return option + " needs a positive whole number, not" + quoted;
        o.jobs = static_cast<std::size_t>(count);
    } else if (option == "--timeout") {
        // The 86400 in the message repeats MaxTimeoutSeconds and must change with it.
        if (!parseSeconds(value, seconds))
            return "--timeout needs a number of seconds above 0 (at most 86400), not" + quoted;
        o.timeoutSeconds = seconds;
    } else if (option == "--format") {
        if (!parseFormat(value, o.format))
            return "--format is text, csv, json, tap or junit, not" + quoted;
    } else if (option == "--expect") {
        o.goalFile = value;
    } else {
        o.saveFinal = value;
    }
    return "";
}

}  // namespace

// When error is not empty, the options are only partly filled and not for use. An option given
// twice keeps its last value.
ParsedOptions parseOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    Options& o = parsed.options;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string a = arguments[i];
        std::optional<std::string> value;
        // Only the first = splits, so --expect=a=b.KAR gives the value a=b.KAR. With --format= the
        // value is empty but present, so it is refused as a format and the next argument is not
        // taken in its place.
        if (std::size_t equals = a.find('='); a.starts_with("--") && equals != std::string::npos) {
            value = a.substr(equals + 1);
            a.resize(equals);
        } else if (a.starts_with("-j") && a.size() > 2) {
            value = a.substr(2);
            a = "-j";
        }
        // A value attached to a flag is an error instead of being dropped. For an unknown option
        // the message shows the whole argument, value included.
        if (value && !takesValue(a)) {
            bool known = a == "--help" || a == "--version" || a == "--show" ||
                         a == "--ignore-karel" || a == "--expect-goal";
            parsed.error =
                known ? a + " takes no value" : "unknown option " + printable(arguments[i]);
            return parsed;
        }
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--ignore-karel") {
            o.ignoreKarel = true;
        } else if (a == "--expect-goal") {
            o.expectGoal = true;
        } else if (a == "--show") {
            o.show = true;
        } else if (takesValue(a)) {
            if (!value && i + 1 >= arguments.size()) {
                parsed.error = a + " needs a value";
                return parsed;
            }
            // The next argument is taken whatever it looks like: --max-steps -5 is refused by
            // parseCount, while --expect --show names a goal file called --show.
            parsed.error = setValue(o, a, value ? *value : arguments[++i]);
            if (!parsed.error.empty()) return parsed;
        } else if (a == "--") {
            files.insert(files.end(), arguments.begin() + static_cast<long>(i) + 1,
                         arguments.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone - is too short for this branch and counts as a file name.
            parsed.error = "unknown option " + printable(a);
            return parsed;
        } else {
            files.push_back(a);
        }
    }
    // Help and version need no files, so the checks below are skipped. A mistake found in the loop
    // has already returned, even one that follows --help.
    if (o.help || o.version) return parsed;
    if (files.size() < 2) {
        parsed.error = "give a world file and at least one program file";
        return parsed;
    }
    o.worldFile = files.front();
    o.programFiles.assign(files.begin() + 1, files.end());
    // Counts names as typed: a directory is one name here.
    if (o.saveFinal && o.programFiles.size() != 1) {
        parsed.error = "--save-final takes exactly one program";
        return parsed;
    }
    if (o.expectGoal && o.goalFile) {
        parsed.error = "--expect and --expect-goal exclude each other";
        return parsed;
    }
    if (o.ignoreKarel && !o.goalFile && !o.expectGoal) {
        parsed.error = "--ignore-karel needs --expect or --expect-goal";
        return parsed;
    }
    if (o.show && o.format != Format::Text) {
        parsed.error = "--show draws the world in the text format only";
        return parsed;
    }
    return parsed;
}

}  // namespace check
