#pragma once
// Karel's primitive actions and tests on the world they are given, called by the interpreter
// once per instruction. The actions change only the world and then tell the watcher they are
// given, if any, which places look different; a refused action changes nothing and tells
// nobody. On a world read from a file the tests treat places outside the grid as walls, and a
// heading byte outside 0..3 faces no direction: nothing lies in front of, left or right of it.

#include <cstdint>

#include "world/world.h"

namespace world {

// What one carried-out action changed. Every action changes Karel's own place (its glyph,
// heading or the beepers under it); a move also changes the place Karel left, a beeper action
// also the bag. A place may lie outside the grid when a world from a file put Karel there.
enum class Change : std::uint8_t { Karel, Move, Beepers };

// Who shows a world wants to hear of each change: the world pane. Scalar arguments travel in
// registers, so an action costs one indirect call and no allocation. fromX and fromY name the
// place left by a Move.
class ChangeWatcher {
  public:
    virtual void changed(Change change, int fromX, int fromY) = 0;

  protected:
    ~ChangeWatcher() = default;
};

// Without a watcher (nullptr) nobody is told: the world runs without any screen.
bool moveKarel(World& w, ChangeWatcher* watcher = nullptr);
// (d + 3) mod 4, so any heading byte is a true heading after one turn.
void turnLeft(World& w, ChangeWatcher* watcher = nullptr);
bool pickBeeper(World& w, ChangeWatcher* watcher = nullptr);
bool putBeeper(World& w, ChangeWatcher* watcher = nullptr);

bool frontIsClear(const World& w);
bool leftIsClear(const World& w);
bool rightIsClear(const World& w);
bool nextToABeeper(const World& w);
bool facingNorth(const World& w);
bool facingEast(const World& w);
bool facingSouth(const World& w);
bool facingWest(const World& w);
bool anyBeepersInBeeperbag(const World& w);
// The bag holds MaxBeeperBag beepers and takes no more. Which condition refused a beeper
// action shows after it: PICKBEEPER refuses a full bag before it looks for a beeper, and
// PUTBEEPER, with beepers in the bag, refuses only a full intersection.
bool beeperBagFull(const World& w);

}  // namespace world
