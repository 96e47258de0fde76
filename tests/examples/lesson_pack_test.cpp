// The lesson pack in examples/: its worlds are what the generator makes, every model solution
// is graded right by the real karel-check, and every world loads in the real program and shows
// its task.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/session.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "ui/keyboard.h"
#include "world/world.h"
#include "world/world_editor.h"

namespace {

using testing_support::shell;
using testing_support::ShellOutcome;
using testing_support::shellWord;

namespace fs = std::filesystem;
namespace keys = ui::keys;

const fs::path Examples = fs::path(KAREL_SOURCE_DIR) / "examples";
const fs::path Binaries = fs::path(KAREL_BINARY).parent_path();

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An exercise is a world NAME.KAR with its goal NAME.TAVOITE beside it.
std::vector<std::string> exercises() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Examples)) {
        std::string file = entry.path().filename().string();
        if (!file.ends_with(".KAR")) continue;
        std::string name = file.substr(0, file.size() - 4);
        if (fs::exists(Examples / (name + ".TAVOITE"))) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The world files of a directory: the worlds and their goals.
std::set<std::string> worldFiles(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().extension() == ".KAR" || entry.path().extension() == ".TAVOITE")
            names.insert(entry.path().filename().string());
    return names;
}

TEST(LessonPack, EveryFileHasItsPartnersAndAClassicName) {
    const std::vector<std::string> names = exercises();
    ASSERT_FALSE(names.empty());
    std::set<std::string> expected;
    for (const std::string& n : names) {
        expected.insert(n + ".KAR");
        expected.insert(n + ".TAVOITE");
        EXPECT_TRUE(fs::exists(Examples / "ratkaisut" / (n + ".KGB"))) << n;
    }
    // No stray world: each is an exercise or its goal.
    EXPECT_EQ(worldFiles(Examples), expected);
    // The classic dialog shows eight characters of name and three of extension; only a goal
    // has the longer extension that no classic file has.
    const std::regex classic("[A-Z0-9_-]{1,8}\\.(KAR|KGB|TAVOITE)");
    for (const fs::path& dir : {Examples, Examples / "ratkaisut"}) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string file = entry.path().filename().string();
            if (!entry.is_regular_file() || file[0] == '.' || file.ends_with(".md")) continue;
            EXPECT_TRUE(std::regex_match(file, classic)) << entry.path();
        }
    }
}

TEST(LessonPack, ModelSolutionsAreProgramFilesWithCrLf) {
    for (const std::string& n : exercises()) {
        const std::string text = readBytes(Examples / "ratkaisut" / (n + ".KGB"));
        SCOPED_TRACE(n);
        ASSERT_TRUE(text.ends_with("\r\n"));
        // The loader cuts a line at 80 characters.
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "byte " << i;
                EXPECT_LE(i - 1 - lineStart, 80u) << "the line before byte " << i;
                lineStart = i + 1;
            }
            if (text[i] == '\r') {
                ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "byte " << i;
            }
        }
    }
}

TEST(LessonPack, GeneratorMakesExactlyTheCommittedWorlds) {
    testing_support::TempDir out;
    ShellOutcome made = shell(shellWord(Binaries / "lesson-pack") + " " + shellWord(out.path()));
    ASSERT_EQ(made.status, 0) << made.out;
    EXPECT_EQ(worldFiles(out.path()), worldFiles(Examples));
    for (const std::string& file : worldFiles(out.path()))
        EXPECT_TRUE(readBytes(fs::path(out.path()) / file) == readBytes(Examples / file))
            << file << " differs from what lesson-pack makes: run it into examples/";
}

// The walls of every world are joined as the world editor would join them, so that editing
// a world from the pack does not redraw its walls differently.
TEST(LessonPack, WallsAreJoinedAsTheEditorJoinsThem) {
    for (const std::string& file : worldFiles(Examples)) {
        SCOPED_TRACE(file);
        const std::string bytes = readBytes(Examples / file);
        ASSERT_EQ(bytes.size(), sizeof(world::World));
        world::World w;
        std::memcpy(&w, bytes.data(), bytes.size());
        for (int y = 1; y <= world::GridHeight; ++y) {
            for (int x = 1; x <= world::GridWidth; ++x) {
                std::uint8_t code = world::codeAt(w, x, y);
                bool oddX = x % 2 == 1, oddY = y % 2 == 1;
                if (oddX && oddY)
                    ASSERT_EQ(code, world::computeJoint(w, x, y)) << x << "," << y;
                else if (oddX)
                    ASSERT_TRUE(code == 0 || code == world::WallNS) << x << "," << y;
                else if (oddY)
                    ASSERT_TRUE(code == 0 || code == world::WallEW) << x << "," << y;
                else
                    ASSERT_LE(code, world::MaxBeepers) << x << "," << y;
            }
        }
        EXPECT_TRUE(w.karelX % 2 == 0 && w.karelY % 2 == 0 && w.direction <= world::DirWest);
    }
}

TEST(LessonPack, ModelSolutionsAreRightAndDoingNothingIsWrong) {
    const fs::path check = Binaries / "karel-check";
    testing_support::TempDir dir;
    dir.write("NOTHING.KGB", "BEGINNING-OF-PROGRAM\r\nTURNOFF\r\nEND-OF-PROGRAM\r\n");
    for (const std::string& n : exercises()) {
        SCOPED_TRACE(n);
        const std::string grade =
            shellWord(check) + " --expect-goal " + shellWord(Examples / (n + ".KAR")) + " ";
        ShellOutcome model = shell(grade + shellWord(Examples / "ratkaisut" / (n + ".KGB")));
        EXPECT_EQ(model.status, 0) << model.out;
        EXPECT_TRUE(model.out.ends_with(" | oikein\n")) << model.out;
        EXPECT_NE(model.out.find("TurnOff."), std::string::npos) << model.out;

        ShellOutcome nothing = shell(grade + shellWord(dir.at("NOTHING.KGB")));
        EXPECT_EQ(nothing.status, 1) << nothing.out;
        EXPECT_NE(nothing.out.find(" | väärin: "), std::string::npos) << nothing.out;
    }
}

// A goal's task text ends with the command that checks the model solution against it, to be
// run in the pack's directory as a teacher would.
TEST(LessonPack, GoalsNameACommandThatGradesTheModelSolutionRight) {
    for (const std::string& n : exercises()) {
        SCOPED_TRACE(n);
        const std::string bytes = readBytes(Examples / (n + ".TAVOITE"));
        ASSERT_EQ(bytes.size(), sizeof(world::World));
        world::World goal;
        std::memcpy(&goal, bytes.data(), bytes.size());
        const world::TaskLine& last = goal.taskLines[world::TaskLineCount - 1];
        const std::string command(last.characters.begin(), last.characters.begin() + last.length);
        ASSERT_EQ(command, "karel-check --expect-goal " + n + ".KAR ratkaisut/" + n + ".KGB");
        ShellOutcome ran = shell("cd " + shellWord(Examples) + " && PATH=" + shellWord(Binaries) +
                                 ":\"$PATH\" " + command);
        EXPECT_EQ(ran.status, 0) << ran.out;
        EXPECT_TRUE(ran.out.ends_with(" | oikein\n")) << ran.out;
    }
}

// Going round the block until the bag is empty, a beeper at every corner: the corners fill up
// before the bag's thousand beepers run out, and the run says so.
TEST(LessonPack, CarelessRoundOfTheBlockStopsWhenTheCornersAreFull) {
    testing_support::TempDir dir;
    std::string model = readBytes(Examples / "ratkaisut" / "11KORTT.KGB");
    const std::string stop = "WHILE NOT-NEXT-TO-A-BEEPER DO";
    ASSERT_NE(model.find(stop), std::string::npos);
    dir.write("CARELESS.KGB",
              model.replace(model.find(stop), stop.size(), "WHILE ANY-BEEPERS-IN-BEEPERBAG DO"));
    ShellOutcome ran =
        shell(shellWord(Binaries / "karel-check") + " --expect-goal " +
              shellWord(Examples / "11KORTT.KAR") + " " + shellWord(dir.at("CARELESS.KGB")));
    EXPECT_EQ(ran.status, 1) << ran.out;
    EXPECT_NE(ran.out.find(": SHUTOFF!  Risteykseen ei mahdu yli 244 beeperiä :-) | "),
              std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find(" | pussissa 24 | väärin: "), std::string::npos) << ran.out;
}

std::string trimmed(const std::string& row) {
    std::size_t first = row.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return row.substr(first, row.find_last_not_of(' ') - first + 1);
}

// A pupil's way: the world menu's load command, then Ctrl+O to read the task.
TEST(LessonPack, EveryWorldLoadsInKarelAndShowsItsTask) {
    for (const std::string& file : worldFiles(Examples)) {
        SCOPED_TRACE(file);
        testing_support::InTempDir dir;
        const std::string bytes = readBytes(Examples / file);
        dir.write(file, bytes);
        testing_support::Session s;
        s.run({keys::F1, keys::F1});
        ASSERT_EQ(s.rowText(1, 1, 14), "KENTÄN LATAUS:");
        s.type(file);
        s.run({keys::Enter});
        ASSERT_EQ(s.rowText(1, 1, 7), "KENTTÄ:") << s.screenText();
        ASSERT_TRUE(std::memcmp(&s.workspace().worlds.designed, bytes.data(), bytes.size()) == 0);

        s.run({keys::CtrlO});
        for (int k = 0; k < world::TaskLineCount; ++k) {
            const world::TaskLine& line = s.workspace().worlds.designed.taskLines[k];
            const std::string text = platform::cp437ToUtf8(
                std::string(line.characters.begin(), line.characters.begin() + line.length));
            EXPECT_LE(line.length, 78);
            EXPECT_EQ(trimmed(s.rowText(12 + k)), text);
            EXPECT_FALSE(text.empty()) << "line " << k + 1;
        }
        s.run({keys::Esc});
        EXPECT_FALSE(s.workspace().worlds.modified);
    }
}

}  // namespace
