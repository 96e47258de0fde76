// Installing as a Linux program: the install rules with PREFIX and DESTDIR, the uninstall that
// removes exactly what they put, the man pages, and the Debian package run from a scratch root.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace {

using testing_support::shell;
using testing_support::ShellOutcome;
using testing_support::shellWord;

namespace fs = std::filesystem;

const fs::path Source = KAREL_SOURCE_DIR;
// The directory of the karel program is taken as the build tree, so the install step,
// CPackConfig.cmake and CMakeCache.txt are all looked for beside it.
const fs::path Build = fs::path(KAREL_BINARY).parent_path();

// Every file and directory under root, relative to it.
std::set<std::string> tree(const fs::path& root) {
    // Directories are in the set as well as files, so an empty directory left behind shows up as a
    // difference. Contents are not compared.
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        names.insert(fs::relative(entry.path(), root).string());
    return names;
}

// False for a missing file too; the bit looked at is the owner's.
bool executable(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXUSR) != 0;
}

TEST(Install, PrefixAndDestdirPlaceEverythingAndUninstallTakesExactlyThatAway) {
    testing_support::TempDir dest;
    const fs::path root = dest.path();
    // The right side must stay relative: joining an absolute path would replace root and point at
    // the machine's own /opt.
    const fs::path prefix = root / "opt/karel-test";
    // Something of the system's own that shares a directory with Karel.
    fs::create_directories(prefix / "bin");
    dest.write("opt/karel-test/bin/other", "x");
    fs::create_directories(prefix / "share/man/man1");
    fs::create_directories(prefix / "share/man/man5");
    fs::create_directories(prefix / "share/doc");
    // Taken after the shared directories are made, so the uninstall has to leave bin, man1, man5
    // and doc standing while it takes away share/karel and share/doc/karel.
    const std::set<std::string> before = tree(root);

    // DESTDIR is put in front of the prefix, so /opt/karel-test lands under the scratch root.
    ShellOutcome installed = shell("DESTDIR=" + shellWord(root) + " cmake --install " +
                                   shellWord(Build) + " --prefix /opt/karel-test");
    ASSERT_EQ(installed.status, 0) << installed.out;
    for (const char* program : {"bin/karel", "bin/karel-check"})
        EXPECT_TRUE(executable(prefix / program)) << program;
    for (const char* file :
         {"share/man/man1/karel.1.gz", "share/man/man1/karel-check.1.gz",
          "share/man/man5/karel.5.gz", "share/doc/karel/copyright", "share/doc/karel/changelog.gz",
          "share/karel/examples/README.md", "share/karel/examples/01SEINA.KAR",
          "share/karel/examples/01SEINA.TAVOITE", "share/karel/examples/ratkaisut/01SEINA.KGB"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    // The generator and the repository's own files are not part of the pack.
    EXPECT_FALSE(fs::exists(prefix / "share/karel/examples/.gitattributes"));
    EXPECT_FALSE(fs::exists(prefix / "bin/lesson-pack"));
    ShellOutcome version = shell(shellWord(prefix / "bin/karel") + " --version");
    EXPECT_EQ(version.out, "karel 1.0\n");

    // DESTDIR and the prefix must be the same as at the install, or other paths would be looked
    // at. The -D settings stand before -P because cmake defines them for the script only in that
    // order.
    ShellOutcome removed =
        shell("DESTDIR=" + shellWord(root) + " cmake -DBUILD=" + shellWord(Build) +
              " -DPREFIX=/opt/karel-test -P " + shellWord(Source / "cmake/Uninstall.cmake"));
    ASSERT_EQ(removed.status, 0) << removed.out;
    EXPECT_EQ(tree(root), before);
}

// The options each program's --help names, as they are written on its command line.
std::set<std::string> optionsInHelp(const fs::path& program) {
    std::string help = shell(shellWord(program) + " --help").out;
    std::set<std::string> options;
    // An option counts only at the start or after white space, "[" or "|", so the hyphen in
    // "karel-check" is not taken for one. The second group leaves that leading character out:
    // "[-h|--help]" gives "-h" and "--help".
    const std::regex option("(^|[\\s\\[|])(--[a-z][a-z-]*|-[a-z])\\b");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
         it != std::sregex_iterator(); ++it)
        options.insert((*it)[2]);
    return options;
}

// groff and man format the page without a warning.
void expectCleanRendering(const fs::path& page) {
    ShellOutcome groff = shell("groff -ww -z -man -Tutf8 " + shellWord(page));
    EXPECT_EQ(groff.status, 0);
    EXPECT_EQ(groff.out, "");
    // The order of the redirections matters: the warnings go to the captured output first, and
    // only then is the page thrown away. The other way round both would be lost and the check
    // below would see nothing.
    ShellOutcome man = shell("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l " + shellWord(page) +
                             " 2>&1 >/dev/null");
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.out, "");
}

TEST(ManPages, RenderWithoutWarningsAndDocumentEveryOptionOfHelp) {
    for (const char* name : {"karel", "karel-check"}) {
        SCOPED_TRACE(name);
        const fs::path page = Source / "man" / (std::string(name) + ".1");
        expectCleanRendering(page);

        // The wide page keeps lines from being broken often; an option split over two lines would
        // not be found.
        const std::string text = shell("LC_ALL=C.UTF-8 MANWIDTH=200 man -l " + shellWord(page)).out;
        EXPECT_NE(text.find("EXIT STATUS"), std::string::npos);
        const std::set<std::string> options = optionsInHelp(Build / name);
        // With no options found the loop below would pass without checking anything.
        EXPECT_FALSE(options.empty());
        for (const std::string& option : options)
            EXPECT_NE(text.find(option), std::string::npos) << option << " is not in " << page;
    }
}

// The language guide is Finnish from end to end: groff's own names for its letters render in
// any locale, and the page has the sections the guide has.
TEST(ManPages, LanguageGuideRendersWithoutWarnings) {
    const fs::path page = Source / "man" / "karel.5";
    expectCleanRendering(page);
    const std::string text = shell("LC_ALL=C.UTF-8 MANWIDTH=80 man -l " + shellWord(page)).out;
    for (const char* heading : {"NAME", "OHJELMAN RAKENNE", "TESTIT", "RAJAT", "KÄÄNNÖSVIRHEET"})
        EXPECT_NE(text.find(heading), std::string::npos) << heading;
}

// Follows the package from cpack through unpacking to use. dpkg-deb -x only extracts the files, so
// the system's package database is not touched, and what runs afterwards is the unpacked copy,
// grading its own example with its own solution.
TEST(DebianPackage, InstallsIntoAScratchRootAndRunsFromThere) {
    testing_support::TempDir out;
    ShellOutcome packed = shell("cpack --config " + shellWord(Build / "CPackConfig.cmake") +
                                " -G DEB -B " + shellWord(out.path()));
    ASSERT_EQ(packed.status, 0) << packed.out;
    const std::string arch = shell("dpkg --print-architecture").out;
    // dpkg ends its answer with a newline, which is cut off here: "amd64\n" gives
    // karel_1.0_amd64.deb.
    const fs::path deb =
        fs::path(out.path()) / ("karel_1.0_" + arch.substr(0, arch.find('\n')) + ".deb");
    ASSERT_TRUE(fs::exists(deb)) << packed.out;

    // The name has to begin an entry of the list; a version in brackets may follow it.
    ShellOutcome depends = shell("dpkg-deb -f " + shellWord(deb) + " Depends");
    EXPECT_TRUE(std::regex_search(depends.out, std::regex("(^|, )libncursesw6\\b"))) << depends.out;

    const fs::path root = fs::path(out.path()) / "root";
    ShellOutcome extracted = shell("dpkg-deb -x " + shellWord(deb) + " " + shellWord(root));
    ASSERT_EQ(extracted.status, 0) << extracted.out;
    // With no input to read, a program that wrongly started up could not sit waiting for keys.
    ShellOutcome version = shell(shellWord(root / "usr/bin/karel") + " --version </dev/null");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "karel 1.0\n");

    const fs::path pack = root / "usr/share/karel/examples";
    ShellOutcome graded =
        shell(shellWord(root / "usr/bin/karel-check") + " --expect-goal " +
              shellWord(pack / "05AIDAT.KAR") + " " + shellWord(pack / "ratkaisut/05AIDAT.KGB"));
    EXPECT_EQ(graded.status, 0) << graded.out;
    EXPECT_TRUE(graded.out.ends_with(" | oikein\n")) << graded.out;
    for (const char* page : {"man1/karel.1.gz", "man1/karel-check.1.gz", "man5/karel.5.gz"}) {
        ShellOutcome shown = shell("LC_ALL=C.UTF-8 MANWIDTH=80 man -l " +
                                   shellWord(root / "usr/share/man" / page) + " 2>&1");
        EXPECT_NE(shown.out.find("NAME"), std::string::npos) << page << shown.out;
        EXPECT_EQ(shown.out.find("warning"), std::string::npos) << page << shown.out;
    }
    ShellOutcome changelog =
        shell("zcat " + shellWord(root / "usr/share/doc/karel/changelog.gz") + " | head -1");
    EXPECT_EQ(changelog.out, "karel (1.0) unstable; urgency=medium\n");
}

// The build's own settings, from its cache.
std::string cached(const std::string& name) {
    std::ifstream cache(Build / "CMakeCache.txt");
    // A cache entry reads NAME:TYPE=value, so "CMAKE_BUILD_TYPE:STRING=Release" gives "Release".
    // The colon in the comparison keeps a longer name with the same beginning from matching.
    for (std::string line; std::getline(cache, line);)
        if (line.starts_with(name + ":")) return line.substr(line.find('=') + 1);
    // An entry that is not in the cache, or a cache that cannot be opened, reads as empty. For the
    // sanitizer settings that counts as off; for the build type it means the test is skipped.
    return "";
}

// Debian's own checker accepts the package: no error and no warning, and the binaries built
// with every hardening it looks for. make deb packs the release build; a sanitizer build is
// neither hardened nor meant to be packed.
TEST(DebianPackage, LintianFindsNoErrorOrWarning) {
    if (shell("command -v lintian").status != 0) GTEST_SKIP() << "lintian is not installed";
    if (cached("CMAKE_BUILD_TYPE") != "Release" || cached("KAREL_SANITIZE") == "ON" ||
        cached("KAREL_TSAN") == "ON")
        GTEST_SKIP() << "not the release build that make deb packs";
    testing_support::TempDir out;
    ShellOutcome packed = shell("cpack --config " + shellWord(Build / "CPackConfig.cmake") +
                                " -G DEB -B " + shellWord(out.path()));
    ASSERT_EQ(packed.status, 0) << packed.out;
    // Lintian objects to running as root unless told that it is meant.
    const std::string root = ::geteuid() == 0 ? " --allow-root" : "";
    // The file pattern stays outside the quoted word, since the shell would not expand a quoted
    // "*".
    ShellOutcome lintian = shell("lintian" + root + " --fail-on error,warning -I --pedantic " +
                                 shellWord(out.path()) + "/karel_*.deb");
    std::istringstream lines(lintian.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;
        // These tags are refused at any severity: -I and --pedantic also print lesser remarks,
        // which the check for "E: " and "W: " lets through.
        for (const char* tag : {"hardening-no-relro", "hardening-no-bindnow", "hardening-no-pie"})
            EXPECT_EQ(line.find(tag), std::string::npos) << line;
    }
    EXPECT_EQ(lintian.status, 0) << lintian.out;
}

}  // namespace
