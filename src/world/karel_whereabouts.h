#pragma once
// Where Karel is, in words a screen reader can say: its place in the words of the goal check,
// its heading and bag, the beepers under it, which ways are walled, and the beepers on the
// neighbouring intersections. The page says it on a key for a pupil who cannot see the pane.

#include <string>

#include "world/world.h"

namespace world {

// Sentences in UTF-8, for example "Karel: katu 1, avenue 1, suunta itä. Pussissa 0
// beeperiä. Tässä ei beepereitä. Edessä vapaa, vasemmalla seinä, oikealla seinä, takana seinä.
// Naapuriristeyksissä ei beepereitä."
std::string karelWhereabouts(const World& w);

}  // namespace world
