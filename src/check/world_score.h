#pragma once
// Partial credit: how much of a goal world a program's final world has right.

#include "world/world.h"

namespace check {

// The items a task asks for are the intersections where the goal's beepers differ from the
// start's, and Karel's place and heading where the goal's differ from the start's (these two
// not with ignoreKarel). Whatever the final world has different from the goal elsewhere counts
// as an item too, one done wrong, so a program cannot make up for a mess by finishing the
// task. Intersections nobody was to touch and that nobody touched do not count, or an empty
// run would earn most of the credit.
struct WorldScore {
    int right = 0;    // items where the final world has what the goal has
    int counted = 0;  // all items; 0 when the goal is the start and the final world is both
};

WorldScore scoreWorld(const world::World& start, const world::World& final,
                      const world::World& goal, bool ignoreKarel);

}  // namespace check
