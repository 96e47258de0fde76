// Saving over a file: whatever moment the save is killed at or fails at, the old content or
// the new one is whole somewhere; a replacement keeps the access control lists, the other
// attributes, the inode flags and the mode; a later save clears away the temporary files that
// killed saves left, never a running save's, and names their backups, which stay.
#include "platform/file_save.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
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

// The whole backups: one still being written is write-only.
std::vector<std::string> backupsIn(const TempDir& dir) {
    std::vector<std::string> out;
    struct stat st;
    for (const std::string& name : leftovers(dir))
        if (isBackup(name) && ::stat(dir.at(name).c_str(), &st) == 0 &&
            (st.st_mode & 07777) == 0600)
            out.push_back(name);
    return out;
}

struct KillCase {
    const char* name;
    SaveStep step;
    bool inPlace;        // the file has a second name, so it is written in place
    const char* target;  // what the file holds after the kill: "old", "new" or "mixed"
    bool backupLeft;     // a whole backup of the old content stands beside it (one not yet
                         // whole is gone after the next save: the file was still untouched)
};

std::ostream& operator<<(std::ostream& out, const KillCase& c) { return out << c.name; }

class KilledSave : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledSave, LeavesTheOldOrTheNewContentWholeAndTheNextSaveClearsUpAndNamesTheBackup) {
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
    const std::vector<std::string> backups = backupsIn(dir);
    ASSERT_EQ(backups.size(), c.backupLeft ? 1u : 0u);
    if (c.backupLeft) {
        EXPECT_TRUE(dir.read(backups[0]) == Old) << "the backup is not the old file whole";
        struct stat st;
        ASSERT_EQ(::stat(dir.at(backups[0]).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }

    // A load of the file names the backup: what it holds may be half written.
    auto reader = platform::FileReader::open(dir.at("P.KGB"), {}, platform::Names::Os);
    ASSERT_TRUE(reader);
    std::vector<std::string> named;
    for (const std::string& name : backups) named.push_back(dir.at(name));
    EXPECT_EQ(platform::leftoverBackupsOf(reader->stamp()), named);

    // A save by another process removes the temporary files the killed one left; the backup,
    // perhaps the only whole copy of the old content, stays and is named.
    const platform::WriteResult later = platform::writeWholeFile(dir.at("P.KGB"), "MOVE;\r\n");
    EXPECT_EQ(later.error, 0);
    EXPECT_EQ(later.leftoverBackups, named);
    EXPECT_EQ(dir.read("P.KGB"), "MOVE;\r\n");
    if (c.inPlace) {
        EXPECT_EQ(dir.read("LINK.KGB"), "MOVE;\r\n");
    }
    EXPECT_EQ(leftovers(dir), backups);
    for (const std::string& name : backups) EXPECT_TRUE(dir.read(name) == Old);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, KilledSave,
    ::testing::Values(KillCase{"TemporaryCreated", SaveStep::TemporaryCreated, false, "old", false},
                      KillCase{"TemporaryWritten", SaveStep::TemporaryWritten, false, "old", false},
                      KillCase{"Replacing", SaveStep::Replacing, false, "old", false},
                      KillCase{"InPlaceBackupWritten", SaveStep::BackupWritten, true, "old", false},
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
            for (const std::string& name : backupsIn(dir))
                whole = whole || dir.read(name) == a || dir.read(name) == b;
            ASSERT_TRUE(whole) << "round " << round << (inPlace ? ", in place" : "");
        }
        const platform::WriteResult last = platform::writeWholeFile(dir.at("P.KGB"), a);
        ASSERT_EQ(last.error, 0);
        // No temporary file is left; every backup is whole and named.
        EXPECT_EQ(leftovers(dir), backupsIn(dir));
        EXPECT_EQ(last.leftoverBackups.size(), backupsIn(dir).size());
        for (const std::string& name : backupsIn(dir))
            EXPECT_TRUE(dir.read(name) == a || dir.read(name) == b) << name;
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

// One descriptor to spare, as Karel keeps at least: both ways of saving work, the in-place one
// letting go of its backup's lock for the write, and leave nothing behind.
TEST(FewDescriptors, OneToSpareIsEnoughForEitherWayOfSaving) {
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "replaced");
        TempDir dir;
        dir.write("P.KGB", Old);
        if (inPlace) {
            ASSERT_EQ(::link(dir.at("P.KGB").c_str(), dir.at("LINK.KGB").c_str()), 0);
        }
        const int status = inChild([&] {
            for (int fd = 3; fd < 1024; ++fd) ::close(fd);
            const rlimit one{4, 4};  // 0, 1, 2 and one more
            if (::setrlimit(RLIMIT_NOFILE, &one) != 0) ::_exit(3);
            ::_exit(platform::writeWholeFile(dir.at("P.KGB"), New).error == 0 ? 0 : 4);
        });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
        EXPECT_TRUE(dir.read("P.KGB") == New);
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

// Files that merely look like leftovers are never touched: only the temporary files of the
// same file whose saver is gone (nobody holds their lock) go.
TEST(Leftovers, OnlyTemporariesOfTheSameFileWhoseLockIsFreeAreRemoved) {
    TempDir dir;
    const std::string dead = std::to_string(endedProcess());
    dir.write("P.KGB", Old);
    const std::vector<std::string> gone = {".P.KGB.karel-" + dead + "-0", ".P.KGB.karel-1-0"};
    const std::vector<std::string> kept = {
        ".Q.KGB.karel-" + dead + "-0",            // another file's
        ".P.KGB.karel-x-0",                       // not a saver's name
        "P.KGB.karel-" + dead + "-3.backup",      // a backup that names no file: not ours
        "P.KGB.karel-" + dead + "-0.backup.txt",  // not a backup's name
    };
    for (const std::string& name : gone) dir.write(name, "left");
    for (const std::string& name : kept) dir.write(name, "left");
    const platform::WriteResult saved = platform::writeWholeFile(dir.at("P.KGB"), New);
    ASSERT_EQ(saved.error, 0);
    EXPECT_EQ(saved.leftoverBackups, std::vector<std::string>{});
    std::vector<std::string> expected = kept;
    expected.push_back("P.KGB");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.names(), expected);
    for (const std::string& name : kept) EXPECT_EQ(dir.read(name), "left");
}

// A save that waits at step until told to go on (a byte on the pipe), in a child; wherever
// the clean-up runs, what that save made is its own until it ends.
struct PausedSave {
    int go[2] = {-1, -1};
    int arrived[2] = {-1, -1};
    pid_t child = -1;
    static inline int goRead = -1;
    static inline int arrivedWrite = -1;
    static inline SaveStep pauseAt{};

    PausedSave(const std::string& path, const std::string& bytes, SaveStep step) {
        if (::pipe(go) != 0 || ::pipe(arrived) != 0) return;
        pauseAt = step;
        child = ::fork();
        if (child == 0) {
            goRead = go[0];
            arrivedWrite = arrived[1];
            testing_support::setSaveFaults([](SaveStep s) {
                if (s != pauseAt) return 0;
                char c = 1;
                if (::write(arrivedWrite, &c, 1) != 1 || ::read(goRead, &c, 1) != 1) ::_exit(5);
                return 0;
            });
            ::_exit(platform::writeWholeFile(path, bytes).error == 0 ? 0 : 4);
        }
        char c;
        if (::read(arrived[0], &c, 1) != 1) child = -1;
    }
    // The status of the save's process once it has gone on and ended.
    int finish() {
        char c = 1;
        if (::write(go[1], &c, 1) != 1) return -1;
        int status = -1;
        ::waitpid(child, &status, 0);
        return status;
    }
    ~PausedSave() {
        for (int fd : {go[0], go[1], arrived[0], arrived[1]})
            if (fd >= 0) ::close(fd);
    }
};

// body in a process of a PID namespace of its own (where the saver's process id names
// nobody), or in a plain child when inNamespace is false; its exit status. -1: no namespace.
int elsewhere(bool inNamespace, const std::function<int()>& body) {
    return inChild([&] {
        if (inNamespace && ::unshare(CLONE_NEWPID) != 0) ::_exit(100);
        pid_t grandchild = ::fork();
        if (grandchild == 0) ::_exit(body());
        int status = 0;
        ::waitpid(grandchild, &status, 0);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
    });
}

class RunningSave : public ::testing::TestWithParam<bool> {};

// Another Karel (in this PID namespace or another) saves the same file while a save runs: it
// leaves the running save's temporary file and backup alone, and that save ends well.
TEST_P(RunningSave, KeepsItsFilesWhateverNamespaceTheOtherSaverRunsIn) {
    const bool inNamespace = GetParam();
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "replaced");
        TempDir dir;
        dir.write("P.KGB", Old);
        if (inPlace) {
            ASSERT_EQ(::link(dir.at("P.KGB").c_str(), dir.at("LINK.KGB").c_str()), 0);
        }
        PausedSave running(dir.at("P.KGB"), New,
                           inPlace ? SaveStep::BackupWritten : SaveStep::TemporaryWritten);
        ASSERT_GT(running.child, 0);
        const std::vector<std::string> during = leftovers(dir);
        ASSERT_EQ(during.size(), 1u);
        const int other = elsewhere(inNamespace, [&] {
            const platform::WriteResult r = platform::writeWholeFile(dir.at("P.KGB"), "MOVE;\r\n");
            return r.error != 0 ? 2 : r.leftoverBackups.empty() ? 0 : 3;
        });
        if (other == 100) {
            running.finish();
            GTEST_SKIP() << "no PID namespace for this user";
        }
        EXPECT_EQ(other, 0) << "the other save failed (2) or named a running save's backup (3)";
        EXPECT_EQ(leftovers(dir), during) << "the running save's file was taken";
        const int status = running.finish();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the running save failed";
        EXPECT_TRUE(dir.read("P.KGB") == New);
        EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Savers, RunningSave, ::testing::Values(false, true),
                         [](const auto& param) {
                             return std::string(param.param ? "InAnotherPidNamespace"
                                                            : "InThisNamespace");
                         });

// The status of body run as the user nobody, who has no home and no CAP_SYS_ADMIN.
int asNobody(const std::function<void()>& body) {
    return inChild([&] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        body();
    });
}

// Two folders hold a file of the same name. The first one's save in place is killed at the
// cut, with its backup, the only whole copy of the old content, in the temporary directory.
// Saving the other folder's file leaves that backup alone; saving or loading the first
// names it, and it stays until the user removes it.
TEST(Leftovers, BackupInASharedPlaceBelongsToItsOwnFileAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as a user without a home";
    TempDir a;
    TempDir b;
    const std::string leaf = "P-" + std::to_string(::getpid()) + ".KGB";
    for (const TempDir* dir : {&a, &b}) {
        dir->write(leaf, Old);
        ASSERT_EQ(::chown(dir->at(leaf).c_str(), 65534, 65534), 0);
    }
    ::chmod(a.path().c_str(), 0755);  // takes no new file from nobody
    ASSERT_EQ(::chown(b.path().c_str(), 65534, 65534), 0);
    killStep = SaveStep::InPlaceWritten;
    int status = asNobody([&] {
        testing_support::setSaveFaults(killThere);
        platform::writeWholeFile(a.at(leaf), New);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    auto backupsInTmp = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator("/tmp"))
            if (entry.path().filename().string().rfind(leaf + ".karel-", 0) == 0)
                found.push_back(entry.path().string());
        return found;
    };
    const std::vector<std::string> backups = backupsInTmp();
    ASSERT_EQ(backups.size(), 1u);
    struct stat st;
    ASSERT_EQ(::stat(backups[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(readFile(backups[0]) == Old);
    EXPECT_TRUE(a.read(leaf) == New + Old.substr(New.size())) << "not cut where killed";

    // The other folder's file: its own save, in place too, and nothing of the first's touched.
    status = asNobody([&] {
        const platform::WriteResult r = platform::writeWholeFile(b.at(leaf), "MOVE;\r\n");
        if (r.error != 0) ::_exit(4);
        if (!r.leftoverBackups.empty()) ::_exit(5);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
    EXPECT_EQ(b.read(leaf), "MOVE;\r\n");
    EXPECT_EQ(b.names(), std::vector<std::string>{leaf});
    EXPECT_EQ(backupsInTmp(), backups);
    EXPECT_TRUE(readFile(backups[0]) == Old);

    // The first folder's file: loading and saving it name the backup, which stays.
    status = asNobody([&] {
        auto reader = platform::FileReader::open(a.at(leaf), {}, platform::Names::Os);
        if (!reader || platform::leftoverBackupsOf(reader->stamp()) != backups) ::_exit(6);
        const platform::WriteResult r = platform::writeWholeFile(a.at(leaf), "MOVE;\r\n");
        if (r.error != 0) ::_exit(4);
        if (r.leftoverBackups != backups) ::_exit(5);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
    EXPECT_EQ(a.read(leaf), "MOVE;\r\n");
    EXPECT_EQ(a.names(), std::vector<std::string>{leaf});
    EXPECT_EQ(backupsInTmp(), backups);
    EXPECT_TRUE(readFile(backups[0]) == Old);
    for (const std::string& backup : backups) ::unlink(backup.c_str());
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

// An attribute of the trusted namespace that an ordinary user cannot even see, and inode
// flags that a new file would not have: a save keeps both, writing in place, and leaves
// nothing else behind.
TEST(Attributes, WhatANewFileCouldNotGetIsKeptByWritingInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set trusted attributes";
    TempDir dir;
    ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
    dir.write("T.KGB", Old);
    ASSERT_EQ(::chown(dir.at("T.KGB").c_str(), 65534, 65534), 0);
    if (::setxattr(dir.at("T.KGB").c_str(), "trusted.archive", "kept", 4, 0) != 0)
        GTEST_SKIP() << "no trusted attributes on this file system";
    int status = asNobody([&] {
        if (platform::writeWholeFile(dir.at("T.KGB"), New).error != 0) ::_exit(4);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
    EXPECT_TRUE(dir.read("T.KGB") == New);
    EXPECT_EQ(attribute(dir.at("T.KGB"), "trusted.archive"), "kept");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"T.KGB"});

    // chattr +d +A: kept by the replacement where the system takes them, else in place.
    dir.write("F.KGB", Old);
    if (testing_support::shell("chattr +d +A " + dir.at("F.KGB") + " 2>/dev/null").status != 0)
        GTEST_SKIP() << "no inode flags on this file system";
    ASSERT_EQ(platform::writeWholeFile(dir.at("F.KGB"), New).error, 0);
    EXPECT_TRUE(dir.read("F.KGB") == New);
    const std::string flags = testing_support::runCommand("lsattr -d " + dir.at("F.KGB")).out;
    EXPECT_NE(flags.substr(0, flags.find(' ')).find('d'), std::string::npos) << flags;
    EXPECT_NE(flags.substr(0, flags.find(' ')).find('A'), std::string::npos) << flags;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"F.KGB", "T.KGB"}));
}

}  // namespace
