#pragma once
// The world pane: workingWorld drawn place by place, place (x, y) at screen column x, row
// y + 1, with Karel's glyph on its place and the beeper-bag counter in the top border. There
// is no picture besides the screen: every change is drawn at once, cell by cell; the robot's
// actions tell the pane which places they changed.

#include <cstdint>

namespace world {

// The code page 437 character of a place with the given code; an empty place shows the
// street lattice by the parity of x and y.
std::uint8_t cellGlyph(std::uint8_t code, int x, int y);
// Karel's glyph for a heading: ▲ ► ▼ ◄, and ? for a byte that is no heading.
std::uint8_t karelGlyph(std::uint8_t direction);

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
