#pragma once
// The world pane: workingWorld drawn place by place, place (x, y) at screen column x, row
// y + 1, with Karel's glyph on its place and the beeper-bag counter in the top border. The
// robot's actions only change the world; the pane keeps what it last drew and, brought up to
// date at each frame of a run, draws only what differs.

#include <cstdint>

#include "world/world_glyphs.h"

namespace world {

// Draws place (x, y) of workingWorld from its code; this covers Karel's glyph. A place
// outside the grid is not drawn.
void drawCell(int x, int y);
// Draws Karel on its place, blinking when beepers lie there. Karel outside the grid is not
// drawn.
void drawKarel();
// The bag count of workingWorld at columns 28-37 of row 2; whoever redraws those border
// places calls this afterwards.
void showBeeperBag();

// Draws what changed in workingWorld since the pane last drew it, as a full redraw would
// show it: after the robot's actions, before the screen is shown.
void showWorldChanges();

// workingWorld becomes initialWorld again and the whole pane is redrawn.
void resetWorld();
// Start-up: the empty world becomes the designed, initial and working world and is drawn.
void initWorld();

}  // namespace world
