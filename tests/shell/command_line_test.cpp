// The real binary without a terminal: its arguments are answered before the terminal is
// looked for, so --help and --version work in a pipe.
#include <gtest/gtest.h>

#include <string>

#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs karel with the arguments, standard input from /dev/null and no terminal anywhere.
Outcome runKarel(const std::string& arguments) {
    // Holds the file that receives standard error, so it must live until that file has been read
    // for the return value.
    testing_support::TempDir dir;
    // setsid starts a new session, which has no controlling terminal, and -w makes it wait and
    // pass on karel's exit status. The arguments reach the shell unquoted: "--version extra"
    // becomes two arguments and '' one empty argument.
    std::string command = "setsid -w " + std::string(KAREL_BINARY) + " " + arguments +
                          " </dev/null 2>" + dir.at("err");
    testing_support::ShellOutcome ran = testing_support::runCommand(command);
    return {ran.status, ran.out, dir.read("err")};
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutput) {
    Outcome help = runKarel("--help");
    EXPECT_EQ(help.status, 0);
    // Only the usage line and one reference are fixed, so the rest of the help can change freely;
    // the version output must match exactly.
    EXPECT_TRUE(help.out.starts_with("Usage: karel [--help | --version]\n")) << help.out;
    EXPECT_NE(help.out.find("karel-check(1)"), std::string::npos);
    EXPECT_EQ(help.err, "");

    Outcome version = runKarel("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "karel 1.0\n");
    EXPECT_EQ(version.err, "");
}

TEST(CommandLine, AnythingElseIsAOneLineUsageError) {
    struct Case {
        const char* arguments;
        const char* message;
    };
    // An unknown argument is reported even after a known one, as with "--version extra"; the count
    // is blamed only when both are known. An empty argument is an error too, unlike no argument.
    const Case cases[] = {
        {"-h", "karel: unknown argument '-h'"},
        {"RATA.KAR", "karel: unknown argument 'RATA.KAR'"},
        {"--version extra", "karel: unknown argument 'extra'"},
        {"--help --version", "karel: too many arguments"},
        {"''", "karel: unknown argument ''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        Outcome o = runKarel(c.arguments);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, std::string(c.message) + " (usage: karel [--help | --version])\n");
    }
}

TEST(CommandLine, WithoutArgumentsItStillNeedsATerminal) {
    Outcome o = runKarel("");
    // Status 1 separates a missing terminal from a usage error, which gives 2.
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "Karel tarvitsee päätteen.\n");
}

}  // namespace
