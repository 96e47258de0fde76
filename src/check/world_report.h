#pragma once
// The final world as text for karel-check, drawn with the pane's glyphs.

#include <string>

#include "world/world.h"
#include "world/world_goal.h"

namespace check {

// The places and headings in the words of the world's goal check.
using world::avenueOf;
using world::headingName;
using world::streetOf;

// The world as 23 lines of 39 glyphs, Karel on its place, in UTF-8.
std::string drawWorld(const world::World& w);

}  // namespace check
