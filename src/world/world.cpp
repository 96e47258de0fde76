/*
 * Builds the empty default world, starts all three world records from it and bounds-checks single
 * writes to the working one.
 */
#include "world/world.h"

namespace world {

namespace {
void setCell(World& w, int x, int y, std::uint8_t code) {
    w.cells[static_cast<std::size_t>(cellIndex(x, y))] = code;
}
}  // namespace

void clearWorld(World& w) {
    w.cells.fill(CellEmpty);
    for (int x = 1; x <= GridWidth; ++x) {
        setCell(w, x, 1, WallEW);
        setCell(w, x, GridHeight, WallEW);
    }
    for (int y = 1; y <= GridHeight; ++y) {
        setCell(w, 1, y, WallNS);
        setCell(w, GridWidth, y, WallNS);
    }
    // The corners come last, because the loops above leave WallNS in them.
    setCell(w, 1, 1, WallES);
    setCell(w, GridWidth, 1, WallSW);
    setCell(w, 1, GridHeight, WallNE);
    setCell(w, GridWidth, GridHeight, WallNW);
    w.karelX = 2;
    w.karelY = 22;
    w.direction = DirEast;
    w.beeperBag = 0;
    for (TaskLine& line : w.taskLines) line.length = 0;
}

Worlds::Worlds() {
    // set() copies designed, so it has to be filled first.
    clearWorld(designed);
    set(designed);
}

void Worlds::setWorkingCell(int x, int y, std::uint8_t code) {
    // Without the test, (40, 1) would give index 39, which is place (1, 2).
    if (insideGrid(x, y)) setCell(working, x, y, code);
}

}  // namespace world
