#pragma once
// Karel's primitive actions and tests on workingWorld, called by the interpreter once per
// instruction. The actions draw what they change; a refused action changes and draws nothing.
// On a world read from a file the tests treat places outside the grid as walls, and a
// heading byte outside 0..3 faces no direction: nothing lies in front of, left or right of it.

namespace world {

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

}  // namespace world
