#pragma once
// The final world as text for karel-check, drawn with the pane's glyphs.

#include <string>

#include "world/world.h"

namespace check {

// The world as 23 lines of 39 glyphs, Karel on its place, in UTF-8.
std::string drawWorld(const world::World& w);

}  // namespace check
