#include "check/check_options.h"

#include <gtest/gtest.h>

namespace {

using check::parseOptions;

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

TEST(CheckOptions, DefaultsAndDashDash) {
    auto p = parseOptions({"w.kar", "--", "--odd-name.kgb"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.maxSteps, check::DefaultMaxSteps);
    EXPECT_EQ(p.options.programFiles, (std::vector<std::string>{"--odd-name.kgb"}));
}

struct UsageCase {
    std::vector<std::string> arguments;
    const char* error;
};

class CheckUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CheckUsage, IsRefusedWithAReason) {
    EXPECT_EQ(parseOptions(GetParam().arguments).error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, CheckUsage,
    ::testing::Values(UsageCase{{}, "give a world file and at least one program file"},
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
                                "--ignore-karel needs --expect"}));

TEST(CheckOptions, HelpNeedsNoFiles) {
    auto p = parseOptions({"--help"});
    EXPECT_EQ(p.error, "");
    EXPECT_TRUE(p.options.help);
}

}  // namespace
