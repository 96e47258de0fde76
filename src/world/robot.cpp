// The actions and tests are inline in robot.h, so that the run loop carries them out without
// a call; this file holds what checks them at compile time and places robot.h in the world
// model's library.
#include "world/robot.h"

namespace world {

namespace {

using robot_detail::leftOf;
using robot_detail::rightOf;
using robot_detail::StepX;
using robot_detail::StepY;

// Each heading's step goes one place that way: north up the rows, east along the columns.
static_assert(StepX[DirNorth] == 0 && StepY[DirNorth] == -1);
static_assert(StepX[DirEast] == 1 && StepY[DirEast] == 0);
static_assert(StepX[DirSouth] == 0 && StepY[DirSouth] == 1);
static_assert(StepX[DirWest] == -1 && StepY[DirWest] == 0);
// A left turn goes round the compass against the clock, and a right turn undoes it.
static_assert(leftOf(DirNorth) == DirWest && leftOf(DirWest) == DirSouth &&
              leftOf(DirSouth) == DirEast && leftOf(DirEast) == DirNorth);
static_assert(rightOf(leftOf(DirNorth)) == DirNorth && rightOf(leftOf(DirEast)) == DirEast);

}  // namespace

}  // namespace world
