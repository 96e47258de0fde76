#pragma once
// "Is my task solved?" after a run. When the world in use is the one its file holds and a goal
// world lies beside that file (world_goal.h), a box follows the run: "Tehtävä ratkaistu!" or
// what still differs from the goal. Without a goal nothing is shown, so every screen of a
// world without one stays as it was.

#include "platform/text.h"
#include "ui/screen.h"
#include "world/world.h"

namespace world {

// Compares the working world with the goal of the world loaded from sourceName (the file the
// designed world came from, empty for none) and shows the box; the caller calls it only after
// a run that ended by TURNOFF or at the end of the main program.
void showGoalCheck(ui::Screen& screen, const Worlds& worlds, const platform::Text& sourceName);

}  // namespace world
