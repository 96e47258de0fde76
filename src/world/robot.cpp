#include "world/robot.h"

namespace world {

namespace {

struct Step {
    int dx;
    int dy;
};

// One place towards each heading, in Direction order.
constexpr Step Steps[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

bool knownHeading(std::uint8_t d) { return d <= DirWest; }

// The place one step from Karel towards heading d is not a wall. Outside the grid, and for a
// heading byte that names no direction, there is nothing to pass.
bool clearTowards(const World& w, std::uint8_t d) {
    if (!knownHeading(d)) return false;
    const Step step = Steps[d];
    return !isWall(codeAt(w, w.karelX + step.dx, w.karelY + step.dy));
}

std::uint8_t leftOf(std::uint8_t d) { return static_cast<std::uint8_t>((d + 3) % 4); }
std::uint8_t rightOf(std::uint8_t d) { return static_cast<std::uint8_t>((d + 1) % 4); }

std::uint8_t& karelPlace(World& w) {
    return w.cells[static_cast<std::size_t>(cellIndex(w.karelX, w.karelY))];
}

void tell(ChangeWatcher* watcher, Change change, int fromX = 0, int fromY = 0) {
    if (watcher != nullptr) watcher->changed(change, fromX, fromY);
}

}  // namespace

bool frontIsClear(const World& w) { return clearTowards(w, w.direction); }

bool leftIsClear(const World& w) {
    std::uint8_t d = w.direction;
    return knownHeading(d) && clearTowards(w, leftOf(d));
}

bool rightIsClear(const World& w) {
    std::uint8_t d = w.direction;
    return knownHeading(d) && clearTowards(w, rightOf(d));
}

bool nextToABeeper(const World& w) { return holdsBeepers(codeAt(w, w.karelX, w.karelY)); }

bool facingNorth(const World& w) { return w.direction == DirNorth; }
bool facingEast(const World& w) { return w.direction == DirEast; }
bool facingSouth(const World& w) { return w.direction == DirSouth; }
bool facingWest(const World& w) { return w.direction == DirWest; }

bool anyBeepersInBeeperbag(const World& w) { return w.beeperBag > 0; }

bool beeperBagFull(const World& w) { return w.beeperBag == MaxBeeperBag; }

// frontIsClear holds only when the place in front lies inside the grid, so Karel moves from
// at most one place beyond it and the coordinates stay far from the 16-bit limits.
bool moveKarel(World& w, ChangeWatcher* watcher) {
    if (!frontIsClear(w)) return false;
    const int fromX = w.karelX;
    const int fromY = w.karelY;
    const Step step = Steps[w.direction];
    // One coordinate changes: written alone, it is what the pane reads back at once.
    if (step.dx != 0)
        w.karelX = static_cast<std::int16_t>(fromX + 2 * step.dx);
    else
        w.karelY = static_cast<std::int16_t>(fromY + 2 * step.dy);
    tell(watcher, Change::Move, fromX, fromY);
    return true;
}

void turnLeft(World& w, ChangeWatcher* watcher) {
    w.direction = leftOf(w.direction);
    tell(watcher, Change::Karel);
}

// The place test reads outside the grid as a wall, so both beeper actions refuse there and
// write only inside the grid.
bool putBeeper(World& w, ChangeWatcher* watcher) {
    if (!anyBeepersInBeeperbag(w)) return false;
    if (codeAt(w, w.karelX, w.karelY) >= MaxBeepers) return false;
    --w.beeperBag;
    ++karelPlace(w);
    tell(watcher, Change::Beepers);
    return true;
}

bool pickBeeper(World& w, ChangeWatcher* watcher) {
    if (beeperBagFull(w)) return false;
    if (!nextToABeeper(w)) return false;
    ++w.beeperBag;
    --karelPlace(w);
    tell(watcher, Change::Beepers);
    return true;
}

}  // namespace world
