// Saving over a file: whatever moment the save is killed at or fails at, the old content or
// the new one is whole somewhere; a replacement keeps the access control lists, the other
// attributes and the mode; a later save clears away what killed saves left.
#include "platform/file_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

#include "platform/file_system.h"
#include "support/save_faults.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace {

using platform::SaveStep;
using testing_support::TempDir;

// An old program of 80,114 bytes and a new one of 115, as a pupil's save over a long file.
std::string program(std::size_t bytes, char filler) {
    std::string text;
    while (text.size() < bytes) text += std::string(78, filler) + "\r\n";
    return text.substr(0, bytes);
}
const std::string Old = program(80'114, 'o');
const std::string New = program(115, 'n');

// The status of a child process that ran body and then exited with 0.
int inChild(const std::function<void()>& body) {
    pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

SaveStep killStep;
int killThere(SaveStep step) {
    if (step == killStep) ::raise(SIGKILL);
    return 0;
}

// The names in the directory that are not the file or its hard link.
std::vector<std::string> leftovers(const TempDir& dir) {
    std::vector<std::string> out;
    for (const std::string& name : dir.names())
        if (name != "P.KGB" && name != "LINK.KGB") out.push_back(name);
    return out;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool isBackup(const std::string& name) {
    return name.ends_with(".backup") && name.rfind("P.KGB.karel-", 0) == 0;
}

struct KillCase {
    const char* name;
    SaveStep step;
    bool inPlace;        // the file has a second name, so it is written in place
    const char* target;  // what the file holds after the kill: "old", "new" or "mixed"
    bool backupLeft;     // a whole backup of the old content stands beside it
};

std::ostream& operator<<(std::ostream& out, const KillCase& c) { return out << c.name; }

class KilledSave : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledSave, LeavesTheOldOrTheNewContentWholeAndTheNextSaveClearsUp) {
    const KillCase& c = GetParam();
    TempDir dir;
    dir.write("P.KGB", Old);
    if (c.inPlace) {
        ASSERT_EQ(::link(dir.at("P.KGB").c_str(), dir.at("LINK.KGB").c_str()), 0);
    }
    killStep = c.step;
    int status = inChild([&] {
        testing_support::setSaveFaults(killThere);
        platform::writeWholeFile(dir.at("P.KGB"), New);
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save was not killed";

    const std::string target = dir.read("P.KGB");
    const std::string expected = std::string(c.target) == "old"   ? Old
                                 : std::string(c.target) == "new" ? New
                                                                  : New + Old.substr(New.size());
    EXPECT_EQ(target.size(), expected.size());
    EXPECT_TRUE(target == expected) << "the file is neither what was expected nor whole";
    std::vector<std::string> backups;
    for (const std::string& name : leftovers(dir))
        if (isBackup(name)) backups.push_back(name);
    ASSERT_EQ(backups.size(), c.backupLeft ? 1u : 0u);
    if (c.backupLeft) {
        EXPECT_TRUE(dir.read(backups[0]) == Old) << "the backup is not the old file whole";
        struct stat st;
        ASSERT_EQ(::stat(dir.at(backups[0]).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }

    // A save by another process removes what the killed one left.
    const platform::WriteResult later = platform::writeWholeFile(dir.at("P.KGB"), "MOVE;\r\n");
    EXPECT_EQ(later.error, 0);
    EXPECT_EQ(dir.read("P.KGB"), "MOVE;\r\n");
    if (c.inPlace) {
        EXPECT_EQ(dir.read("LINK.KGB"), "MOVE;\r\n");
    }
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Moments, KilledSave,
    ::testing::Values(KillCase{"TemporaryCreated", SaveStep::TemporaryCreated, false, "old", false},
                      KillCase{"TemporaryWritten", SaveStep::TemporaryWritten, false, "old", false},
                      KillCase{"Replacing", SaveStep::Replacing, false, "old", false},
                      KillCase{"InPlaceBackupWritten", SaveStep::BackupWritten, true, "old", true},
                      KillCase{"InPlaceBeforeTheCut", SaveStep::InPlaceWritten, true, "mixed",
                               true},
                      KillCase{"InPlaceDone", SaveStep::InPlaceDone, true, "new", true}),
    [](const auto& param) { return std::string(param.param.name); });

// Kills at random moments of saves that go on one after another, with both ways of saving:
// after every kill one of the two contents is whole, in the file or in a backup.
TEST(KilledSaves, AtRandomMomentsAlwaysLeaveOneContentWhole) {
    const std::string a = program(40'000, 'a');
    const std::string b = program(300, 'b');
    std::mt19937 random(12345);
    for (bool inPlace : {false, true}) {
        TempDir dir;
        dir.write("P.KGB", a);
        if (inPlace) {
            ASSERT_EQ(::link(dir.at("P.KGB").c_str(), dir.at("LINK.KGB").c_str()), 0);
        }
        for (int round = 0; round < 40; ++round) {
            pid_t child = ::fork();
            if (child == 0) {
                for (int i = 0;; ++i) platform::writeWholeFile(dir.at("P.KGB"), i % 2 ? a : b);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            bool whole = dir.read("P.KGB") == a || dir.read("P.KGB") == b;
            for (const std::string& name : leftovers(dir))
                if (isBackup(name)) whole = whole || dir.read(name) == a || dir.read(name) == b;
            ASSERT_TRUE(whole) << "round " << round << (inPlace ? ", in place" : "");
        }
        ASSERT_EQ(platform::writeWholeFile(dir.at("P.KGB"), a).error, 0);
        EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
    }
}

int injectedAt(SaveStep step, std::initializer_list<SaveStep> failing) {
    for (SaveStep f : failing)
        if (f == step) return EIO;
    return 0;
}

TEST(FailedSave, InPlaceWriteThatFailsPutsTheOldContentBack) {
    TempDir dir;
    dir.write("P.KGB", Old);
    ASSERT_EQ(::link(dir.at("P.KGB").c_str(), dir.at("LINK.KGB").c_str()), 0);
    testing_support::setSaveFaults(
        [](SaveStep step) { return injectedAt(step, {SaveStep::InPlaceWritten}); });
    const platform::WriteResult failed = platform::writeWholeFile(dir.at("P.KGB"), New);
    testing_support::setSaveFaults(nullptr);
    EXPECT_EQ(failed.error, EIO);
    EXPECT_EQ(failed.keptBackup, "");
    EXPECT_TRUE(dir.read("P.KGB") == Old);
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}

TEST(FailedSave, WhenTheOldContentCannotGoBackTheBackupStaysAndIsNamed) {
    TempDir dir;
    dir.write("P.KGB", Old);
    ASSERT_EQ(::link(dir.at("P.KGB").c_str(), dir.at("LINK.KGB").c_str()), 0);
    testing_support::setSaveFaults([](SaveStep step) {
        return injectedAt(step, {SaveStep::InPlaceWritten, SaveStep::Restoring});
    });
    const platform::WriteResult failed = platform::writeWholeFile(dir.at("P.KGB"), New);
    testing_support::setSaveFaults(nullptr);
    EXPECT_EQ(failed.error, EIO);
    ASSERT_EQ(leftovers(dir).size(), 1u);
    EXPECT_EQ(failed.keptBackup, dir.at(leftovers(dir)[0]));
    EXPECT_TRUE(dir.read(leftovers(dir)[0]) == Old);
}

TEST(FailedSave, ReplacementThatFailsLeavesTheOldFileAndNoTemporary) {
    for (SaveStep step :
         {SaveStep::TemporaryCreated, SaveStep::TemporaryWritten, SaveStep::Replacing}) {
        TempDir dir;
        dir.write("P.KGB", Old);
        killStep = step;
        testing_support::setSaveFaults([](SaveStep s) { return s == killStep ? ENOSPC : 0; });
        const platform::WriteResult failed = platform::writeWholeFile(dir.at("P.KGB"), New);
        testing_support::setSaveFaults(nullptr);
        EXPECT_EQ(failed.error, ENOSPC);
        EXPECT_TRUE(dir.read("P.KGB") == Old);
        EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
    }
}

// A pid that no process has now: a child that has ended and been waited for.
pid_t endedProcess() {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(Leftovers, OnlyThoseOfTheSameFileWhoseProcessIsGoneAreRemoved) {
    TempDir dir;
    const std::string dead = std::to_string(endedProcess());
    dir.write("P.KGB", Old);
    const std::vector<std::string> gone = {".P.KGB.karel-" + dead + "-0",
                                           "P.KGB.karel-" + dead + "-3.backup"};
    const std::vector<std::string> kept = {
        ".P.KGB.karel-1-0",                      // a process that runs (init)
        ".Q.KGB.karel-" + dead + "-0",           // another file's
        ".P.KGB.karel-x-0",                      // not a process id
        "P.KGB.karel-" + dead + "-0.backup.txt"  // not a backup's name
    };
    for (const std::string& name : gone) dir.write(name, "left");
    for (const std::string& name : kept) dir.write(name, "left");
    ASSERT_EQ(platform::writeWholeFile(dir.at("P.KGB"), New).error, 0);
    std::vector<std::string> expected = kept;
    expected.push_back("P.KGB");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.names(), expected);
}

// An ordinary user's file in a directory that takes no new file from them is written in place;
// the backup, refused beside it and with no home to go to, goes to the temporary directory and
// stays there only as long as the save runs.
TEST(Leftovers, BackupInTheTemporaryDirectoryIsTheUsersAndGoesAway) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as a user without a home";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string leaf = "P-" + std::to_string(::getpid()) + ".KGB";
    dir.write(leaf, Old);
    ASSERT_EQ(::chown(dir.at(leaf).c_str(), 65534, 65534), 0);
    auto asNobody = [](const std::function<void()>& body) {
        return inChild([&] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            body();
        });
    };
    killStep = SaveStep::InPlaceWritten;
    int status = asNobody([&] {
        testing_support::setSaveFaults(killThere);
        platform::writeWholeFile(dir.at(leaf), New);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    auto backupsInTmp = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator("/tmp"))
            if (entry.path().filename().string().rfind(leaf + ".karel-", 0) == 0)
                found.push_back(entry.path().string());
        return found;
    };
    std::vector<std::string> backups = backupsInTmp();
    ASSERT_EQ(backups.size(), 1u);
    struct stat st;
    ASSERT_EQ(::stat(backups[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(readFile(backups[0]) == Old);
    status = asNobody([&] {
        if (platform::writeWholeFile(dir.at(leaf), "MOVE;\r\n").error != 0) ::_exit(4);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(dir.read(leaf), "MOVE;\r\n");
    EXPECT_EQ(backupsInTmp(), std::vector<std::string>{});
    EXPECT_EQ(dir.names(), std::vector<std::string>{leaf});
}

std::string attribute(const std::string& path, const char* name) {
    char value[4096];
    ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? "<none>" : std::string(value, static_cast<std::size_t>(n));
}

mode_t modeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool setfaclWorks(const TempDir& dir) {
    dir.write("probe", "");
    return testing_support::shell("setfacl -m u:12345:r " + dir.at("probe")).status == 0;
}

// chmod 640, then an entry for another user: the mode shows the list's mask (660). A save
// that copied only the mode would give the whole group write access and that user none.
TEST(Attributes, ReplacementKeepsAccessListsUserAttributesAndTheMode) {
    TempDir dir;
    if (!setfaclWorks(dir)) GTEST_SKIP() << "no setfacl, or no access lists on this file system";
    dir.write("A.KGB", Old);
    ::chmod(dir.at("A.KGB").c_str(), 0640);
    ASSERT_EQ(testing_support::shell("setfacl -m u:12345:rw " + dir.at("A.KGB")).status, 0);
    const bool userAttributes =
        ::setxattr(dir.at("A.KGB").c_str(), "user.teacher", "kept", 4, 0) == 0;
    const std::string acl = attribute(dir.at("A.KGB"), "system.posix_acl_access");
    ASSERT_NE(acl, "<none>");
    struct stat before;
    ASSERT_EQ(::stat(dir.at("A.KGB").c_str(), &before), 0);

    ASSERT_EQ(platform::writeWholeFile(dir.at("A.KGB"), New).error, 0);
    struct stat after;
    ASSERT_EQ(::stat(dir.at("A.KGB").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not written in place";
    EXPECT_EQ(dir.read("A.KGB"), New);
    EXPECT_EQ(attribute(dir.at("A.KGB"), "system.posix_acl_access"), acl);
    EXPECT_EQ(modeOf(dir.at("A.KGB")), before.st_mode & 07777);
    if (userAttributes) {
        EXPECT_EQ(attribute(dir.at("A.KGB"), "user.teacher"), "kept");
    }
    EXPECT_EQ(testing_support::runCommand("getfacl -cp " + dir.at("A.KGB")).out,
              "user::rw-\nuser:12345:rw-\ngroup::r--\nmask::rw-\nother::---\n\n");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"A.KGB", "probe"}));
}

// The replacement is made in a directory whose default list would give another user access;
// the old file gave none, and neither does the saved one.
TEST(Attributes, DirectoryDefaultListDoesNotWidenTheSavedFile) {
    TempDir dir;
    if (!setfaclWorks(dir)) GTEST_SKIP() << "no setfacl, or no access lists on this file system";
    dir.write("A.KGB", Old);
    ::chmod(dir.at("A.KGB").c_str(), 0600);
    ASSERT_EQ(testing_support::shell("setfacl -d -m u:12345:rw " + dir.path()).status, 0);
    ASSERT_EQ(platform::writeWholeFile(dir.at("A.KGB"), New).error, 0);
    EXPECT_EQ(attribute(dir.at("A.KGB"), "system.posix_acl_access"), "<none>");
    EXPECT_EQ(modeOf(dir.at("A.KGB")), 0600u);
    // A new file takes the directory's list, as any new file there does.
    ASSERT_EQ(platform::writeWholeFile(dir.at("NEW.KGB"), New).error, 0);
    EXPECT_NE(attribute(dir.at("NEW.KGB"), "system.posix_acl_access"), "<none>");
}

}  // namespace
