// Emergency copies are new files only: never over an existing name, never through a link,
// mode 0600, and in the first fallback directory that takes one when their own does not.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>

#include <gtest/gtest.h>

#include "platform/emergency_file.h"
#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

struct TakenNamesCase {
    const char* name;
    std::vector<std::string> existing;  // files made before the copy, each holding "old"
    std::vector<std::string> links;     // symbolic links made before, pointing at "target"
    std::string expected;               // the name the copy must get
};

std::ostream& operator<<(std::ostream& out, const TakenNamesCase& c) { return out << c.name; }

class TakenNames : public ::testing::TestWithParam<TakenNamesCase> {};

TEST_P(TakenNames, CopyTakesTheFirstFreeNameAndLeavesEveryOtherFileAlone) {
    const TakenNamesCase& c = GetParam();
    TempDir dir;
    dir.write("target", "old");
    for (const std::string& name : c.existing) dir.write(name, "old");
    for (const std::string& name : c.links)
        ASSERT_EQ(::symlink(dir.at("target").c_str(), dir.at(name).c_str()), 0);
    std::string written =
        platform::writeEmergencyCopy(dir.at("KIERROS.KGB"), "new\r\n", {}).written;
    EXPECT_EQ(written, dir.at(c.expected));
    EXPECT_EQ(dir.read(c.expected), "new\r\n");
    EXPECT_EQ(dir.read("target"), "old") << "a link was followed";
    for (const std::string& name : c.existing) EXPECT_EQ(dir.read(name), "old");
}

INSTANTIATE_TEST_SUITE_P(
    Names, TakenNames,
    ::testing::Values(
        TakenNamesCase{"free", {}, {}, "KIERROS.KGB.save"},
        TakenNamesCase{"save_taken", {"KIERROS.KGB.save"}, {}, "KIERROS.KGB.save.1"},
        TakenNamesCase{
            "two_taken", {"KIERROS.KGB.save", "KIERROS.KGB.save.1"}, {}, "KIERROS.KGB.save.2"},
        TakenNamesCase{"gap_is_not_filled_before", {"KIERROS.KGB.save.1"}, {}, "KIERROS.KGB.save"},
        TakenNamesCase{"link", {}, {"KIERROS.KGB.save"}, "KIERROS.KGB.save.1"}),
    [](const auto& param) { return std::string(param.param.name); });

// Names up to the longest a name may be: each copy is written, the first ones of two long
// names that start alike stay apart, and a name with room for ".save.999" stays as it is.
TEST(EmergencyCopy, NamesOfEveryLengthGetACopyThatKeepsTheirStart) {
    TempDir dir;
    for (std::size_t length : {246u, 247u, 251u, 252u, 255u}) {
        SCOPED_TRACE(length);
        const std::string a = std::string(length - 5, 'A') + "1.KGB";
        const std::string b = std::string(length - 5, 'A') + "2.KGB";
        std::vector<std::string> copies;
        for (const std::string& base : {a, a, b}) {
            const platform::EmergencyCopy copy =
                platform::writeEmergencyCopy(dir.at(base), "new " + base + "\r\n", {});
            ASSERT_NE(copy.written, "") << copy.refused.at(0).error;
            copies.push_back(copy.written.substr(dir.path().size() + 1));
            EXPECT_EQ(dir.read(copies.back()), "new " + base + "\r\n");
            EXPECT_LE(copies.back().size(), 255u);
        }
        if (length <= 246) {
            EXPECT_EQ(copies, (std::vector<std::string>{a + ".save", a + ".save.1", b + ".save"}));
        } else {
            EXPECT_EQ(copies[0].substr(0, 200), a.substr(0, 200));
            EXPECT_TRUE(copies[0].ends_with(".KGB.save")) << copies[0];
            EXPECT_EQ(copies[1], copies[0] + ".1");
            EXPECT_NE(copies[2], copies[0]);
        }
    }
}

TEST(EmergencyCopy, DanglingLinkIsNotFollowedToCreateItsTarget) {
    TempDir dir;
    ASSERT_EQ(::symlink(dir.at("planted").c_str(), dir.at("karel.KAR.save").c_str()), 0);
    EXPECT_EQ(platform::writeEmergencyCopy(dir.at("karel.KAR"), "w", {}).written,
              dir.at("karel.KAR.save.1"));
    struct stat st;
    EXPECT_NE(::lstat(dir.at("planted").c_str(), &st), 0);
}

TEST(EmergencyCopy, IsReadableAndWritableByTheUserAlone) {
    TempDir dir;
    mode_t old = ::umask(0);  // even a permissive umask gives 0600
    std::string written = platform::writeEmergencyCopy(dir.at("a.KGB"), "x", {}).written;
    ::umask(old);
    struct stat st;
    ASSERT_EQ(::stat(written.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A missing directory and a "directory" that is a file refuse a new file whoever runs the
// test (root ignores permission bits).
TEST(EmergencyCopy, GoesToTheFirstFallbackDirectoryThatTakesIt) {
    TempDir dir;
    dir.makeDirectory("tmp");
    dir.write("plain-file", "");
    for (const std::string& base : {dir.at("missing/KIERROS.KGB"), dir.at("plain-file/X.KAR")}) {
        std::string leaf = base.substr(base.rfind('/') + 1);
        platform::EmergencyCopy copy =
            platform::writeEmergencyCopy(base, "b", {dir.at("no-home"), dir.at("tmp")});
        EXPECT_EQ(copy.written, dir.at("tmp/" + leaf + ".save"));
        ASSERT_EQ(copy.refused.size(), 2u);
        EXPECT_EQ(copy.refused[0].path, base + ".save");
        EXPECT_EQ(copy.refused[1].path, dir.at("no-home/" + leaf + ".save"));
        EXPECT_EQ(copy.refused[1].error, ENOENT);
    }
    EXPECT_EQ(dir.names("tmp"), (std::vector<std::string>{"KIERROS.KGB.save", "X.KAR.save"}));
    EXPECT_EQ(dir.read("tmp/X.KAR.save"), "b");
}

TEST(EmergencyCopy, NothingAnywhereSaysWhyForEachPlace) {
    TempDir dir;
    dir.write("file", "");
    platform::EmergencyCopy copy =
        platform::writeEmergencyCopy(dir.at("missing/a.KGB"), "b", {"", dir.at("file")});
    EXPECT_EQ(copy.written, "");
    ASSERT_EQ(copy.refused.size(), 2u) << "an unknown home is no place";
    EXPECT_EQ(copy.refused[0].error, ENOENT);
    EXPECT_EQ(copy.refused[1].path, dir.at("file/a.KGB.save"));
    EXPECT_EQ(copy.refused[1].error, ENOTDIR);
}

// ulimit -f 20 with the signal as each face's start leaves it: a copy larger than the limit
// fails in every place like a full disk and leaves nothing behind, and the program lives on to
// write the next, smaller copy.
TEST(EmergencyCopy, FileSizeLimitRefusesTheCopyEverywhereAndLeavesNoPartOfIt) {
    TempDir dir;
    dir.makeDirectory("home");
    const std::string big(80'116, 'M');
    pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);  // as a user's shell leaves it
        platform::ignoreWriteSignals();
        rlimit limit{20 * 512, 20 * 512};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        platform::EmergencyCopy program =
            platform::writeEmergencyCopy(dir.at("BIG.KGB"), big, {dir.at("home")});
        bool refused = program.written.empty() && program.refused.size() == 2 &&
                       program.refused[0].error == EFBIG && program.refused[1].error == EFBIG;
        platform::EmergencyCopy world =
            platform::writeEmergencyCopy(dir.at("karel.KAR"), std::string(1674, 'w'), {});
        ::_exit(refused && world.written == dir.at("karel.KAR.save") ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"home", "karel.KAR.save"}));
    EXPECT_EQ(dir.names("home"), std::vector<std::string>{});
}

}  // namespace
