#pragma once
// Karel's primitive actions and tests on the world they are given, called by the interpreter
// once per instruction and inlined into its loop. The actions change only the world; whoever
// shows it compares it with what was shown (the world pane, at each frame). A refused action
// changes nothing. On a world read from a file the tests treat places outside the grid as
// walls, and a heading byte outside 0..3 faces no direction: nothing lies in front of, left
// or right of it.

#include <cstdint>

#include "world/world.h"

namespace world {

namespace robot_detail {

// One place towards each heading, in Direction order.
inline constexpr int StepX[] = {0, 1, 0, -1};
inline constexpr int StepY[] = {-1, 0, 1, 0};

constexpr bool knownHeading(std::uint8_t d) { return d <= DirWest; }
constexpr std::uint8_t leftOf(std::uint8_t d) { return static_cast<std::uint8_t>((d + 3) % 4); }
constexpr std::uint8_t rightOf(std::uint8_t d) { return static_cast<std::uint8_t>((d + 1) % 4); }

// The place one step from Karel towards heading d is not a wall. Outside the grid, and for a
// heading byte that names no direction, there is nothing to pass.
inline bool clearTowards(const World& w, std::uint8_t d) {
    if (!knownHeading(d)) return false;
    return !isWall(codeAt(w, w.karelX + StepX[d], w.karelY + StepY[d]));
}

inline std::uint8_t& karelPlace(World& w) {
    return w.cells[static_cast<std::size_t>(cellIndex(w.karelX, w.karelY))];
}

}  // namespace robot_detail

inline bool frontIsClear(const World& w) { return robot_detail::clearTowards(w, w.direction); }
inline bool leftIsClear(const World& w) {
    const std::uint8_t d = w.direction;
    return robot_detail::knownHeading(d) && robot_detail::clearTowards(w, robot_detail::leftOf(d));
}
inline bool rightIsClear(const World& w) {
    const std::uint8_t d = w.direction;
    return robot_detail::knownHeading(d) && robot_detail::clearTowards(w, robot_detail::rightOf(d));
}
inline bool nextToABeeper(const World& w) { return holdsBeepers(codeAt(w, w.karelX, w.karelY)); }
inline bool facingNorth(const World& w) { return w.direction == DirNorth; }
inline bool facingEast(const World& w) { return w.direction == DirEast; }
inline bool facingSouth(const World& w) { return w.direction == DirSouth; }
inline bool facingWest(const World& w) { return w.direction == DirWest; }
inline bool anyBeepersInBeeperbag(const World& w) { return w.beeperBag > 0; }
// The bag holds MaxBeeperBag beepers and takes no more. Which condition refused a beeper
// action shows after it: PICKBEEPER refuses a full bag before it looks for a beeper, and
// PUTBEEPER, with beepers in the bag, refuses only a full intersection.
inline bool beeperBagFull(const World& w) { return w.beeperBag == MaxBeeperBag; }

// frontIsClear holds only when the place in front lies inside the grid, so Karel moves from
// at most one place beyond it and the coordinates stay far from the 16-bit limits.
inline bool moveKarel(World& w) {
    if (!frontIsClear(w)) return false;
    w.karelX = static_cast<std::int16_t>(w.karelX + 2 * robot_detail::StepX[w.direction]);
    w.karelY = static_cast<std::int16_t>(w.karelY + 2 * robot_detail::StepY[w.direction]);
    return true;
}

// (d + 3) mod 4, so any heading byte is a true heading after one turn.
inline void turnLeft(World& w) { w.direction = robot_detail::leftOf(w.direction); }

// The place test reads outside the grid as a wall, so both beeper actions refuse there and
// write only inside the grid.
inline bool putBeeper(World& w) {
    if (!anyBeepersInBeeperbag(w)) return false;
    if (codeAt(w, w.karelX, w.karelY) >= MaxBeepers) return false;
    --w.beeperBag;
    ++robot_detail::karelPlace(w);
    return true;
}

inline bool pickBeeper(World& w) {
    if (beeperBagFull(w)) return false;
    if (!nextToABeeper(w)) return false;
    ++w.beeperBag;
    --robot_detail::karelPlace(w);
    return true;
}

}  // namespace world
