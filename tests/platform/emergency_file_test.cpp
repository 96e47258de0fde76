// Emergency copies are new files only: never over an existing name, never through a link,
// mode 0600, and in the fallback directory when their own directory takes no file.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/emergency_file.h"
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
    std::string written = platform::writeEmergencyCopy(dir.at("KIERROS.KGB"), "new\r\n", "");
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

TEST(EmergencyCopy, DanglingLinkIsNotFollowedToCreateItsTarget) {
    TempDir dir;
    ASSERT_EQ(::symlink(dir.at("planted").c_str(), dir.at("karel.KAR.save").c_str()), 0);
    EXPECT_EQ(platform::writeEmergencyCopy(dir.at("karel.KAR"), "w", ""),
              dir.at("karel.KAR.save.1"));
    struct stat st;
    EXPECT_NE(::lstat(dir.at("planted").c_str(), &st), 0);
}

TEST(EmergencyCopy, IsReadableAndWritableByTheUserAlone) {
    TempDir dir;
    mode_t old = ::umask(0);  // even a permissive umask gives 0600
    std::string written = platform::writeEmergencyCopy(dir.at("a.KGB"), "x", "");
    ::umask(old);
    struct stat st;
    ASSERT_EQ(::stat(written.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(EmergencyCopy, GoesToTheFallbackDirectoryWhenItsOwnTakesNoFile) {
    TempDir dir;
    dir.makeDirectory("home");
    dir.write("plain-file", "");
    // A directory that is missing, and a "directory" that is a file: both refuse a new file
    // whoever runs the test (root ignores permission bits).
    for (const std::string& base : {dir.at("missing/KIERROS.KGB"), dir.at("plain-file/X.KAR")}) {
        std::string leaf = base.substr(base.rfind('/') + 1);
        EXPECT_EQ(platform::writeEmergencyCopy(base, "b", dir.at("home")),
                  dir.at("home/" + leaf + ".save"));
    }
    EXPECT_EQ(dir.names("home"), (std::vector<std::string>{"KIERROS.KGB.save", "X.KAR.save"}));
}

TEST(EmergencyCopy, NothingAnywhereGivesAnEmptyPath) {
    TempDir dir;
    EXPECT_EQ(platform::writeEmergencyCopy(dir.at("missing/a.KGB"), "b", dir.at("gone")), "");
}

}  // namespace
