#pragma once
// "Is my task solved?" after a run. When the world in use is the one its file holds and a goal
// world lies beside that file (world_goal.h), a box follows the run: "Tehtävä ratkaistu!" or
// what still differs from the goal. Without a goal nothing is shown, so every screen of a
// world without one stays as it was.

namespace world {

// Compares workingWorld with the goal of the loaded world and shows the box; the caller calls
// it only after a run that ended by TURNOFF or at the end of the main program.
void showGoalCheck();

}  // namespace world
