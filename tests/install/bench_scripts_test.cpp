// The tmux bench scripts start a tmux server of their own and stop only that one: whatever
// fails in them, the user's own (default) server and its sessions stay.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/sanitizers.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace {

using testing_support::shell;
using testing_support::shellWord;

namespace fs = std::filesystem;

const fs::path Source = KAREL_SOURCE_DIR;

// Every bench script parses in the installed bash. A script that does not still exits non-zero,
// so the test below would pass without ever reaching a tmux server (bash 5.2 took a quote in a
// ${word:?message} for the start of a string).
TEST(BenchScripts, ParseInBash) {
    for (const fs::directory_entry& entry : fs::directory_iterator(Source / "bench")) {
        if (entry.path().extension() != ".sh") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const auto checked = shell("bash -n " + shellWord(entry.path().string()) + " 2>&1");
        EXPECT_EQ(checked.status, 0) << checked.out;
    }
}

// The pairing with karel-check end to end on a walk of one round: karel-check must run the
// very walk the binary ran (the script checks its count of instructions) on the world that
// karel starts with, which bench_check writes.
TEST(BenchScripts, PairTheBinaryInTmuxWithKarelCheck) {
    const std::string karel = KAREL_BINARY;
    const std::string check = karel + "-check";
    const fs::path benchCheck = fs::path(karel).parent_path() / "bench/bench_check";
    if (shell("command -v tmux").status != 0) GTEST_SKIP() << "no tmux";
    // As the end-to-end tests: the real binary in tmux belongs to the ordinary build.
    if (testing_support::Sanitized) GTEST_SKIP() << "a sanitizer build";
    for (const fs::path& needed : {fs::path(karel), fs::path(check), benchCheck})
        if (!fs::exists(needed)) GTEST_SKIP() << needed << " not built";
    testing_support::TempDir scratch;
    scratch.makeDirectory("sockets");
    const auto ran =
        shell("TMUX_TMPDIR=" + shellWord(scratch.at("sockets")) + " timeout 120 bash " +
              shellWord((Source / "bench/tmux_pair.sh").string()) + " " + shellWord(karel) + " " +
              shellWord(check) + " 1 1 2>&1");
    ASSERT_EQ(ran.status, 0) << ran.out;
    EXPECT_NE(ran.out.find("tmux / karel-check in the same pair:"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("pairs of 22002 instructions"), std::string::npos) << ran.out;
}

// Each script run from a copy of bench/ whose walk no longer matches (its first guard fails
// before any session is made) and with a binary that cannot start (the session fails); a
// default server of its own (tmux's sockets under TMUX_TMPDIR, a scratch folder) holds a
// session all along and must still hold it after each.
TEST(BenchScripts, NeverStopTheDefaultTmuxServer) {
    if (shell("command -v tmux").status != 0) GTEST_SKIP() << "no tmux";
    testing_support::TempDir scratch;
    scratch.makeDirectory("sockets");
    const std::string tmux =
        "TMUX_TMPDIR=" + shellWord(scratch.at("sockets")) + " tmux";  // its default server
    ASSERT_EQ(shell(tmux + " new-session -d -s users-own 'sleep 600'").status, 0);
    for (const bool walkChanged : {true, false}) {
        scratch.makeDirectory(walkChanged ? "changed" : "same");
        const std::string bench = scratch.at(walkChanged ? "changed" : "same");
        for (const char* script : {"tmux_walk.sh", "tmux_pair.sh", "tmux_session.sh"})
            fs::copy_file(Source / "bench" / script, fs::path(bench) / script);
        if (walkChanged)
            std::ofstream(bench + "/bench_walk.h") << "// another walk\n";
        else
            fs::copy_file(Source / "bench/bench_walk.h", fs::path(bench) / "bench_walk.h");
        // tmux_walk.sh KAREL ROUNDS on|off; tmux_pair.sh KAREL BENCH_RUN PAIRS ROUNDS.
        for (const auto& [script, rest] :
             {std::pair{"tmux_walk.sh", " 1 off"}, std::pair{"tmux_pair.sh", " /bin/false 1 1"}}) {
            SCOPED_TRACE(std::string(script) + (walkChanged ? ", walk changed" : ", no binary"));
            const auto ran = shell("TMUX_TMPDIR=" + shellWord(scratch.at("sockets")) +
                                   " timeout 60 bash " + shellWord(bench + "/" + script) + " " +
                                   shellWord(scratch.at("no-such-karel")) + rest);
            EXPECT_NE(ran.status, 0) << ran.out;
            EXPECT_EQ(shell(tmux + " has-session -t users-own").status, 0)
                << "the default server was stopped: " << ran.out;
        }
    }
    shell(tmux + " kill-server");
}

}  // namespace
