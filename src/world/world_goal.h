#pragma once
// A world's goal: the world as a solved task leaves it, kept in an ordinary world file beside
// the world, under the world's name with the extension TAVOITE (the goal of 01SEINA.KAR is
// 01SEINA.TAVOITE). A classic file name has at most three characters of extension, so no
// classic world is ever taken for a goal, and no goal is guessed from any other name. Here too
// the one comparison of a final world with its goal, in the words a pupil reads: karel-check
// prints them and the run on the screen shows them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "world/world.h"

namespace world {

constexpr std::string_view GoalExtension = "TAVOITE";

// The goal's name for a world file's name (CP437 or the OS's bytes alike): the extension of
// its last part replaced by TAVOITE, or TAVOITE added where it has none; in lower case when
// that part has lower-case letters and no capitals. Empty for an empty name, a name that ends
// in a directory separator and a goal's own name: a goal has no goal.
std::string goalNameOf(std::string_view worldName);
// The name's extension is TAVOITE, case aside.
bool isGoalName(std::string_view name);

// The classic numbering of an intersection: avenues count from the west, streets from the
// south. A pupil reads them as the intersection's row from the bottom and column from the left.
constexpr int avenueOf(int x) { return x / 2; }
constexpr int streetOf(int y) { return 12 - y / 2; }
// An intersection in the words a pupil can count on the screen: "3. rivi alhaalta, 5. sarake
// vasemmalta" (UTF-8).
std::string placeWords(int x, int y);

// "pohjoinen", "itä", "etelä", "länsi", or "?" for a byte that is no heading (UTF-8).
std::string headingName(std::uint8_t direction);

// One line per difference between the final world and the goal, in UTF-8: every intersection
// whose beepers differ, row by row from the bottom and from left to right along each, then
// (unless ignoreKarel) Karel's place and heading. The walls and the bag are not compared.
// Empty when the task is solved.
std::vector<std::string> goalDifferences(const World& final, const World& goal,
                                         bool ignoreKarel = false);

// The places goalDifferences speaks of, marked on the grid: each intersection whose beepers
// differ, and (unless ignoreKarel) where Karel stands and where it should stand when those
// differ, or its goal place alone when only the heading does.
using PlaceMarks = std::array<bool, CellCount>;
PlaceMarks goalMarks(const World& final, const World& goal, bool ignoreKarel = false);

}  // namespace world
