#include "check/world_score.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

void setBeepers(world::World& w, int x, int y, std::uint8_t count) {
    w.cells[static_cast<std::size_t>(world::cellIndex(x, y))] = count;
}

// The task: pick the beeper at (4,22), put one at (8,22), leave the pile at (6,22), and stop at
// (8,22) facing north.
world::World startWorld() {
    world::World w{};
    world::clearWorld(w);
    setBeepers(w, 4, 22, 1);
    setBeepers(w, 6, 22, 2);
    return w;
}

world::World goalWorld() {
    world::World w = startWorld();
    setBeepers(w, 4, 22, 0);
    setBeepers(w, 8, 22, 1);
    w.karelX = 8;
    w.direction = world::DirNorth;
    return w;
}

struct ScoreCase {
    const char* what;
    std::function<void(world::World&)> finalFromGoal;  // applied to a copy of the goal
    bool ignoreKarel;
    int right, counted;
};

TEST(WorldScore, CountsWhatTheTaskAsksAndWhateverWasDoneWrong) {
    const ScoreCase cases[] = {
        {"the goal itself", [](world::World&) {}, false, 4, 4},
        {"nothing done", [](world::World& w) { w = startWorld(); }, false, 0, 4},
        {"picked and walked, but put nothing and kept its heading",
         [](world::World& w) {
             setBeepers(w, 8, 22, 0);
             w.direction = world::DirEast;
         },
         false, 2, 4},
        // A mess beside the task costs: each spoilt intersection is an item done wrong.
        {"the goal and a mess",
         [](world::World& w) {
             setBeepers(w, 6, 22, 3);
             setBeepers(w, 10, 22, 1);
         },
         false, 4, 6},
        {"beepers right, Karel elsewhere, Karel not compared",
         [](world::World& w) {
             w.karelX = 2;
             w.direction = world::DirWest;
         },
         true, 2, 2},
        {"beepers right, Karel elsewhere",
         [](world::World& w) {
             w.karelX = 2;
             w.direction = world::DirWest;
         },
         false, 2, 4},
    };
    for (const ScoreCase& c : cases) {
        world::World final = goalWorld();
        c.finalFromGoal(final);
        const check::WorldScore score =
            check::scoreWorld(startWorld(), final, goalWorld(), c.ignoreKarel);
        EXPECT_EQ(score.right, c.right) << c.what;
        EXPECT_EQ(score.counted, c.counted) << c.what;
    }
}

// A goal that asks for nothing: the untouched world has nothing wrong, a changed one only
// mistakes.
TEST(WorldScore, AGoalThatAsksNothing) {
    const world::World start = startWorld();
    const check::WorldScore untouched = check::scoreWorld(start, start, start, false);
    EXPECT_EQ(untouched.counted, 0);
    world::World moved = start;
    moved.karelX = 4;
    setBeepers(moved, 4, 22, 0);
    const check::WorldScore spoilt = check::scoreWorld(start, moved, start, false);
    EXPECT_EQ(spoilt.right, 0);
    EXPECT_EQ(spoilt.counted, 2);
}

}  // namespace
