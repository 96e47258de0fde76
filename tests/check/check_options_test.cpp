/*
 * Hands argument lists straight to parseOptions and checks what comes back: an error text and a
 * set of options. An empty error means the line was accepted, so most tests of accepted lines
 * assert that first and stop there if it fails, before looking at single options. Refused lines
 * sit in one table that pairs arguments with the full message. The file names are only words here;
 * no test creates such a file.
 */
#include "check/check_options.h"

#include <gtest/gtest.h>

namespace {

using check::parseOptions;

// The first word that is neither an option nor an option's value is the world, and later ones are
// programs in the order given. 500 and goal.kar must be consumed by the options before them, or
// they would show up among the files.
TEST(CheckOptions, WorldThenProgramsWithOptionsAnywhere) {
    auto p = parseOptions({"--max-steps", "500", "w.kar", "a.kgb", "--show", "b.kgb", "--expect",
                           "goal.kar", "--ignore-karel"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.worldFile, "w.kar");
    EXPECT_EQ(p.options.programFiles, (std::vector<std::string>{"a.kgb", "b.kgb"}));
    EXPECT_EQ(p.options.maxSteps, 500);
    EXPECT_EQ(p.options.goalFile, "goal.kar");
    EXPECT_TRUE(p.options.ignoreKarel);
    EXPECT_TRUE(p.options.show);
    EXPECT_FALSE(p.options.saveFinal);
}

// --expect-goal takes no value, so the w.kar after --ignore-karel is still the world. It also
// satisfies --ignore-karel, which is refused when no goal is asked for.
TEST(CheckOptions, ExpectGoalTakesTheWorldsOwnGoalAndMayIgnoreKarel) {
    auto p = parseOptions({"--expect-goal", "--ignore-karel", "w.kar", "a.kgb"});
    ASSERT_EQ(p.error, "");
    EXPECT_TRUE(p.options.expectGoal);
    EXPECT_TRUE(p.options.ignoreKarel);
    // The two ways to ask for a goal stay apart: --expect fills goalFile, --expect-goal sets only
    // the flag. Code that asks whether there is a goal has to look at both.
    EXPECT_FALSE(p.options.goalFile);
    EXPECT_FALSE(parseOptions({"w.kar", "a.kgb"}).options.expectGoal);
}

// After "--" a word that begins with dashes is a file name, and the "--" itself is not kept as
// one.
TEST(CheckOptions, DefaultsAndDashDash) {
    auto p = parseOptions({"w.kar", "--", "--odd-name.kgb"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.maxSteps, check::DefaultMaxSteps);
    EXPECT_EQ(p.options.programFiles, (std::vector<std::string>{"--odd-name.kgb"}));
    EXPECT_EQ(p.options.format, check::Format::Text);
    // Zero stands for no -j given. It cannot be mixed up with a user's choice, since "-j 0" is
    // refused.
    EXPECT_EQ(p.options.jobs, 0u);
    EXPECT_FALSE(p.options.timeoutSeconds);
}

// Each value option in its three spellings: separate, after "=", and -j joined.
TEST(CheckOptions, ValuesSeparateAfterEqualsOrJoined) {
    // Every row spells the same four settings (csv, 3, 2.5 and 40), so one set of expectations
    // serves them all.
    const std::vector<std::vector<std::string>> spellings = {
        {"--format", "csv", "--jobs", "3", "--timeout", "2.5", "--max-steps", "40"},
        {"--format=csv", "--jobs=3", "--timeout=2.5", "--max-steps=40"},
        {"--format", "csv", "-j", "3", "--timeout", "2.5", "--max-steps", "40"},
        {"--format=csv", "-j3", "--timeout=2.5", "--max-steps=40"},
    };
    // Taken by value because the two file names are appended to it.
    for (std::vector<std::string> arguments : spellings) {
        arguments.push_back("w.kar");
        arguments.push_back("a.kgb");
        auto p = parseOptions(arguments);
        ASSERT_EQ(p.error, "") << arguments[0];
        EXPECT_EQ(p.options.format, check::Format::Csv);
        EXPECT_EQ(p.options.jobs, 3u);
        EXPECT_EQ(p.options.timeoutSeconds, 2.5);
        EXPECT_EQ(p.options.maxSteps, 40);
        // Also catches a value left unconsumed: if "csv" were taken for a file it would become the
        // world, and w.kar would move in among the programs.
        EXPECT_EQ(p.options.programFiles, (std::vector<std::string>{"a.kgb"}));
    }
    EXPECT_EQ(parseOptions({"--format", "json", "w", "a"}).options.format, check::Format::Json);
    EXPECT_EQ(parseOptions({"--format", "tap", "w", "a"}).options.format, check::Format::Tap);
    EXPECT_EQ(parseOptions({"--format", "text", "w", "a"}).options.format, check::Format::Text);
    EXPECT_EQ(parseOptions({"--format", "junit", "w", "a"}).options.format, check::Format::Junit);
}

// The largest and smallest values each numeric option takes; what they do is the grader's test.
TEST(CheckOptions, NumbersAreTakenUpToTheirExtremes) {
    // 9223372036854775807 is INT64_MAX and 86400 the longest timeout; the table of refusals holds
    // a value just above each.
    auto p = parseOptions({"--max-steps", "9223372036854775807", "-j", "9223372036854775807",
                           "--timeout", "86400", "w", "a"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.maxSteps, INT64_MAX);
    EXPECT_EQ(p.options.jobs, std::size_t{INT64_MAX});
    EXPECT_EQ(p.options.timeoutSeconds, 86400.0);
    p = parseOptions({"--max-steps=1", "-j1", "--timeout=0.000001", "w", "a"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.maxSteps, 1);
    EXPECT_EQ(p.options.jobs, 1u);
    // 0.000001 has no exact binary form, so this equality holds only if the parser rounds the text
    // to the same double as the compiler does.
    EXPECT_EQ(p.options.timeoutSeconds, 0.000001);
}

// The message is expected whole, without the "karel-check: " that the program prints before it.
struct UsageCase {
    std::vector<std::string> arguments;
    const char* error;
};

class CheckUsage : public ::testing::TestWithParam<UsageCase> {};

// The match is exact, so rewording a message in the parser means changing its row here too.
// Nothing is checked about the options of a refused line.
TEST_P(CheckUsage, IsRefusedWithAReason) {
    EXPECT_EQ(parseOptions(GetParam().arguments).error, GetParam().error);
}

// Messages repeat the option as it was typed, -j or --jobs. The rows have no names, so googletest
// numbers them by position, and a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Errors, CheckUsage,
    ::testing::Values(
        UsageCase{{}, "give a world file and at least one program file"},
        UsageCase{{"w.kar"}, "give a world file and at least one program file"},
        UsageCase{{"w.kar", "a.kgb", "--max-steps"}, "--max-steps needs a value"},
        UsageCase{{"--max-steps", "0", "w.kar", "a.kgb"},
                  "--max-steps needs a positive whole number, not \"0\""},
        UsageCase{{"--max-steps", "12x", "w.kar", "a.kgb"},
                  "--max-steps needs a positive whole number, not \"12x\""},
        UsageCase{{"--bogus", "w.kar", "a.kgb"}, "unknown option --bogus"},
        UsageCase{{"--save-final", "f.kar", "w.kar", "a.kgb", "b.kgb"},
                  "--save-final takes exactly one program"},
        UsageCase{{"--ignore-karel", "w.kar", "a.kgb"},
                  "--ignore-karel needs --expect or --expect-goal"},
        UsageCase{{"--expect-goal", "--expect", "g.kar", "w.kar", "a.kgb"},
                  "--expect and --expect-goal exclude each other"},
        UsageCase{{"--expect-goal=g.kar", "w.kar", "a.kgb"}, "--expect-goal takes no value"},
        UsageCase{{"--format", "xml", "w.kar", "a.kgb"},
                  "--format is text, csv, json, tap or junit, not \"xml\""},
        UsageCase{{"--max-steps", "9223372036854775808", "w.kar", "a.kgb"},
                  "--max-steps needs a positive whole number, not \"9223372036854775808\""},
        UsageCase{{"-j", "9223372036854775808", "w.kar", "a.kgb"},
                  "-j needs a positive whole number, not \"9223372036854775808\""},
        UsageCase{{"--timeout", "86400.001", "w.kar", "a.kgb"},
                  "--timeout needs a number of seconds above 0 (at most 86400), "
                  "not \"86400.001\""},
        UsageCase{{"--version=2", "w.kar", "a.kgb"}, "--version takes no value"},
        UsageCase{{"--format", "csv", "--show", "w.kar", "a.kgb"},
                  "--show draws the world in the text format only"},
        UsageCase{{"-j", "0", "w.kar", "a.kgb"}, "-j needs a positive whole number, not \"0\""},
        UsageCase{{"--jobs=many", "w.kar", "a.kgb"},
                  "--jobs needs a positive whole number, not \"many\""},
        UsageCase{{"w.kar", "a.kgb", "--timeout"}, "--timeout needs a value"},
        UsageCase{{"--timeout", "0", "w.kar", "a.kgb"},
                  "--timeout needs a number of seconds above 0 (at most 86400), "
                  "not \"0\""},
        UsageCase{{"--timeout", "-1", "w.kar", "a.kgb"},
                  "--timeout needs a number of seconds above 0 (at most 86400), "
                  "not \"-1\""},
        UsageCase{{"--timeout", "1e9", "w.kar", "a.kgb"},
                  "--timeout needs a number of seconds above 0 (at most 86400), "
                  "not \"1e9\""},
        UsageCase{{"--timeout=nan", "w.kar", "a.kgb"},
                  "--timeout needs a number of seconds above 0 (at most 86400), "
                  "not \"nan\""},
        UsageCase{{"--show=yes", "w.kar", "a.kgb"}, "--show takes no value"},
        // What the user typed comes back escaped, never as terminal controls.
        UsageCase{{"--\x1b[2J", "w.kar", "a.kgb"}, "unknown option --\\x1b[2J"},
        UsageCase{{"--max-steps", "\x1b]0;X\a", "w.kar", "a.kgb"},
                  "--max-steps needs a positive whole number, not "
                  "\"\\x1b]0;X\\x07\""}));

// An empty list is refused for want of files, but either of these options alone is a complete
// command line.
TEST(CheckOptions, HelpAndVersionNeedNoFiles) {
    auto p = parseOptions({"--help"});
    EXPECT_EQ(p.error, "");
    EXPECT_TRUE(p.options.help);
    p = parseOptions({"--version"});
    EXPECT_EQ(p.error, "");
    EXPECT_TRUE(p.options.version);
}

}  // namespace
