#pragma once
// Karel's primitive actions and tests on workingWorld, called by the interpreter once per
// instruction. The actions change only the world and then tell the change observer which
// places look different; a refused action changes nothing and tells nobody. On a world read
// from a file the tests treat places outside the grid as walls, and a heading byte outside 0..3
// faces no direction: nothing lies in front of, left or right of it.

namespace world {

struct Place {
    int x;
    int y;
};

// What one carried-out action changed: the places to show again, in order (Karel's place
// last), and whether the beeper bag changed. A place may lie outside the grid when a world
// from a file put Karel there.
struct Change {
    Place places[2];
    int placeCount;
    bool bag;
};

// A plain function, not an object, so that a step costs one indirect call and no allocation.
using ChangeObserver = void (*)(const Change&);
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

}  // namespace world
