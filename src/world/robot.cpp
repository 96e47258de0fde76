#include "world/robot.h"

#include "world/world.h"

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
bool clearTowards(std::uint8_t d) {
    if (!knownHeading(d)) return false;
    const Step step = Steps[d];
    return !isWall(
        codeAt(workingWorld, workingWorld.karelX + step.dx, workingWorld.karelY + step.dy));
}

std::uint8_t leftOf(std::uint8_t d) { return static_cast<std::uint8_t>((d + 3) % 4); }
std::uint8_t rightOf(std::uint8_t d) { return static_cast<std::uint8_t>((d + 1) % 4); }

std::uint8_t& karelPlace() {
    return workingWorld
        .cells[static_cast<std::size_t>(cellIndex(workingWorld.karelX, workingWorld.karelY))];
}

ChangeObserver observer = nullptr;

void tell(Change change, int fromX = 0, int fromY = 0) {
    if (observer != nullptr) observer(change, fromX, fromY);
}

}  // namespace

void observeChanges(ChangeObserver newObserver) { observer = newObserver; }

bool frontIsClear() { return clearTowards(workingWorld.direction); }

bool leftIsClear() {
    std::uint8_t d = workingWorld.direction;
    return knownHeading(d) && clearTowards(leftOf(d));
}

bool rightIsClear() {
    std::uint8_t d = workingWorld.direction;
    return knownHeading(d) && clearTowards(rightOf(d));
}

bool nextToABeeper() {
    return holdsBeepers(codeAt(workingWorld, workingWorld.karelX, workingWorld.karelY));
}

bool facingNorth() { return workingWorld.direction == DirNorth; }
bool facingEast() { return workingWorld.direction == DirEast; }
bool facingSouth() { return workingWorld.direction == DirSouth; }
bool facingWest() { return workingWorld.direction == DirWest; }

bool anyBeepersInBeeperbag() { return workingWorld.beeperBag > 0; }

bool beeperBagFull() { return workingWorld.beeperBag == MaxBeeperBag; }

// frontIsClear holds only when the place in front lies inside the grid, so Karel moves from
// at most one place beyond it and the coordinates stay far from the 16-bit limits.
bool moveKarel() {
    if (!frontIsClear()) return false;
    const int fromX = workingWorld.karelX;
    const int fromY = workingWorld.karelY;
    const Step step = Steps[workingWorld.direction];
    workingWorld.karelX = static_cast<std::int16_t>(fromX + 2 * step.dx);
    workingWorld.karelY = static_cast<std::int16_t>(fromY + 2 * step.dy);
    tell(Change::Move, fromX, fromY);
    return true;
}

void turnLeft() {
    workingWorld.direction = leftOf(workingWorld.direction);
    tell(Change::Karel);
}

// The place test reads outside the grid as a wall, so both beeper actions refuse there and
// write only inside the grid.
bool putBeeper() {
    if (!anyBeepersInBeeperbag()) return false;
    if (codeAt(workingWorld, workingWorld.karelX, workingWorld.karelY) >= MaxBeepers) return false;
    --workingWorld.beeperBag;
    ++karelPlace();
    tell(Change::Beepers);
    return true;
}

bool pickBeeper() {
    if (beeperBagFull()) return false;
    if (!nextToABeeper()) return false;
    ++workingWorld.beeperBag;
    --karelPlace();
    tell(Change::Beepers);
    return true;
}

}  // namespace world
