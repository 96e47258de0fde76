// The set-up that make runs first: packages installed or named, another package manager's lock
// waited for, the first failed step stopping everything with what to do; and `make run`, which
// builds Karel without any test program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace {

using testing_support::shell;
using testing_support::ShellOutcome;
using testing_support::shellWord;

namespace fs = std::filesystem;

const fs::path Source = KAREL_SOURCE_DIR;

// make as a user runs it, not as the make that may be running these tests.
const std::string Make = "env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory";

// The Makefile and the set-up script alone in a scratch tree: a step that wrongly goes on
// finds no sources there and builds nothing.
class PackageSetup : public ::testing::Test {
  protected:
    void SetUp() override {
        tree.makeDirectory("tools");
        fs::copy_file(Source / "Makefile", tree.at("Makefile"));
        fs::copy_file(Source / "tools/setup-packages.sh", tree.at("tools/setup-packages.sh"));
    }
    // make target in the scratch tree, with make's variables and environment as given.
    ShellOutcome make(const std::string& settings, const std::string& target) const {
        return shell(settings + " " + Make + " -C " + shellWord(tree.path()) + " " + target);
    }
    testing_support::TempDir tree;
};

// Nothing to install is nothing to do.
TEST_F(PackageSetup, InstalledPackagesNeedNothing) {
    ShellOutcome set = make("", "deps PACKAGES=make");
    EXPECT_EQ(set.status, 0) << set.out;
    EXPECT_EQ(set.out, "");
}

// Without root the command to run is named, and nothing is built.
TEST_F(PackageSetup, WithoutRootNamesTheCommandAndStops) {
    const std::string asUser =
        ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    ShellOutcome set = make(asUser, "run PACKAGES='make karel-absent-package'");
    EXPECT_NE(set.status, 0);
    EXPECT_NE(
        set.out.find("make run: the set-up stopped: packages missing: "
                     "karel-absent-package. Install them with\n"
                     "  sudo apt-get install -y --no-install-recommends karel-absent-package\n"
                     "and run make run again"),
        std::string::npos)
        << set.out;
    EXPECT_EQ(set.out.find("cmake"), std::string::npos) << set.out;
}

// A second package manager: a process that holds one of apt's locks (an fcntl lock, as apt
// takes them) until it is let go of.
class LockHolder {
  public:
    explicit LockHolder(const std::string& path) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0640);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            if (fd < 0 || ::fcntl(fd, F_SETLKW, &lock) != 0) ::_exit(1);
            if (::write(ready[1], "x", 1) != 1) ::_exit(1);
            char c;
            const ssize_t n = ::read(release[0], &c, 1);  // until let go of, or the test ends
            ::_exit(n < 0 ? 1 : 0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        char c = 0;
        held = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    ~LockHolder() {
        letGo();
        if (pid > 0) ::waitpid(pid, nullptr, 0);
    }
    void letGo() {
        if (release[1] >= 0) ::close(release[1]);
        release[1] = -1;
    }
    bool held = false;

  private:
    pid_t pid = -1;
    int release[2] = {-1, -1};
};

// apt's state, the package lists and dpkg's lock in a scratch directory (through APT_CONFIG),
// with no package sources and none of the system's hooks: apt-get can run as root here without
// touching the machine's own packages.
class PackageSetupAsRoot : public PackageSetup {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "apt-get installs only as root";
        if (shell("command -v apt-get && command -v dpkg-query").status != 0)
            GTEST_SKIP() << "no apt-get";
        PackageSetup::SetUp();
        for (const char* d :
             {"apt/state/lists/partial", "apt/cache/archives/partial", "apt/parts", "apt/log"})
            fs::create_directories(fs::path(state.path()) / d);
        fs::copy_file("/var/lib/dpkg/status", state.at("apt/status"));
        const std::string apt = state.at("apt");
        std::ofstream(state.at("apt.conf")) << "Dir::State \"" << apt << "/state/\";\n"
                                            << "Dir::State::status \"" << apt << "/status\";\n"
                                            << "Dir::Cache \"" << apt << "/cache/\";\n"
                                            << "Dir::Etc::Main \"/dev/null\";\n"
                                            << "Dir::Etc::Parts \"" << apt << "/parts/\";\n"
                                            << "Dir::Etc::SourceList \"/dev/null\";\n"
                                            << "Dir::Etc::SourceParts \"" << apt << "/parts/\";\n"
                                            << "Dir::Log \"" << apt << "/log/\";\n";
    }
    // dpkg's frontend lock lies beside its status file, the lists' lock among the lists.
    std::string dpkgLock() const { return state.at("apt/lock-frontend"); }
    std::string listsLock() const { return state.at("apt/state/lists/lock"); }
    std::string settings(int wait) const {
        return "APT_CONFIG=" + shellWord(state.at("apt.conf")) +
               " APT_LOCK_WAIT=" + std::to_string(wait);
    }
    testing_support::TempDir state;
};

struct Timed {
    ShellOutcome outcome;
    double seconds;
};

template <typename Run>
Timed timed(Run run) {
    const auto start = std::chrono::steady_clock::now();
    ShellOutcome outcome = run();
    return {outcome,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

// A package source of two small packages, the first recommending the second, and dpkg left
// out (apt-get plans, fetches and hands over to /bin/true): the set-up names what it installs
// and its size, and installs without the recommended one.
TEST_F(PackageSetupAsRoot, NamesWhatItInstallsAndLeavesRecommendationsOut) {
    if (shell("command -v dpkg-deb && command -v dpkg-scanpackages").status != 0)
        GTEST_SKIP() << "no dpkg-deb or dpkg-scanpackages (dpkg-dev)";
    const std::string repo = state.at("repo");
    for (const auto& [name, recommends] :
         {std::pair<std::string, std::string>{"karel-dummy-a", "karel-dummy-b"},
          {"karel-dummy-b", ""}}) {
        const std::string root = state.at(name);
        fs::create_directories(root + "/DEBIAN");
        fs::create_directories(root + "/usr/share/doc/" + name);
        std::ofstream(root + "/usr/share/doc/" + name + "/README") << std::string(4000, 'x');
        std::ofstream(root + "/DEBIAN/control")
            << "Package: " << name << "\nVersion: 1.0\nArchitecture: all\n"
            << "Maintainer: Karel <karel@example.org>\n"
            << (recommends.empty() ? "" : "Recommends: " + recommends + "\n")
            << "Description: a package of the set-up's test\n";
        fs::create_directories(repo);
        ASSERT_EQ(shell("dpkg-deb -Zgzip --build " + shellWord(root) + " " +
                        shellWord(repo + "/" + name + ".deb") + " >/dev/null")
                      .status,
                  0);
    }
    ASSERT_EQ(
        shell("(cd " + shellWord(repo) + " && dpkg-scanpackages . >Packages 2>/dev/null)").status,
        0);
    ASSERT_NE(state.read("repo/Packages").find("Package: karel-dummy-b"), std::string::npos)
        << state.read("repo/Packages");
    std::ofstream(state.at("sources.list")) << "deb [trusted=yes] file:" << repo << " ./\n";
    std::ofstream(state.at("apt.conf"), std::ios::app)
        << "Dir::Etc::SourceList \"" << state.at("sources.list") << "\";\n"
        << "Dir::Bin::dpkg \"/bin/true\";\n";
    const ShellOutcome set = make(settings(10), "deps PACKAGES=karel-dummy-a");
    EXPECT_EQ(set.status, 0) << set.out;
    EXPECT_TRUE(std::regex_search(
        set.out, std::regex("make deps: installing 1 packages \\(0\\.0 MB to download, "
                            "0\\.0 MB on disk\\):\n  karel-dummy-a\n")))
        << set.out;
    // apt-get names what it leaves out, and installs the one package alone.
    EXPECT_NE(set.out.find("The following NEW packages will be installed:\n  karel-dummy-a\n"),
              std::string::npos)
        << set.out;
}

// A lock held all along (dpkg's, or the package lists' while apt-get update runs): apt waits
// the time given, then the set-up stops with what to do, and neither Karel's build nor the
// browser version's is tried.
TEST_F(PackageSetupAsRoot, WaitsForAHeldLockThenStopsSayingWhatToDo) {
    struct Case {
        std::string lock, target, name, build;
    };
    for (const Case& c :
         {Case{dpkgLock(), "run PACKAGES=karel-absent-package", "run", "cmake"},
          Case{dpkgLock(), "build-web WEB_PACKAGES=karel-absent-package", "build-web", "emcmake"},
          Case{listsLock(), "run PACKAGES=karel-absent-package", "run", "cmake"}}) {
        LockHolder other(c.lock);
        ASSERT_TRUE(other.held);
        Timed set = timed([&] { return make(settings(2), c.target); });
        EXPECT_NE(set.outcome.status, 0) << c.target;
        EXPECT_GE(set.seconds, 2) << c.target;
        EXPECT_NE(set.outcome.out.find("Could not get lock " + c.lock), std::string::npos)
            << set.outcome.out;
        EXPECT_NE(set.outcome.out.find("make " + c.name +
                                       ": the set-up stopped: another package manager held its "
                                       "lock for APT_LOCK_WAIT=2 seconds. Wait until it has "
                                       "finished (or set APT_LOCK_WAIT higher), then run make " +
                                       c.name + " again."),
                  std::string::npos)
            << set.outcome.out;
        EXPECT_EQ(set.outcome.out.find(c.build), std::string::npos) << set.outcome.out;
    }
}

// A lock let go of while apt waits: the set-up goes on at once (here to a package that no
// source has, which stops it with its own message), for dpkg's lock and for the lists' lock
// that apt-get update does not wait for by itself.
TEST_F(PackageSetupAsRoot, GoesOnOnceTheLockIsLetGo) {
    for (const std::string& path : {dpkgLock(), listsLock()}) {
        LockHolder other(path);
        ASSERT_TRUE(other.held);
        std::thread letGo([&] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            other.letGo();
        });
        Timed set = timed([&] { return make(settings(30), "deps PACKAGES=karel-absent-package"); });
        letGo.join();
        EXPECT_LT(set.seconds, 20) << path;
        EXPECT_NE(set.outcome.status, 0);
        EXPECT_NE(set.outcome.out.find("Unable to locate package karel-absent-package"),
                  std::string::npos)
            << set.outcome.out;
        EXPECT_NE(set.outcome.out.find("make deps: the set-up stopped: 'apt-get install -y "
                                       "karel-absent-package' failed"),
                  std::string::npos)
            << set.outcome.out;
    }
}

// `make run` builds the targets it names, and those compile Karel and nothing of the tests:
// the Makefile's list checked against what the build system would do for it, in a build
// directory configured afresh as on a new clone.
TEST(MakeRun, BuildsKarelAndNoTestProgram) {
    ShellOutcome planned = shell(Make + " -n -s -C " + shellWord(Source) + " run");
    ASSERT_EQ(planned.status, 0) << planned.out;
    std::smatch build;
    ASSERT_TRUE(std::regex_search(planned.out, build,
                                  std::regex("cmake --build build -j [0-9]+ --target ([^\\n]+)")))
        << planned.out;
    const std::string targets = build[1];
    EXPECT_NE(planned.out.find("cd build/tunti && ../karel"), std::string::npos);

    testing_support::TempDir fresh;
    ShellOutcome configured = shell("cmake -G 'Unix Makefiles' -S " + shellWord(Source) + " -B " +
                                    shellWord(fresh.path()) + " -DCMAKE_BUILD_TYPE=Release");
    ASSERT_EQ(configured.status, 0) << configured.out;
    // A dry run prints every step before the link, which finds no libraries and stops there.
    ShellOutcome steps =
        shell("cmake --build " + shellWord(fresh.path()) + " --target " + targets + " -- -n -k");
    EXPECT_NE(steps.out.find("-c " + (Source / "src/shell/main.cpp").string()), std::string::npos)
        << steps.out;
    EXPECT_NE(steps.out.find("platform/terminal_console.cpp"), std::string::npos);
    for (const char* unwanted : {"/tests/", "/bench/", "/tools/", "/fuzz/", "gtest", "check/main"})
        EXPECT_EQ(steps.out.find(unwanted), std::string::npos) << unwanted;
}

}  // namespace
