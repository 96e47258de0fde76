// The actions and tests are inline in robot.h, so that the run loop carries them out without
// a call; this file holds what checks them at compile time and the test of a world for Karel
// as one cell index.
#include "world/robot.h"

namespace world {

namespace {

using robot_detail::leftOf;
using robot_detail::rightOf;
using robot_detail::StepCell;
using robot_detail::StepX;
using robot_detail::StepY;

// Each heading's step goes one place that way: north up the rows, east along the columns.
static_assert(StepX[DirNorth] == 0 && StepY[DirNorth] == -1);
static_assert(StepX[DirEast] == 1 && StepY[DirEast] == 0);
static_assert(StepX[DirSouth] == 0 && StepY[DirSouth] == 1);
static_assert(StepX[DirWest] == -1 && StepY[DirWest] == 0);
static_assert(StepCell[DirNorth] == cellIndex(2, 1) - cellIndex(2, 2) &&
              StepCell[DirEast] == cellIndex(3, 2) - cellIndex(2, 2) &&
              StepCell[DirSouth] == cellIndex(2, 3) - cellIndex(2, 2) &&
              StepCell[DirWest] == cellIndex(1, 2) - cellIndex(2, 2));
// A left turn goes round the compass against the clock, and a right turn undoes it.
static_assert(leftOf(DirNorth) == DirWest && leftOf(DirWest) == DirSouth &&
              leftOf(DirSouth) == DirEast && leftOf(DirEast) == DirNorth);
static_assert(rightOf(leftOf(DirNorth)) == DirNorth && rightOf(leftOf(DirEast)) == DirEast);

}  // namespace

bool onGrid(const World& w) {
    if (!robot_detail::knownHeading(w.direction)) return false;
    const int x = w.karelX;
    const int y = w.karelY;
    if (x % 2 != 0 || y % 2 != 0 || x < 2 || x > GridWidth - 1 || y < 2 || y > GridHeight - 1)
        return false;
    for (int across = 1; across <= GridWidth; ++across)
        if (!isWall(codeAt(w, across, 1)) || !isWall(codeAt(w, across, GridHeight))) return false;
    for (int down = 1; down <= GridHeight; ++down)
        if (!isWall(codeAt(w, 1, down)) || !isWall(codeAt(w, GridWidth, down))) return false;
    return true;
}

}  // namespace world
