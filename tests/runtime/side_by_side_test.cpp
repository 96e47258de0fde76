// A run keeps all its state to itself and changes only the world it is given: runs of
// different programs on worlds of their own, on several threads at once, each end as the same
// run ends alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler/parser.h"
#include "platform/cp437.h"
#include "runtime/interpreter.h"
#include "support/side_by_side.h"
#include "world/robot.h"
#include "world/world.h"

namespace {

// Puts the opening and closing lines around the caller's lines, so a caller's first line always
// lands at index 1. The lines go in as UTF-8 and come out in CP437, the form that the compiler is
// given here.
std::vector<platform::Text> programText(const std::vector<std::string>& lines) {
    std::vector<platform::Text> text = {"BEGINNING-OF-PROGRAM"};
    for (const std::string& line : lines) text.push_back(platform::utf8ToCp437(line));
    text.push_back("END-OF-PROGRAM");
    return text;
}

TEST(SideBySide, RunsOnWorldsOfTheirOwnEndAsEachEndsAlone) {
    // The programs end in different ways: the fourth turns full circle in each iteration, so
    // FACING-EAST holds at every test and only the step limit stops it, while the fifth calls
    // itself without end.
    const std::vector<std::vector<platform::Text>> texts = {
        programText({"WHILE FRONT-IS-CLEAR DO BEGIN MOVE; WHILE NEXT-TO-A-BEEPER DO PICKBEEPER "
                     "END;",
                     "TURNOFF"}),
        programText({"DEFINE-NEW-INSTRUCTION WALK AS IF FRONT-IS-CLEAR THEN",
                     "  BEGIN MOVE; WALK; PUTBEEPER END;", "BEGINNING-OF-EXECUTION",
                     "  TURNLEFT; WALK", "END-OF-EXECUTION"}),
        programText({"ITERATE 7 TIMES BEGIN MOVE; TURNLEFT; TURNLEFT; TURNLEFT END;", "MOVE"}),
        programText({"WHILE FACING-EAST DO BEGIN TURNLEFT; TURNLEFT; TURNLEFT; TURNLEFT END"}),
        programText(
            {"DEFINE-NEW-INSTRUCTION R AS R;", "BEGINNING-OF-EXECUTION R END-OF-EXECUTION"}),
    };
    world::World start{};
    world::clearWorld(start);
    start.beeperBag = 30;
    // Nine places, x = 4, 8, ... 36, get three beepers each, which is the 9 * 3 expected in the
    // first program's bag below.
    for (int x = 4; x <= 36; x += 4) start.cells[world::cellIndex(x, 22)] = 3;
    std::vector<compiler::Program> programs;
    for (const auto& text : texts) {
        compiler::CompileResult compiled = compiler::compile(text);
        // Index 0 is the same line in every program, so the failure message shows index 1 to tell
        // them apart.
        ASSERT_TRUE(compiled.compiled) << platform::cp437ToUtf8(text[1]);
        programs.push_back(std::move(compiled.program));
    }
    // Packs everything a run leaves into one string: end, counts and message as text, then the raw
    // bytes of the world. One string comparison then covers the result and the world together.
    // Each call copies `start` and builds its own Run, so calls on several threads share only data
    // that they read.
    auto outcome = [&](const compiler::Program& program) {
        world::World w = start;
        runtime::Unattended nobody;
        runtime::Run run(program, w, nobody);
        run.settings = runtime::unattendedSettings(200'000);
        const runtime::RunResult result = run.fromMain();
        std::string shown = std::to_string(static_cast<int>(result.end)) + " " +
                            std::to_string(result.instructions) + " " +
                            std::to_string(result.iterations) + " " + result.message + "\n";
        return shown.append(reinterpret_cast<const char*>(&w), sizeof w);
    };
    // These baselines are made one after another before any thread starts, and are only read
    // afterwards.
    std::vector<std::string> alone;
    for (const compiler::Program& program : programs) alone.push_back(outcome(program));
    // The first walks to the wall and turns off there.
    world::World walked;
    // The text in front varies in length, so the world is found by counting back from the end of
    // the string.
    std::memcpy(&walked, alone[0].data() + alone[0].size() - sizeof walked, sizeof walked);
    // Two characters are enough as long as the end's number has one digit.
    EXPECT_EQ(alone[0].substr(0, 2),
              std::to_string(static_cast<int>(runtime::RunEnd::TurnedOff)) + " ");
    EXPECT_EQ(walked.karelX, 38);
    EXPECT_EQ(walked.beeperBag, 30 + 9 * 3);

    const std::vector<int> failures = testing_support::failuresSideBySide(
        programs.size(), [&](std::size_t i) { return outcome(programs[i]) == alone[i]; });
    // Six entries are expected for five programs, so the entries do not stand for one program
    // each.
    EXPECT_EQ(failures, std::vector<int>(6, 0));
}

}  // namespace
