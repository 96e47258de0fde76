#pragma once
// The world pane: workingWorld drawn place by place, place (x, y) at screen column x, row
// y + 1, with Karel's glyph on its place and the beeper-bag counter in the top border. There
// is no picture besides the screen: every change is drawn at once, cell by cell; the robot's
// actions tell the pane which places they changed.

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

// workingWorld becomes initialWorld again and the whole pane is redrawn.
void resetWorld();
// Start-up: the empty world becomes the designed, initial and working world and is drawn, and
// from now on the pane shows what each robot action changes.
void initWorld();

}  // namespace world
