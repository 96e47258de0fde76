#pragma once
// Karel's primitive actions and tests on workingWorld, called by the interpreter once per
// instruction. The actions change only the world and then tell the change observer which
// places look different; a refused action changes nothing and tells nobody. On a world read
// from a file the tests treat places outside the grid as walls, and a heading byte outside 0..3
// faces no direction: nothing lies in front of, left or right of it.

#include <cstdint>

namespace world {

// What one carried-out action changed. Every action changes Karel's own place (its glyph,
// heading or the beepers under it); a move also changes the place Karel left, a beeper action
// also the bag. A place may lie outside the grid when a world from a file put Karel there.
enum class Change : std::uint8_t { Karel, Move, Beepers };

// A plain function with scalar arguments: they travel in registers, so an action costs one
// indirect call and no allocation. fromX and fromY name the place left by a Move.
using ChangeObserver = void (*)(Change change, int fromX, int fromY);
// The observer of every later action; nullptr (the start) tells nobody, so the world can run
// without any screen.
void observeChanges(ChangeObserver observer);

bool moveKarel();
// (d + 3) mod 4, so any heading byte is a true heading after one turn.
void turnLeft();
bool pickBeeper();
bool putBeeper();

bool frontIsClear();
bool leftIsClear();
bool rightIsClear();
bool nextToABeeper();
bool facingNorth();
bool facingEast();
bool facingSouth();
bool facingWest();
bool anyBeepersInBeeperbag();
// The bag holds MaxBeeperBag beepers and takes no more. Which condition refused a beeper
// action shows after it: PICKBEEPER refuses a full bag before it looks for a beeper, and
// PUTBEEPER, with beepers in the bag, refuses only a full intersection.
bool beeperBagFull();

}  // namespace world
