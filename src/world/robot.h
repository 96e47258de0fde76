#pragma once
// Karel's primitive actions and tests, called by the interpreter once per instruction and
// inlined into its loop. The actions change only the world; whoever shows it compares it with
// what was shown (the world pane, at each frame). A refused action changes nothing. On a world
// read from a file the tests treat places outside the grid as walls, and a heading byte outside
// 0..3 faces no direction: nothing lies in front of, left or right of it.
//
// Each comes in three forms. The run loop keeps Karel in a value of its own, in registers, and
// hands the grid and the bag in the world beside it; storeKarel() puts the value back into the
// world before anyone else looks at it. `KarelOnGrid` is Karel as one cell index and the step
// of its heading, for the worlds whose border ring is whole and whose Karel stands on an
// intersection: there Karel never reaches the ring, so every place next to it lies inside the
// grid and a test is one load. `Karel` is the place as two coordinates, each access checked,
// for any other world. The forms on a world alone read and write Karel in the world record.

#include <cstdint>

#include "world/world.h"

namespace world {

// Karel's place and heading, as the world record holds them.
struct Karel {
    int x;
    int y;
    std::uint8_t direction;
};

[[gnu::always_inline]] inline Karel karelIn(const World& w) {
    return {w.karelX, w.karelY, w.direction};
}
// The actions keep x and y within one place of the grid, so they fit the record's numbers.
[[gnu::always_inline]] inline void storeKarel(World& w, Karel k) {
    w.karelX = static_cast<std::int16_t>(k.x);
    w.karelY = static_cast<std::int16_t>(k.y);
    w.direction = k.direction;
}

namespace robot_detail {

// One place towards each heading, in Direction order.
inline constexpr int StepX[] = {0, 1, 0, -1};
inline constexpr int StepY[] = {-1, 0, 1, 0};
// The same as a step of the cell index.
inline constexpr int StepCell[] = {-GridWidth, 1, GridWidth, -1};

constexpr bool knownHeading(std::uint8_t d) { return d <= DirWest; }
constexpr std::uint8_t leftOf(std::uint8_t d) { return static_cast<std::uint8_t>((d + 3) % 4); }
constexpr std::uint8_t rightOf(std::uint8_t d) { return static_cast<std::uint8_t>((d + 1) % 4); }

// The code of place (x, y), a wall outside the grid (as codeAt, always inline).
[[gnu::always_inline]] inline std::uint8_t placeCode(const World& w, int x, int y) {
    return insideGrid(x, y) ? w.cells[static_cast<std::size_t>(cellIndex(x, y))] : WallFirst;
}

// The place one step from Karel towards heading d is not a wall. Outside the grid, and for a
// heading byte that names no direction, there is nothing to pass.
[[gnu::always_inline]] inline bool clearTowards(const World& w, Karel k, std::uint8_t d) {
    if (!knownHeading(d)) return false;
    return !isWall(placeCode(w, k.x + StepX[d], k.y + StepY[d]));
}

[[gnu::always_inline]] inline std::uint8_t& karelPlace(World& w, Karel k) {
    return w.cells[static_cast<std::size_t>(cellIndex(k.x, k.y))];
}

}  // namespace robot_detail

// Karel as one index into the grid and the step of its heading; the heading is the step.
struct KarelOnGrid {
    int cell;
    int step;  // robot_detail::StepCell of the heading
};

namespace robot_detail {

// What a step of the cell index turns into, looked up by the step: the heading's number, the
// step to the left, the step to the right. Only the four steps are ever looked up.
struct ByStep {
    int left[2 * GridWidth + 1];
    int right[2 * GridWidth + 1];
    std::uint8_t direction[2 * GridWidth + 1];
};
constexpr ByStep byStep() {
    ByStep t{};
    for (int d = 0; d < 4; ++d) {
        t.left[StepCell[d] + GridWidth] = StepCell[leftOf(static_cast<std::uint8_t>(d))];
        t.right[StepCell[d] + GridWidth] = StepCell[rightOf(static_cast<std::uint8_t>(d))];
        t.direction[StepCell[d] + GridWidth] = static_cast<std::uint8_t>(d);
    }
    return t;
}
inline constexpr ByStep ByStepTable = byStep();

[[gnu::always_inline]] inline bool clearAt(const World& w, int cell) {
    return !isWall(w.cells[static_cast<std::size_t>(cell)]);
}

}  // namespace robot_detail

// Whether Karel may go as a KarelOnGrid on this world: the border ring is walls all round, and
// Karel stands on an intersection (both coordinates even) inside it, facing a true heading.
// Karel then moves two places at a time between intersections and never stands on the ring,
// whose places no action changes.
bool onGrid(const World& w);

[[gnu::always_inline]] inline KarelOnGrid karelOnGridIn(const World& w) {
    return {cellIndex(w.karelX, w.karelY), robot_detail::StepCell[w.direction & 3]};
}
[[gnu::always_inline]] inline void storeKarel(World& w, KarelOnGrid k) {
    w.karelX = static_cast<std::int16_t>(k.cell % GridWidth + 1);
    w.karelY = static_cast<std::int16_t>(k.cell / GridWidth + 1);
    w.direction = robot_detail::ByStepTable.direction[k.step + GridWidth];
}

[[gnu::always_inline]] inline bool frontIsClear(const World& w, KarelOnGrid k) {
    return robot_detail::clearAt(w, k.cell + k.step);
}
[[gnu::always_inline]] inline bool leftIsClear(const World& w, KarelOnGrid k) {
    return robot_detail::clearAt(w, k.cell + robot_detail::ByStepTable.left[k.step + GridWidth]);
}
[[gnu::always_inline]] inline bool rightIsClear(const World& w, KarelOnGrid k) {
    return robot_detail::clearAt(w, k.cell + robot_detail::ByStepTable.right[k.step + GridWidth]);
}
[[gnu::always_inline]] inline bool nextToABeeper(const World& w, KarelOnGrid k) {
    return holdsBeepers(w.cells[static_cast<std::size_t>(k.cell)]);
}
[[gnu::always_inline]] inline bool facing(KarelOnGrid k, std::uint8_t d) {
    return k.step == robot_detail::StepCell[d & 3];
}
[[gnu::always_inline]] inline bool moveKarel(const World& w, KarelOnGrid& k) {
    if (!frontIsClear(w, k)) return false;
    k.cell += 2 * k.step;
    return true;
}
[[gnu::always_inline]] inline void turnLeft(KarelOnGrid& k) {
    k.step = robot_detail::ByStepTable.left[k.step + GridWidth];
}

// The tests.
[[gnu::always_inline]] inline bool frontIsClear(const World& w, Karel k) {
    return robot_detail::clearTowards(w, k, k.direction);
}
[[gnu::always_inline]] inline bool leftIsClear(const World& w, Karel k) {
    return robot_detail::knownHeading(k.direction) &&
           robot_detail::clearTowards(w, k, robot_detail::leftOf(k.direction));
}
[[gnu::always_inline]] inline bool rightIsClear(const World& w, Karel k) {
    return robot_detail::knownHeading(k.direction) &&
           robot_detail::clearTowards(w, k, robot_detail::rightOf(k.direction));
}
[[gnu::always_inline]] inline bool nextToABeeper(const World& w, Karel k) {
    return holdsBeepers(robot_detail::placeCode(w, k.x, k.y));
}
// The tests of the heading and the bag, and the beeper actions, on either form.
[[gnu::always_inline]] inline bool facing(Karel k, std::uint8_t d) { return k.direction == d; }
template <class AnyKarel>
[[gnu::always_inline]] inline bool facingNorth(const World&, AnyKarel k) {
    return facing(k, DirNorth);
}
template <class AnyKarel>
[[gnu::always_inline]] inline bool facingEast(const World&, AnyKarel k) {
    return facing(k, DirEast);
}
template <class AnyKarel>
[[gnu::always_inline]] inline bool facingSouth(const World&, AnyKarel k) {
    return facing(k, DirSouth);
}
template <class AnyKarel>
[[gnu::always_inline]] inline bool facingWest(const World&, AnyKarel k) {
    return facing(k, DirWest);
}
template <class AnyKarel>
[[gnu::always_inline]] inline bool anyBeepersInBeeperbag(const World& w, AnyKarel) {
    return w.beeperBag > 0;
}
// The bag holds MaxBeeperBag beepers and takes no more. Which condition refused a beeper
// action shows after it: PICKBEEPER refuses a full bag before it looks for a beeper, and
// PUTBEEPER, with beepers in the bag, refuses only a full intersection.
[[gnu::always_inline]] inline bool beeperBagFull(const World& w) {
    return w.beeperBag == MaxBeeperBag;
}

// The actions. frontIsClear holds only when the place in front lies inside the grid, so Karel
// moves from at most one place beyond it and the coordinates stay far from the 16-bit limits.
[[gnu::always_inline]] inline bool moveKarel(const World& w, Karel& k) {
    if (!frontIsClear(w, k)) return false;
    k.x += 2 * robot_detail::StepX[k.direction];
    k.y += 2 * robot_detail::StepY[k.direction];
    return true;
}

// (d + 3) mod 4, so any heading byte is a true heading after one turn.
[[gnu::always_inline]] inline void turnLeft(Karel& k) {
    k.direction = robot_detail::leftOf(k.direction);
}

namespace robot_detail {
// The code of Karel's own place; outside the grid a wall, which holds no beepers and takes none.
[[gnu::always_inline]] inline std::uint8_t ownCode(const World& w, Karel k) {
    return placeCode(w, k.x, k.y);
}
[[gnu::always_inline]] inline std::uint8_t ownCode(const World& w, KarelOnGrid k) {
    return w.cells[static_cast<std::size_t>(k.cell)];
}
[[gnu::always_inline]] inline std::uint8_t& karelPlace(World& w, KarelOnGrid k) {
    return w.cells[static_cast<std::size_t>(k.cell)];
}
}  // namespace robot_detail

// The place test reads outside the grid as a wall, so both beeper actions refuse there and
// write only inside the grid.
template <class AnyKarel>
[[gnu::always_inline]] inline bool putBeeper(World& w, AnyKarel k) {
    if (!anyBeepersInBeeperbag(w, k)) return false;
    if (robot_detail::ownCode(w, k) >= MaxBeepers) return false;
    --w.beeperBag;
    ++robot_detail::karelPlace(w, k);
    return true;
}

template <class AnyKarel>
[[gnu::always_inline]] inline bool pickBeeper(World& w, AnyKarel k) {
    if (beeperBagFull(w)) return false;
    if (!holdsBeepers(robot_detail::ownCode(w, k))) return false;
    ++w.beeperBag;
    --robot_detail::karelPlace(w, k);
    return true;
}

// The same on Karel as the world record holds it.
inline bool frontIsClear(const World& w) { return frontIsClear(w, karelIn(w)); }
inline bool leftIsClear(const World& w) { return leftIsClear(w, karelIn(w)); }
inline bool rightIsClear(const World& w) { return rightIsClear(w, karelIn(w)); }
inline bool nextToABeeper(const World& w) { return nextToABeeper(w, karelIn(w)); }
inline bool facingNorth(const World& w) { return facingNorth(w, karelIn(w)); }
inline bool facingEast(const World& w) { return facingEast(w, karelIn(w)); }
inline bool facingSouth(const World& w) { return facingSouth(w, karelIn(w)); }
inline bool facingWest(const World& w) { return facingWest(w, karelIn(w)); }
inline bool anyBeepersInBeeperbag(const World& w) { return w.beeperBag > 0; }
inline bool moveKarel(World& w) {
    Karel k = karelIn(w);
    if (!moveKarel(w, k)) return false;
    storeKarel(w, k);
    return true;
}
inline void turnLeft(World& w) {
    Karel k = karelIn(w);
    turnLeft(k);
    storeKarel(w, k);
}
inline bool putBeeper(World& w) { return putBeeper(w, karelIn(w)); }
inline bool pickBeeper(World& w) { return pickBeeper(w, karelIn(w)); }

}  // namespace world
