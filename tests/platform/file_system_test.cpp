#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "support/temp_dir.h"

namespace {

using platform::FileReader;
using testing_support::TempDir;
namespace fs = std::filesystem;

// The lines of an open file up to its end of text, or up to a failed read, whose error goes to
// error; at most `most` lines.
std::vector<std::string> linesOf(FileReader& f, int& error, std::size_t most = 1'000'000) {
    std::vector<std::string> lines;
    error = 0;
    while (lines.size() < most) {
        platform::Result<bool> end = f.atEndOfText();
        if (!end || *end) {
            error = end.error();
            break;
        }
        platform::Result<std::string> line = f.readTextLine(255);
        if (!line) {
            error = line.error();
            break;
        }
        lines.push_back(*line);
    }
    return lines;
}

class FileSystem : public ::testing::Test {
  protected:
    // The file's lines; none when it does not open. error gets the failure, 0 for none.
    std::vector<std::string> readLines(const std::string& name, int& error) {
        platform::Result<FileReader> f = FileReader::open(name);
        if (!f) {
            error = f.error();
            return {};
        }
        return linesOf(*f, error);
    }
    std::vector<std::string> readLines(const std::string& name) {
        int error = 0;
        return readLines(name, error);
    }

    // One whole save as the program's routines do it, each line ended by CR LF; true when
    // nothing failed.
    bool saveLines(const std::string& name, const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& line : lines) bytes += line + "\r\n";
        return platform::writeWholeFile(name, bytes).error == 0;
    }

    TempDir dir;
};

struct LineCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

class TextLines : public FileSystem, public ::testing::WithParamInterface<LineCase> {};

TEST_P(TextLines, SplitAtEveryKindOfLineEndAndStopAtCtrlZ) {
    dir.write("t.kgb", GetParam().bytes);
    EXPECT_EQ(readLines(dir.at("t.kgb")), GetParam().lines);
}

const std::string A300(300, 'a');
const std::string A255(255, 'a');

INSTANTIATE_TEST_SUITE_P(
    Bytes, TextLines,
    ::testing::Values(
        LineCase{"empty", "", {}}, LineCase{"crlf", "A\r\nB\r\n", {"A", "B"}},
        LineCase{"no final end", "A\r\nB", {"A", "B"}}, LineCase{"lf only", "A\nB\n", {"A", "B"}},
        LineCase{"cr only", "A\rB\r", {"A", "B"}}, LineCase{"cr cr lf", "A\r\r\nB", {"A", "", "B"}},
        LineCase{"lf cr", "A\n\rB", {"A", "", "B"}},
        LineCase{"empty lines kept", "\r\n\r\nX\r\n", {"", "", "X"}},
        LineCase{"ctrl z mid line",
                 "AB\x1A"
                 "CD\r\n",
                 {"AB"}},
        LineCase{"ctrl z after line", "A\r\n\x1A\r\nB", {"A"}}, LineCase{"ctrl z only", "\x1A", {}},
        LineCase{"long line cut, rest skipped", A300 + "\r\nX", {A255, "X"}},
        // The CR is the last byte of the first read, the LF the first of the next.
        LineCase{"cr lf across reads", std::string(4095, 'a') + "\r\nB", {A255, "B"}},
        LineCase{"lf ends a long line", A300 + "\nB", {A255, "B"}},
        LineCase{"ctrl z in the skipped rest", A300 + "\x1A\r\nB", {A255}},
        LineCase{
            "long line ends far beyond a read", std::string(200'000, 'a') + "\rB", {A255, "B"}},
        LineCase{"cp437 bytes as they are", "\x84\x94\x8E\r\n", {"\x84\x94\x8E"}}),
    [](const auto& testCase) {
        std::string name = testCase.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// The rest of a long line is passed over without reading the holes of a sparse file: a line
// of gigabytes is as quick as a short one, and what follows the hole is still read.
TEST_F(FileSystem, LongLineThroughAHoleIsSkippedQuickly) {
    const off_t gigabyte = off_t{1} << 30;
    dir.write("hole.kgb", A300);
    ASSERT_EQ(::truncate(dir.at("hole.kgb").c_str(), 4 * gigabyte), 0);
    dir.write("middle.kgb", A300);
    ASSERT_EQ(::truncate(dir.at("middle.kgb").c_str(), 3 * gigabyte), 0);
    {
        std::FILE* f = std::fopen(dir.at("middle.kgb").c_str(), "ab");
        std::fputs("\r\nB\r\n", f);
        std::fclose(f);
    }
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(readLines(dir.at("hole.kgb")), std::vector<std::string>{A255});
    EXPECT_EQ(readLines(dir.at("middle.kgb")), (std::vector<std::string>{A255, "B"}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(FileSystem, WritesEachLineWithCrLfAndNothingElse) {
    ASSERT_TRUE(saveLines(dir.at("out.kgb"), {"BEGINNING-OF-PROGRAM", "", "  MOVE;\x84"}));
    EXPECT_EQ(dir.read("out.kgb"), "BEGINNING-OF-PROGRAM\r\n\r\n  MOVE;\x84\r\n");
    ASSERT_TRUE(saveLines(dir.at("out.kgb"), {}));
    EXPECT_EQ(dir.read("out.kgb"), "");
}

TEST_F(FileSystem, RecordIsReadWholeOrNotAtAll) {
    const std::string record = "0123456789";
    struct Case {
        std::string file;
        bool ok;
    } cases[] = {{record, true}, {record + "extra", true}, {"012345678", false}, {"", false}};
    for (const Case& c : cases) {
        dir.write("w.kar", c.file);
        char buffer[10];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        platform::Result<FileReader> f = FileReader::open(dir.at("w.kar"));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->readRecord(buffer, sizeof buffer), c.ok ? 0 : ENODATA) << c.file;
        EXPECT_EQ(std::string(buffer, 10), c.ok ? record : std::string(10, '#')) << c.file;
    }
    ASSERT_EQ(platform::writeWholeFile(dir.at("w.kar"), record).error, 0);
    EXPECT_EQ(dir.read("w.kar"), record);
}

// Each call says how it went: a failure is nobody's business but its own call's.
TEST_F(FileSystem, EachCallReportsItsOwnFailureAndNothingIsLeftPending) {
    EXPECT_EQ(FileReader::open(dir.at("missing.kgb")).error(), ENOENT);
    EXPECT_EQ(platform::writeWholeFile(dir.at("no/such/new.kgb"), "X\r\n").error, ENOENT);
    // The calls after them succeed as if nothing had failed before.
    ASSERT_EQ(platform::writeWholeFile(dir.at("new.kgb"), "X\r\n").error, 0);
    int error = -1;
    EXPECT_EQ(readLines(dir.at("new.kgb"), error), std::vector<std::string>{"X"});
    EXPECT_EQ(error, 0);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"new.kgb"});
}

TEST_F(FileSystem, OpeningWhatIsNotAPlainFileFails) {
    dir.makeDirectory("SUB");
    dir.write("ok.kgb", "x");
    ASSERT_EQ(::mkfifo(dir.at("pipe.kgb").c_str(), 0644), 0);
    EXPECT_EQ(FileReader::open(dir.at("missing.kgb")).error(), ENOENT);
    const std::string names[] = {
        dir.at("SUB"), dir.at("*.kgb"), dir.at("ok.kg?"),   "C:" + dir.at("ok.kgb"),
        "A:ok.kgb",    dir.at("SUB/"),  dir.at("pipe.kgb"), "",
        "/dev/zero"};
    for (const std::string& name : names) {
        EXPECT_NE(FileReader::open(name).error(), 0) << name;
        EXPECT_FALSE(saveLines(name, {"X"})) << name;
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"SUB", "ok.kgb", "pipe.kgb"}));
    EXPECT_EQ(dir.names("SUB"), std::vector<std::string>{});
}

// A named pipe with a writer that never writes is not even opened: opening it would wait for
// that writer's data, reading it for ever.
TEST_F(FileSystem, NamedPipeWithAWriterIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(dir.at("pipe.kgb").c_str(), 0644), 0);
    int writer = ::open(dir.at("pipe.kgb").c_str(), O_RDWR);  // a writer that stays silent
    ASSERT_GE(writer, 0);
    auto start = std::chrono::steady_clock::now();
    int error = 0;
    EXPECT_EQ(readLines(dir.at("pipe.kgb"), error), std::vector<std::string>{});
    EXPECT_EQ(error, EINVAL);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ::close(writer);
}

// A line that never ends is passed over only so far; then the file counts as ended.
TEST_F(FileSystem, LineThatNeverEndsIsReadOnlyUpToTheLimit) {
    dir.write("endless.kgb",
              "BEGIN\r\n" + std::string(3 * platform::MaxSkippedBytes, 'a') + "\r\nNEVER READ\r\n");
    platform::Result<FileReader> f = FileReader::open(dir.at("endless.kgb"));
    ASSERT_TRUE(f);
    int error = -1;
    std::vector<std::string> lines = linesOf(*f, error);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(f->restNotRead());
    EXPECT_LE(f->skipped(), platform::MaxSkippedBytes + (1 << 16));
    EXPECT_EQ(lines, (std::vector<std::string>{"BEGIN", A255}));
}

// A file the kernel makes up as it is read, never ending and with no hole to skip.
TEST_F(FileSystem, EndlessProcFileIsReadOnlyUpToTheLimit) {
    auto start = std::chrono::steady_clock::now();
    std::size_t count = 0;
    if (platform::Result<FileReader> f = FileReader::open("/proc/self/pagemap")) {
        int error = 0;
        count = linesOf(*f, error, 5000).size();
    }
    EXPECT_LT(count, 5000u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(FileSystem, ReadStillGoingAtItsDeadlineFails) {
    dir.write("p.kgb", std::string(100'000, 'x'));
    platform::Result<FileReader> f =
        FileReader::open(dir.at("p.kgb"), std::chrono::steady_clock::now());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->atEndOfText().error(), ETIMEDOUT);
    // Without a deadline the same file reads.
    EXPECT_EQ(readLines(dir.at("p.kgb")).size(), 1u);
}

// A stamp taken when the file was read tells another writer's save from nothing at all.
TEST_F(FileSystem, ChangedOnDiskSeesEveryOtherWritersSaveAndNothingElse) {
    struct Case {
        const char* what;
        std::function<void(TempDir&)> meanwhile;
        const char* savedAs;
        bool changed;
    };
    auto later = [](TempDir& d, const std::string& name, const std::string& bytes) {
        d.write(name, bytes);
        // The same second as the read on a coarse clock: the nanoseconds still differ.
        struct timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 5}};
        ::utimensat(AT_FDCWD, d.at(name).c_str(), times, 0);
    };
    const Case cases[] = {
        {"untouched", [](TempDir&) {}, "P.KGB", false},
        {"rewritten in place, same size", [&](TempDir& d) { later(d, "P.KGB", "turnoff\r\n"); },
         "P.KGB", true},
        {"replaced by a new file",
         [](TempDir& d) {
             d.write("NEW", "TURNOFF\r\n");
             ::rename(d.at("NEW").c_str(), d.at("P.KGB").c_str());
         },
         "P.KGB", true},
        {"removed", [](TempDir& d) { ::unlink(d.at("P.KGB").c_str()); }, "P.KGB", false},
        {"another name", [&](TempDir& d) { later(d, "Q.KGB", "x"); }, "Q.KGB", false},
        {"changed, named otherwise", [&](TempDir& d) { later(d, "P.KGB", "TURNLEFT\r\n"); },
         "sub/../p.kgb", true},
    };
    for (const Case& c : cases) {
        TempDir d;
        d.makeDirectory("sub");
        d.write("P.KGB", "TURNOFF\r\n");
        d.write("Q.KGB", "TURNOFF\r\n");
        platform::FileStamp stamp;
        {
            platform::Result<FileReader> f = FileReader::open(d.at("P.KGB"));
            ASSERT_TRUE(f);
            stamp = f->stamp();
        }
        c.meanwhile(d);
        EXPECT_EQ(platform::changedOnDisk(stamp, d.at(c.savedAs)), c.changed) << c.what;
    }
    // The stamp of a save is the file as saved: unchanged right after it.
    const platform::WriteResult written = platform::writeWholeFile(dir.at("S.KGB"), "MOVE;\r\n");
    ASSERT_EQ(written.error, 0);
    EXPECT_FALSE(platform::changedOnDisk(written.stamp, dir.at("S.KGB")));
    EXPECT_FALSE(platform::changedOnDisk(platform::FileStamp{}, dir.at("S.KGB")));
}

TEST_F(FileSystem, NamesMatchWithoutRegardToCaseAndBackslashSeparates) {
    dir.makeDirectory("Robot");
    dir.write("Robot/Kierros.kgb", "MOVE;\r\n");
    dir.write("Robot/\xC3\xA4ij\xC3\xA4.kgb", "TURNLEFT;\r\n");  // äijä in UTF-8 on the disk
    EXPECT_EQ(readLines(dir.at("ROBOT\\KIERROS.KGB")), std::vector<std::string>{"MOVE;"});
    // Typed in CP437 with the capital letters.
    EXPECT_EQ(readLines(dir.at("robot/\x8EIJ\x8E.KGB")), std::vector<std::string>{"TURNLEFT;"});
    // Saving under another case replaces the one file rather than adding a second.
    ASSERT_TRUE(saveLines(dir.at("robot/KIERROS.KGB"), {"TURNOFF"}));
    EXPECT_EQ(dir.read("Robot/Kierros.kgb"), "TURNOFF\r\n");
    EXPECT_EQ(dir.names("Robot").size(), 2u);
}

TEST_F(FileSystem, TwoNamesThatDifferOnlyInCaseAreNotGuessedBetween) {
    dir.write("a.kgb", "lower\r\n");
    dir.write("A.KGB", "upper\r\n");
    EXPECT_EQ(readLines(dir.at("a.kgb")), std::vector<std::string>{"lower"});
    int error = 0;
    EXPECT_EQ(readLines(dir.at("A.Kgb"), error), std::vector<std::string>{});
    EXPECT_EQ(error, ENOENT);
}

TEST_F(FileSystem, SavingKeepsPermissionBitsAndSymbolicLinks) {
    dir.write("mode.kgb", "old\r\n");
    ::chmod(dir.at("mode.kgb").c_str(), 0640);
    ASSERT_TRUE(saveLines(dir.at("mode.kgb"), {"new"}));
    EXPECT_EQ(fs::status(dir.at("mode.kgb")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    dir.makeDirectory("real");
    dir.write("real/target.kgb", "old\r\n");
    fs::create_symlink("real/target.kgb", dir.at("link.kgb"));
    ASSERT_TRUE(saveLines(dir.at("link.kgb"), {"through the link"}));
    EXPECT_TRUE(fs::is_symlink(dir.at("link.kgb")));
    EXPECT_EQ(dir.read("real/target.kgb"), "through the link\r\n");

    // A link whose file does not exist yet creates that file.
    fs::create_symlink("real/later.kgb", dir.at("dangling.kgb"));
    ASSERT_TRUE(saveLines(dir.at("dangling.kgb"), {"x"}));
    EXPECT_TRUE(fs::is_symlink(dir.at("dangling.kgb")));
    EXPECT_EQ(dir.read("real/later.kgb"), "x\r\n");
    EXPECT_EQ(dir.names("real"), (std::vector<std::string>{"later.kgb", "target.kgb"}));
}

TEST_F(FileSystem, NewFileGetsTheUsualModeAndNoTemporaryStays) {
    mode_t mask = ::umask(022);
    ASSERT_TRUE(saveLines(dir.at("fresh.kgb"), {"a"}));
    ::umask(mask);
    EXPECT_EQ(fs::status(dir.at("fresh.kgb")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"fresh.kgb"});
}

// Runs body as an ordinary user where the tests run as root, whom permission bits do not stop.
bool asOrdinaryUser(const std::function<bool()>& body) {
    if (::geteuid() != 0) return body();
    pid_t child = ::fork();
    if (child == 0) {
        bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && body();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(FileSystem, ReadOnlyDirectoryKeepsOldFileOrWritesItInPlace) {
    dir.makeDirectory("ro");
    dir.write("ro/locked.kgb", "old bytes\r\n");
    dir.write("ro/open.kgb", "old bytes\r\n");
    ::chmod(dir.at("ro/locked.kgb").c_str(), 0444);
    ::chmod(dir.at("ro/open.kgb").c_str(), 0666);
    ::chmod(dir.at("ro").c_str(), 0555);
    EXPECT_TRUE(asOrdinaryUser([&] {
        bool lockedFails = !saveLines(dir.at("ro/locked.kgb"), {"new"});
        bool newFails = !saveLines(dir.at("ro/brand-new.kgb"), {"new"});
        bool openWritten = saveLines(dir.at("ro/open.kgb"), {"new"});
        return lockedFails && newFails && openWritten;
    }));
    EXPECT_EQ(dir.read("ro/locked.kgb"), "old bytes\r\n");
    EXPECT_EQ(dir.read("ro/open.kgb"), "new\r\n");
    EXPECT_EQ(dir.names("ro"), (std::vector<std::string>{"locked.kgb", "open.kgb"}));
}

// A directory that the ordinary user of asOrdinaryUser owns, so that only the file's own
// protection can stop a save there.
std::string ownedByOrdinaryUser(const TempDir& dir, const std::string& name) {
    dir.makeDirectory(name);
    if (::geteuid() == 0) {
        EXPECT_EQ(::chown(dir.at(name).c_str(), 65534, 65534), 0);
    }
    return dir.at(name);
}

struct ProtectedCase {
    const char* what;
    mode_t mode;
    bool ownedByUser;  // else root owns it (only where the tests run as root)
};

std::ostream& operator<<(std::ostream& out, const ProtectedCase& c) { return out << c.what; }

class ProtectedFile : public FileSystem, public ::testing::WithParamInterface<ProtectedCase> {};

// The directory would take a new file: the save must still fail like a read-only disk.
TEST_P(ProtectedFile, SaveFailsAndLeavesTheFileAsItWas) {
    const ProtectedCase& c = GetParam();
    if (!c.ownedByUser && ::geteuid() != 0) GTEST_SKIP() << "needs root to own the file";
    const std::string home = ownedByOrdinaryUser(dir, "home");
    dir.write("home/locked.kgb", "old bytes\r\n");
    if (c.ownedByUser && ::geteuid() == 0) {
        ASSERT_EQ(::chown(dir.at("home/locked.kgb").c_str(), 65534, 65534), 0);
    }
    ::chmod(dir.at("home/locked.kgb").c_str(), c.mode);
    EXPECT_TRUE(asOrdinaryUser([&] {
        bool failed = !saveLines(home + "/locked.kgb", {"new"});
        return failed;
    }));
    EXPECT_EQ(dir.read("home/locked.kgb"), "old bytes\r\n");
    EXPECT_EQ(fs::status(dir.at("home/locked.kgb")).permissions(), static_cast<fs::perms>(c.mode));
    EXPECT_EQ(dir.names("home"), std::vector<std::string>{"locked.kgb"});
}

INSTANTIATE_TEST_SUITE_P(Modes, ProtectedFile,
                         ::testing::Values(ProtectedCase{"own read only", 0444, true},
                                           ProtectedCase{"own no bits", 0000, true},
                                           ProtectedCase{"other's readable", 0644, false}));

TEST_F(FileSystem, SavingUnderOneHardLinkChangesEveryName) {
    dir.write("first.kgb", "old\r\n");
    ASSERT_EQ(::link(dir.at("first.kgb").c_str(), dir.at("second.kgb").c_str()), 0);
    struct stat before;
    ASSERT_EQ(::stat(dir.at("first.kgb").c_str(), &before), 0);
    ASSERT_TRUE(saveLines(dir.at("first.kgb"), {"new", "text"}));
    EXPECT_EQ(dir.read("first.kgb"), "new\r\ntext\r\n");
    EXPECT_EQ(dir.read("second.kgb"), "new\r\ntext\r\n");
    struct stat after;
    ASSERT_EQ(::stat(dir.at("second.kgb").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    // Shorter content leaves nothing of the old behind.
    ASSERT_TRUE(saveLines(dir.at("second.kgb"), {"x"}));
    EXPECT_EQ(dir.read("first.kgb"), "x\r\n");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"first.kgb", "second.kgb"}));
}

TEST_F(FileSystem, SavingKeepsTheOwnerAndGroupOfTheFileReplaced) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of two users";
    // Root saving a student's file: the file stays the student's.
    dir.write("students.kgb", "old\r\n");
    ASSERT_EQ(::chown(dir.at("students.kgb").c_str(), 65534, 65534), 0);
    ::chmod(dir.at("students.kgb").c_str(), 0640);
    ASSERT_TRUE(saveLines(dir.at("students.kgb"), {"by root"}));
    struct stat st;
    ASSERT_EQ(::stat(dir.at("students.kgb").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.read("students.kgb"), "by root\r\n");

    // A user who may write root's file but not give a file to root writes it in place.
    const std::string home = ownedByOrdinaryUser(dir, "home");
    dir.write("home/shared.kgb", "old\r\n");
    ::chmod(dir.at("home/shared.kgb").c_str(), 0666);
    EXPECT_TRUE(asOrdinaryUser([&] { return saveLines(home + "/shared.kgb", {"by user"}); }));
    ASSERT_EQ(::stat(dir.at("home/shared.kgb").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_gid, ::getegid());
    EXPECT_EQ(dir.read("home/shared.kgb"), "by user\r\n");
    EXPECT_EQ(dir.names("home"), std::vector<std::string>{"shared.kgb"});
}

TEST_F(FileSystem, FileSizeLimitFailsTheSaveAndKeepsOldFile) {
    const std::string old = "BEGINNING-OF-PROGRAM\r\n  TURNOFF\r\n";
    dir.write("big.kgb", old);
    // In a child, with the signal at its default, which would end the program.
    pid_t child = ::fork();
    if (child == 0) {
        // As each face's start leaves the signal, from the user's shell's default.
        std::signal(SIGXFSZ, SIG_DFL);
        platform::ignoreWriteSignals();
        rlimit small;
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &small);
        bool ok = saveLines(dir.at("big.kgb"), std::vector<std::string>(50, std::string(80, 'M')));
        ::_exit(ok ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(dir.read("big.kgb"), old);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"big.kgb"});
}

// A real full disk and a read-only file system: a small tmpfs in a mount namespace of a
// child process, where the machine allows one.
TEST_F(FileSystem, FullAndReadOnlyFileSystemsKeepOldFile) {
    const std::string old(3000, 'o');
    dir.makeDirectory("disk");
    pid_t child = ::fork();
    if (child == 0) {
        const std::string disk = dir.at("disk");
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k") != 0)
            ::_exit(2);
        dir.write("disk/keep.kgb", old);
        // Fill what is left, so that no new block can be had.
        dir.write("disk/filler", std::string(64 * 1024, 'f'));
        bool full =
            !saveLines(disk + "/keep.kgb", std::vector<std::string>(100, old.substr(0, 80)));
        bool fullIntact = dir.read("disk/keep.kgb") == old && dir.names("disk").size() == 2;
        // A file with a second name is written in place: the room is still reserved first.
        bool linked = ::link((disk + "/keep.kgb").c_str(), (disk + "/other.kgb").c_str()) == 0;
        bool linkedFull =
            !saveLines(disk + "/keep.kgb", std::vector<std::string>(100, old.substr(0, 80)));
        bool linkedIntact = dir.read("disk/keep.kgb") == old && dir.read("disk/other.kgb") == old;
        ::unlink((disk + "/other.kgb").c_str());
        fullIntact = fullIntact && linked && linkedFull && linkedIntact;
        ::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
        bool readOnly = !saveLines(disk + "/keep.kgb", {"x"}) && dir.read("disk/keep.kgb") == old;
        ::_exit(full && fullIntact && readOnly ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

class Wildcards : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(Wildcards, MatchAsDosDoes) {
    EXPECT_EQ(platform::matchesWildcards(GetParam().pattern, GetParam().name), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Wildcards,
    ::testing::Values(
        WildcardCase{"*.KGB", "kierros.kgb", true}, WildcardCase{"*.KGB", "Kierros.KGB", true},
        WildcardCase{"*.KGB", "kierros.kar", false}, WildcardCase{"*.KGB", "kgb", false},
        WildcardCase{"*.*", "README", true}, WildcardCase{"*.*", "a.b.c", true},
        WildcardCase{"*", "README", true}, WildcardCase{"*", "a.kgb", false},
        WildcardCase{"*.KGB", "a.b.kgb", true}, WildcardCase{"K?R*.KAR", "KARTTA.KAR", true},
        WildcardCase{"K?R*.KAR", "KR.KAR", false}, WildcardCase{"AB??.KGB", "AB.KGB", true},
        WildcardCase{"AB??.KGB", "ABCDE.KGB", false}, WildcardCase{"*A.KGB", "XYZ.KGB", true},
        WildcardCase{"\x8E*.KGB", "\x84ij\x84.kgb", true}, WildcardCase{"*.*", "..", true},
        WildcardCase{"*.KGB", "..", false}, WildcardCase{"X.KGB", "x.kgb", true},
        WildcardCase{"", "x", false}));

std::vector<std::string> search(const std::string& pattern) {
    std::vector<std::string> out;
    for (const platform::DirectoryEntry& e : platform::matchingEntries(pattern))
        out.push_back((e.directory ? "D " : "") + e.name);
    return out;
}

TEST_F(FileSystem, SearchGivesDotsFirstThenDescendingNamesAndHidesDotFiles) {
    for (const char* name : {"b.kgb", "A.KGB", "c.KGB", "notes.txt", "README", ".hidden.kgb",
                             "a-very-long-program-name.kgb"})
        dir.write(name, "");
    for (const char* name : {"Sub", "alpha.d", ".git"}) dir.makeDirectory(name);
    fs::create_symlink("Sub", dir.at("linked"));
    EXPECT_EQ(
        search(dir.path() + "/*.KGB"),
        (std::vector<std::string>{"c.KGB", "b.kgb", "A.KGB", "a-very-long-program-name.kgb"}));
    EXPECT_EQ(search(dir.path() + "\\*.*"),
              (std::vector<std::string>{"D .", "D ..", "D Sub", "README", "notes.txt", "D linked",
                                        "c.KGB", "b.kgb", "D alpha.d", "A.KGB",
                                        "a-very-long-program-name.kgb"}));
    EXPECT_EQ(search(dir.path() + "/*"),
              (std::vector<std::string>{"D .", "D ..", "D Sub", "README", "D linked"}));
}

TEST_F(FileSystem, SearchOfDriveMissingDirectoryOrNoMatchFindsNothingQuietly) {
    dir.write("x.kgb", "");
    for (const std::string& pattern :
         {std::string("C:*.*"), std::string("A:\\*.KGB"), dir.at("nowhere/*.*"), dir.at("*.KAR")})
        EXPECT_EQ(search(pattern), std::vector<std::string>{}) << pattern;
}

TEST_F(FileSystem, SearchFindsTheDirectoryWhateverItsCase) {
    dir.makeDirectory("Robot");
    dir.write("Robot/one.kgb", "");
    EXPECT_EQ(search(dir.path() + "/ROBOT/*.KGB"), std::vector<std::string>{"one.kgb"});
}

}  // namespace
