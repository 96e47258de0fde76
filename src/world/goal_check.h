#pragma once
// "Is my task solved?" after a run. When the world loaded from a file has a goal world beside
// that file (world_goal.h), a box follows the run: "Tehtävä ratkaistu!", or what still differs
// from the goal with F1 to see the goal on the world pane, every differing place marked, or,
// when the world itself has been changed since its file was read, that the goal was not
// checked. Without a goal nothing is shown, so every screen of a world without one stays as
// it was.

#include <string>
#include <vector>

#include "platform/text.h"
#include "ui/screen.h"
#include "world/world.h"
#include "world/world_display.h"
#include "world/world_files.h"

namespace world {

// Compares the working world with the goal of the world file behind the design and shows the
// box; the caller calls it only after a run that ended by TURNOFF or at the end of the main
// program, with the pane showing the run's world, which it shows again afterwards.
void showGoalCheck(ui::Screen& screen, const Worlds& worlds, WorldPane& pane,
                   const WorldDocument& worldFile);

// The box's lines for the differences found (at least one), each at most 80 characters.
struct GoalBoxLines {
    platform::Text heading, difference, keys;
};
GoalBoxLines goalBoxLines(const std::vector<std::string>& differences);

// The goal on the world pane, the places that differ from the final world marked, until a key
// or a tap; then the screen as it was and the pane showing its own world again.
void showGoalOnPane(ui::Screen& screen, WorldPane& pane, const World& final, const World& goal);

}  // namespace world
