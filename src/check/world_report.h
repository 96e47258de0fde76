#pragma once
// Worlds as text for karel-check: the final world drawn with the pane's glyphs, places in the
// classic street/avenue numbering, and the differences from a goal world.

#include <string>
#include <vector>

#include "world/world.h"

namespace check {

// The classic numbering of an intersection: avenues count from the west, streets from the
// south.
inline int avenueOf(int x) { return x / 2; }
inline int streetOf(int y) { return 12 - y / 2; }

// "pohjoinen", "itä", "etelä", "länsi", or "?" for a byte that is no heading (UTF-8).
std::string headingName(std::uint8_t direction);

// The world as 23 lines of 39 glyphs, Karel on its place, in UTF-8.
std::string drawWorld(const world::World& w);

// One line per difference between the final world and the goal, in UTF-8; empty when the
// beepers on every intersection (and, unless ignoreKarel, Karel's place and heading) agree.
std::vector<std::string> differences(const world::World& final, const world::World& goal,
                                     bool ignoreKarel);

}  // namespace check
