// The real karel-check binary, for what only a process shows: its exit status, its standard
// streams as the shell sets them up, and the worker processes of -j.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/sanitizers.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "world/world.h"

namespace {

using testing_support::shellWord;
using testing_support::TempDir;

using testing_support::Sanitized;

const std::string Binary = std::string(KAREL_BINARY) + "-check";

enum class Stdout { Pipe, Full, Closed };

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

std::string drain(int fd) {
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

// An ordinary user for what root is never refused.
constexpr uid_t Nobody = 65534;

Ran run(const std::vector<std::string>& arguments, Stdout mode = Stdout::Pipe,
        bool asNobody = false, const std::string& binary = Binary) {
    int outPipe[2], errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        if (mode == Stdout::Pipe) ::dup2(outPipe[1], 1);
        if (mode == Stdout::Full) ::dup2(::open("/dev/full", O_WRONLY), 1);
        if (mode == Stdout::Closed) ::close(1);
        ::dup2(errPipe[1], 2);
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) ::close(fd);
        if (asNobody &&
            (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
            ::_exit(126);
        std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    Ran ran;
    ran.out = drain(outPipe[0]);  // small enough for stderr's pipe to hold meanwhile
    ran.err = drain(errPipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return ran;
}

class CheckBinary : public ::testing::Test {
  protected:
    void SetUp() override {
        world::World w{};
        world::clearWorld(w);
        dir.write("w.kar", std::string(reinterpret_cast<const char*>(&w), sizeof w));
        dir.write("good.kgb", "BEGINNING-OF-PROGRAM\r\n TURNOFF\r\nEND-OF-PROGRAM\r\n");
        dir.write("bad.kgb", "BEGINNING-OF-PROGRAM\r\n PICKBEEPER\r\nEND-OF-PROGRAM\r\n");
    }
    TempDir dir;
};

struct StatusCase {
    std::vector<std::string> files;
    int status;
};

TEST_F(CheckBinary, ExitStatusTellsRightWrongAndUnreadable) {
    const StatusCase cases[] = {
        {{"w.kar", "good.kgb"}, 0},
        {{"w.kar", "good.kgb", "bad.kgb"}, 1},
        {{"w.kar", "good.kgb", "missing.kgb", "bad.kgb"}, 2},
        {{"missing.kar", "good.kgb"}, 2},
        {{"w.kar"}, 2},
    };
    for (const StatusCase& c : cases) {
        std::vector<std::string> arguments;
        for (const std::string& f : c.files) arguments.push_back(dir.at(f));
        EXPECT_EQ(run(arguments).status, c.status) << c.files.back();
    }
}

// Results that do not reach their file are a failure, named on standard error.
TEST_F(CheckBinary, ResultsThatCannotBeWrittenFailTheRun) {
    const std::vector<std::string> arguments = {dir.at("w.kar"), dir.at("good.kgb")};
    Ran full = run(arguments, Stdout::Full);
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err, "karel-check: the results could not be written: no space left on device\n");
    Ran closed = run(arguments, Stdout::Closed);
    EXPECT_EQ(closed.status, 2);
    EXPECT_EQ(closed.err, "karel-check: the results could not be written: bad file descriptor\n");
    // With standard output closed, the world written for --save-final must not take its place.
    Ran saved = run({"--save-final", dir.at("final.kar"), dir.at("w.kar"), dir.at("good.kgb")},
                    Stdout::Closed);
    EXPECT_EQ(saved.status, 2);
    EXPECT_EQ(dir.read("final.kar").size(), sizeof(world::World));
    Ran unsaved = run({"--save-final", dir.at("no/f.kar"), dir.at("w.kar"), dir.at("good.kgb")});
    EXPECT_EQ(unsaved.status, 2);
    EXPECT_EQ(unsaved.err, "karel-check: the final world could not be written to " +
                               dir.at("no/f.kar") + ": no such file or directory\n");
}

// A world behind a directory that may not be searched exists; it is not called missing.
TEST_F(CheckBinary, PermissionDeniedIsNamedAsSuch) {
    dir.makeDirectory("closed");
    dir.write("closed/w.kar", dir.read("w.kar"));
    ASSERT_EQ(::chmod(dir.at("closed").c_str(), 0600), 0);
    // The build tree may lie in a directory only root may enter (a private temporary one):
    // the ordinary user runs a copy of the binary from a directory open to all.
    TempDir open;
    ASSERT_EQ(::chmod(open.path().c_str(), 0755), 0);
    const std::string copy = open.at("karel-check");
    std::filesystem::copy_file(Binary, copy);
    ASSERT_EQ(::chmod(copy.c_str(), 0755), 0);
    Ran ran =
        run({dir.at("closed/w.kar"), dir.at("good.kgb")}, Stdout::Pipe, ::geteuid() == 0, copy);
    ASSERT_NE(ran.status, 126) << "could not become an ordinary user";
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.err, "karel-check: world file " + dir.at("closed/w.kar") +
                           " cannot be read: permission denied\n");
}

TEST_F(CheckBinary, NoControlByteFromANameReachesEitherStream) {
    const std::string evil = "evil\x1b]0;PWNED\a\x1b[2J.kgb";
    dir.write(evil, "BEGINNING-OF-PROGRAM\r\n TURNOFF\r\nEND-OF-PROGRAM\r\n");
    Ran ran = run({dir.at("w.kar"), dir.at(evil), dir.at("gone\x1b[2J.kgb")});
    EXPECT_EQ(ran.status, 2);
    Ran usage = run({"--\x1b[H", dir.at("w.kar"), dir.at(evil)});
    EXPECT_EQ(usage.status, 2);
    for (const std::string& text : {ran.out, ran.err, usage.err}) {
        EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
        EXPECT_EQ(text.find('\a'), std::string::npos) << text;
    }
    EXPECT_NE(usage.err.find("unknown option --\\x1b[H"), std::string::npos) << usage.err;
}

// The worker processes of -j: the same bytes as one at a time, in the order of the arguments,
// for a class graded from a directory.
TEST_F(CheckBinary, ManyWorkersGiveTheBytesOfOne) {
    dir.makeDirectory("class");
    const std::vector<std::string> bodies = {
        " TURNOFF", " PICKBEEPER", " IF FRONT-IS-CLEAR MOVE",
        " WHILE FRONT-IS-CLEAR DO BEGIN TURNLEFT; TURNLEFT; TURNLEFT; TURNLEFT END",
        " WHILE FRONT-IS-CLEAR DO MOVE; TURNOFF"};
    for (int i = 0; i < 40; ++i)
        dir.write("class/p" + std::to_string(10 + i) + ".kgb",
                  "BEGINNING-OF-PROGRAM\r\n" + bodies[static_cast<std::size_t>(i) % bodies.size()] +
                      "\r\nEND-OF-PROGRAM\r\n");
    for (const char* format : {"text", "tap"}) {
        Ran one = run({"-j", "1", "--format", format, "--max-steps", "300000", dir.at("w.kar"),
                       dir.at("class")});
        Ran many = run({"-j", "8", "--format", format, "--max-steps", "300000", dir.at("w.kar"),
                        dir.at("class")});
        EXPECT_EQ(one.status, 1);
        EXPECT_EQ(many.status, one.status);
        EXPECT_EQ(many.out, one.out) << format;
        EXPECT_EQ(many.err, one.err) << format;
        EXPECT_NE(one.out.find("p49.kgb"), std::string::npos);
    }
}

// A class as teachers get one: right, wrong, not compiling, failing, looping, and files that
// cannot be read (a dangling link, a FIFO, a missing name).
class ClassOfEveryKind : public CheckBinary {
  protected:
    void SetUp() override {
        CheckBinary::SetUp();
        world::World goal{};
        world::clearWorld(goal);
        goal.karelX = 4;
        dir.write("goal.kar", std::string(reinterpret_cast<const char*>(&goal), sizeof goal));
        dir.makeDirectory("class");
        const std::pair<const char*, const char*> programs[] = {
            {"a-right.kgb", " MOVE; TURNOFF"},
            {"b-wrong.kgb", " TURNOFF"},
            {"c-no-then.kgb", " IF FRONT-IS-CLEAR MOVE"},
            {"d-wall.kgb", " TURNLEFT; TURNLEFT; MOVE"},
            {"e-loop.kgb",
             " WHILE FRONT-IS-CLEAR DO BEGIN TURNLEFT; TURNLEFT; TURNLEFT; TURNLEFT END"},
            {"h <&\"'>.kgb", " TURNLEFT"},
        };
        for (const auto& [name, body] : programs)
            dir.write(std::string("class/") + name,
                      std::string("BEGINNING-OF-PROGRAM\r\n") + body + "\r\nEND-OF-PROGRAM\r\n");
        EXPECT_EQ(::symlink("nowhere", dir.at("class/f-dangling.kgb").c_str()), 0);
        EXPECT_EQ(::mkfifo(dir.at("class/g-fifo.kgb").c_str(), 0600), 0);
    }
    std::vector<std::string> arguments(const std::string& format) const {
        return {"--format",      format,          "--max-steps",
                "20000",         "--expect",      dir.at("goal.kar"),
                dir.at("w.kar"), dir.at("class"), dir.at("missing.kgb")};
    }
};

// Each program's name and whether it is right, in the order of the output.
using Rows = std::vector<std::pair<std::string, bool>>;

Rows rowsOf(const std::string& format, const std::string& out, const std::string& prefix) {
    Rows rows;
    std::istringstream lines(out);
    std::string line, name;
    auto strip = [&](std::string n) { return n.starts_with(prefix) ? n.substr(prefix.size()) : n; };
    std::smatch m;
    bool inCase = false;
    while (std::getline(lines, line)) {
        if (format == "text") {
            std::regex_search(line, m, std::regex("^(.*?)(:[0-9]+:[0-9]+)?: "));
            rows.push_back({strip(m[1]), line.ends_with(" | oikein")});
        } else if (format == "csv" && !line.starts_with("file,")) {
            std::regex_search(line, m, std::regex("^(\"(?:[^\"]|\"\")*\"|[^,]*),"));
            name = std::regex_replace(std::string(m[1]), std::regex("^\"|\"$"), "");
            rows.push_back({strip(std::regex_replace(name, std::regex("\"\""), "\"")),
                            line.find(",oikein,") != std::string::npos});
        } else if (format == "json") {
            std::regex_search(line, m, std::regex("^\\{\"file\":\"((?:[^\"\\\\]|\\\\.)*)\""));
            rows.push_back(
                {strip(std::regex_replace(std::string(m[1]), std::regex("\\\\(.)"), "$1")),
                 line.find("\"verdict\":\"oikein\"") != std::string::npos});
        } else if (format == "tap" &&
                   std::regex_search(line, m, std::regex("^(not )?ok \\d+ - (.*)"))) {
            rows.push_back({strip(m[2]), !m[1].matched});
        } else if (format == "junit") {
            if (std::regex_search(line, m, std::regex("<testcase name=\"([^\"]*)\""))) {
                name = m[1];
                for (const auto& [entity, c] :
                     {std::pair{"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
                    name = std::regex_replace(name, std::regex(entity), c);
                rows.push_back({strip(name), true});
                inCase = true;
            } else if (inCase && (line.find("<failure") != std::string::npos ||
                                  line.find("<error") != std::string::npos)) {
                rows.back().second = false;
            } else if (line.find("</testcase>") != std::string::npos) {
                inCase = false;
            }
        }
    }
    return rows;
}

// Every format has a row for every program, unreadable ones included, and they agree on which
// program is right: text, CSV, JSON, TAP and JUnit, one job or many.
TEST_F(ClassOfEveryKind, FormatsAgreeRowForRow) {
    const Rows expected = {
        {"class/a-right.kgb", true}, {"class/b-wrong.kgb", false},  {"class/c-no-then.kgb", false},
        {"class/d-wall.kgb", false}, {"class/e-loop.kgb", false},   {"class/f-dangling.kgb", false},
        {"class/g-fifo.kgb", false}, {"class/h <&\"'>.kgb", false}, {"missing.kgb", false}};
    std::string firstErr;
    for (const char* format : {"text", "csv", "json", "tap", "junit"}) {
        for (const char* jobs : {"1", "4"}) {
            std::vector<std::string> args = arguments(format);
            args.insert(args.begin(), {"-j", jobs});
            Ran ran = run(args);
            EXPECT_EQ(ran.status, 2) << format;
            EXPECT_EQ(rowsOf(format, ran.out, dir.path() + "/"), expected)
                << format << " -j " << jobs << "\n"
                << ran.out;
            // The reasons go to standard error alike, whatever the format.
            if (firstErr.empty()) firstErr = ran.err;
            EXPECT_EQ(ran.err, firstErr) << format;
        }
    }
    EXPECT_NE(firstErr.find("f-dangling.kgb does not exist"), std::string::npos) << firstErr;
    EXPECT_NE(firstErr.find("g-fifo.kgb is not a regular file"), std::string::npos) << firstErr;
}

bool haveXmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

// What CI systems read: well-formed XML, valid against the common JUnit schema, its totals
// those of its test cases.
TEST_F(ClassOfEveryKind, JunitIsValidAndItsTotalsAddUp) {
    if (!haveXmllint()) GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
    const std::string evil = "evil\x1b[2J\xef\xbf\xbe.kgb";  // a control and a non-character
    dir.write("class/" + evil, "BEGINNING-OF-PROGRAM\r\nTURNOFF\r\nEND-OF-PROGRAM\r\n");
    Ran ran = run(arguments("junit"));
    EXPECT_EQ(ran.status, 2);
    dir.write("report.xml", ran.out);
    const std::string report = shellWord(dir.at("report.xml"));
    const std::string schema = shellWord(std::string(KAREL_SOURCE_DIR) + "/tests/check/junit.xsd");
    auto lint = [&](const std::string& args) {
        return testing_support::shell("xmllint " + args + " " + report);
    };
    auto valid = lint("--noout --schema " + schema);
    EXPECT_EQ(valid.status, 0) << valid.out << ran.out;
    auto count = [&](const std::string& path) {
        std::string value = lint("--xpath '" + path + "'").out;
        if (value.ends_with('\n')) value.pop_back();
        return value;
    };
    EXPECT_EQ(count("count(//testcase)"), "10");
    EXPECT_EQ(count("string(/testsuites/@tests)"), "10");
    EXPECT_EQ(count("string(//testsuite/@tests)"), "10");
    EXPECT_EQ(count("string(//testsuite/@failures)"), count("count(//testcase/failure)"));
    EXPECT_EQ(count("string(//testsuite/@errors)"), count("count(//testcase/error)"));
    EXPECT_EQ(count("count(//testcase/error)"), "3");
    EXPECT_EQ(count("count(//testcase[not(failure) and not(error)])"), "1");
    EXPECT_EQ(count("string(//testcase[2]/failure/@message)"),
              "väärin: Karel: 1. rivi alhaalta, 1. sarake vasemmalta, pitäisi olla 2. sarake");
    EXPECT_EQ(count("string(//testcase[3]/failure/@type)"), "compile_error");
    EXPECT_EQ(count("string(//testcase[5]/failure/@type)"), "step_limit");

    // The schema is a real check: a test case without a name, or with a failure and an error,
    // is refused.
    const std::string valid_case = "<testcase name=\"" + dir.path() + "/class/a-right.kgb\"";
    std::string broken = ran.out;
    broken.replace(broken.find(valid_case), valid_case.size(), "<testcase");
    dir.write("report.xml", broken);
    EXPECT_NE(lint("--noout --schema " + schema).status, 0);
    broken = ran.out;
    const std::size_t failure = broken.find("<failure");
    broken.insert(failure, "<error message=\"x\"/>");
    dir.write("report.xml", broken);
    EXPECT_NE(lint("--noout --schema " + schema).status, 0);
}

TEST_F(CheckBinary, VersionHasTheFormOfKarels) {
    const auto karel = testing_support::runCommand(shellWord(KAREL_BINARY) + " --version");
    ASSERT_TRUE(karel.out.starts_with("karel ")) << karel.out;
    Ran ran = run({"--version"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, "karel-check" + karel.out.substr(5));
    EXPECT_EQ(ran.err, "");
}

// A class of programs whose results (each with its world drawn) fill far more than a pipe
// holds.
void writeClass(const TempDir& dir, int programs) {
    dir.makeDirectory("class");
    for (int i = 0; i < programs; ++i)
        dir.write("class/p" + std::to_string(100 + i) + ".kgb",
                  "BEGINNING-OF-PROGRAM\r\n TURNOFF\r\nEND-OF-PROGRAM\r\n");
}

// karel-check ... | head -1: the reader goes away after one line. The documented exit status
// 2 and one whole line on standard error, not death by SIGPIPE.
TEST_F(CheckBinary, ReaderThatGoesAwayIsAFailedWriteWithStatusTwo) {
    writeClass(dir, 200);
    const std::string command = "{ " + shellWord(Binary) + " --show -j 1 " +
                                shellWord(dir.at("w.kar")) + " " + shellWord(dir.at("class")) +
                                " 2>" + shellWord(dir.at("err")) + "; echo $? >" +
                                shellWord(dir.at("status")) + "; } | head -1";
    const testing_support::ShellOutcome ran = testing_support::runCommand(command);
    EXPECT_TRUE(ran.out.starts_with(dir.at("class/p100.kgb") + ": TurnOff.")) << ran.out;
    EXPECT_EQ(dir.read("status"), "2\n");
    EXPECT_EQ(dir.read("err"), "karel-check: the results could not be written: broken pipe\n");
}

// A file-size limit on the results file: what was written ends with a whole line, and the run
// says why it failed (the signal of the limit would have ended it silently).
TEST_F(CheckBinary, FullResultsFileEndsWithAWholeLine) {
    writeClass(dir, 60);
    const std::string command = "ulimit -f 20; " + shellWord(Binary) + " --show -j 1 " +
                                shellWord(dir.at("w.kar")) + " " + shellWord(dir.at("class")) +
                                " >" + shellWord(dir.at("out")) + " 2>" + shellWord(dir.at("err")) +
                                "; echo $?";
    EXPECT_EQ(testing_support::runCommand(command).out, "2\n");
    const std::string out = dir.read("out");
    ASSERT_FALSE(out.empty());
    EXPECT_LE(out.size(), 20u * 512);
    EXPECT_EQ(out.back(), '\n') << "the results end in half a line";
    EXPECT_EQ(dir.read("err"), "karel-check: the results could not be written: file too large\n");
}

// Small limits from the shell: a stack of 16 or 24 KiB, an address space of 12 to 30 MB. Each
// program is graded, with its line; nothing crashes.
TEST_F(CheckBinary, SmallLimitsStillGradeEveryProgram) {
    if (Sanitized) GTEST_SKIP() << "the sanitizer needs more stack and address space than these";
    dir.write(
        "long.kgb", "BEGINNING-OF-PROGRAM\r\n" + [] {
            std::string lines;
            for (int n = 0; n < 990; ++n) lines += " TURNLEFT; TURNLEFT; TURNLEFT; TURNLEFT;\r\n";
            return lines;
        }() + " TURNOFF\r\nEND-OF-PROGRAM\r\n");
    // 24 KiB is the smallest stack the dynamic loader itself starts with every time: at 16 KiB
    // even /bin/true dies in it now and then, before any code of ours runs.
    for (const char* limit :
         {"-s 24", "-s 32", "-v 12000", "-v 16000", "-v 20000", "-v 25000", "-v 30000"}) {
        const std::string command = "ulimit " + std::string(limit) + "; " + shellWord(Binary) +
                                    " " + shellWord(dir.at("w.kar")) + " " +
                                    shellWord(dir.at("good.kgb")) + " " +
                                    shellWord(dir.at("long.kgb")) + " 2>&1; echo status $?";
        const std::string out = testing_support::runCommand("sh -c " + shellWord(command)).out;
        EXPECT_NE(out.find(dir.at("good.kgb") + ": TurnOff."), std::string::npos)
            << limit << ": " << out;
        EXPECT_NE(out.find(dir.at("long.kgb") + ": TurnOff."), std::string::npos)
            << limit << ": " << out;
        EXPECT_TRUE(out.ends_with("status 0\n")) << limit << ": " << out;
    }
}

// A small stack and a small address space together: every program graded, or one line that
// memory is short and status 2; never a signal.
TEST_F(CheckBinary, StackAndAddressSpaceTogetherGradeOrSayWhy) {
    if (Sanitized) GTEST_SKIP() << "the sanitizer needs more stack and address space than these";
    for (const char* limits : {"-v 13000 -s 24", "-v 12000 -s 24", "-v 14000 -s 24",
                               "-v 13000 -s 128", "-v 9000 -s 24", "-v 7500 -s 128"}) {
        const std::string command = "ulimit -c 0; ulimit " + std::string(limits) + "; " +
                                    shellWord(Binary) + " " + shellWord(dir.at("w.kar")) + " " +
                                    shellWord(dir.at("good.kgb")) + " 2>&1; echo status $?";
        const std::string out = testing_support::runCommand("sh -c " + shellWord(command)).out;
        const bool graded = out.find(dir.at("good.kgb") + ": TurnOff.") != std::string::npos &&
                            out.ends_with("status 0\n");
        const bool refused = out.starts_with("karel-check: muisti ei riitä (ulimit -v ") &&
                             out.ends_with("status 2\n");
        const bool outOfMemory =
            out.find("out of memory") != std::string::npos && out.ends_with("status 2\n");
        EXPECT_TRUE(graded || refused || outOfMemory) << limits << ": " << out;
    }
}

}  // namespace
