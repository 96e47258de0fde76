#pragma once
// Shared by the run tests: program texts put straight into the text buffer, small worlds made
// from the empty one, and what a run left behind (Karel, the beepers, the highlighted word).

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/instruction_code.h"
#include "runtime/interpreter.h"
#include "support/session.h"
#include "support/text_pane.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "ui/screen.h"
#include "world/world.h"
#include "world/world_display.h"

namespace run_testing {

// Makes the program text exactly these lines (UTF-8), as a fresh text with nothing marked.
void loadProgram(text::ProgramText& text, const std::vector<std::string>& lines);
// A program text: without definitions the main part follows BEGINNING-OF-PROGRAM directly,
// with them it stands in its BEGINNING-OF-EXECUTION frame.
std::vector<std::string> program(const std::vector<std::string>& definitions,
                                 const std::vector<std::string>& main);

struct Beepers {
    int x;
    int y;
    int count;
    bool operator==(const Beepers&) const = default;
};

// The empty world with Karel's start, heading and bag, beepers and walls (places with code
// WallNS) as given; it becomes the initial world that a run starts from.
struct WorldSetup {
    int x = 2;
    int y = 22;
    world::Direction direction = world::DirEast;
    int bag = 0;
    std::vector<Beepers> beepers;
    std::vector<std::pair<int, int>> walls;

    WorldSetup& facing(world::Direction d) { return direction = d, *this; }
    WorldSetup& withBag(int n) { return bag = n, *this; }
    WorldSetup& withBeepers(std::vector<Beepers> b) { return beepers = std::move(b), *this; }
    WorldSetup& withWalls(std::vector<std::pair<int, int>> w) {
        return walls = std::move(w), *this;
    }
};
void makeInitialWorld(world::Worlds& worlds, const WorldSetup& setup);

// Karel and the beepers of a world.
struct WorldState {
    int x;
    int y;
    int direction;
    int bag;
    std::vector<Beepers> beepers;  // every place holding beepers, row by row
    bool operator==(const WorldState&) const = default;
};
WorldState stateOf(const world::World& w);
std::ostream& operator<<(std::ostream& out, const WorldState& s);

struct RunOptions {
    // Nobody watches: nothing paces the run, and the end message is only recorded.
    bool unattended = false;
    std::int64_t stepLimit = 0;
};

// The interpreter on a bare headless console, without the menus.
class FastRun : public ::testing::Test,
                public testing_support::Console,
                public testing_support::PaneOnText {
  protected:
    // Compiles the text (on a large stack, as the program does) and says whether it compiled.
    bool compile(const std::vector<std::string>& lines);
    // Compiles the program and runs it from the world at speed 9 with the highlight on. A
    // message box is answered with Enter, scripted so that no poll during the run sees it; an
    // unattended run gets no key, so a box would end the test.
    runtime::RunResult runFast(const std::vector<std::string>& lines, const WorldSetup& setup = {},
                               RunOptions options = {});
    // Runs the compiled program as runFast does, from the working world as it stands.
    runtime::RunResult runCompiled(RunOptions options = {});
    bool highlight = true;       // the run's highlight for runFast
    compiler::Program compiled;  // the program of the last compile

    world::Worlds worlds;
    world::WorldPane worldPane{screen, worlds.working};
};

// The characters drawn in barAttr in the text pane, as "line N: TEXT" (UTF-8), or "" when
// nothing is highlighted.
std::string highlighted(const testing_support::Console& screen, const text::TextPane& pane,
                        const ui::ColourScheme& colours);
std::string highlighted(testing_support::Session& s);
// Row 13, the message band's middle line, without its padding.
std::string messageLine(const testing_support::Console& screen);

}  // namespace run_testing
