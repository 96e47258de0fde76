#include "world/world_display.h"

#include <cstring>

#include "ui/number_display.h"
#include "ui/screen.h"
#include "world/world.h"

namespace world {

namespace {

constexpr int CounterOverflowX = 38;

constexpr int paneRow(int y) { return y + 1; }

// Only a world from a file can put Karel on the top border, where the bag counter lies over
// the places; a drawing there is followed by the counter, so it stays on top as after a full
// redraw.
constexpr bool underCounter(int y) { return y == 1; }

// What the pane last drew of workingWorld: each place's code, Karel's place and heading (a
// place outside the grid when Karel is not drawn), the bag count. A place left showing Karel's
// glyph when Karel was drawn elsewhere (the world editor draws Karel alone) is stale: it is
// drawn at the next update whatever its code.
struct Shown {
    std::array<std::uint8_t, CellCount> cells{};
    std::array<bool, CellCount> stale{};
    bool anyStale = false;
    int karelX = 0;
    int karelY = 0;
    std::uint8_t direction = 0;
    bool karelBlinks = false;  // beepers lay under Karel when it was drawn
    std::int32_t beeperBag = 0;
};
Shown shown;

}  // namespace

void drawCell(int x, int y) {
    if (!insideGrid(x, y)) return;
    std::uint8_t code = codeAt(workingWorld, x, y);
    shown.cells[static_cast<std::size_t>(cellIndex(x, y))] = code;
    shown.stale[static_cast<std::size_t>(cellIndex(x, y))] = false;
    if (x == shown.karelX && y == shown.karelY) shown.karelX = 0;  // Karel's glyph is gone
    ui::putCell(x, paneRow(y), cellGlyph(code, x, y),
                code == CellEmpty ? ui::colours.paneAttr : ui::colours.brightAttr);
}

void drawKarel() {
    int x = workingWorld.karelX;
    int y = workingWorld.karelY;
    if (!insideGrid(x, y)) return;
    if (insideGrid(shown.karelX, shown.karelY) && (shown.karelX != x || shown.karelY != y)) {
        shown.stale[static_cast<std::size_t>(cellIndex(shown.karelX, shown.karelY))] = true;
        shown.anyStale = true;
    }
    shown.karelX = x;
    shown.karelY = y;
    shown.direction = workingWorld.direction;
    shown.karelBlinks = holdsBeepers(codeAt(workingWorld, x, y));
    ui::putCell(x, paneRow(y), karelGlyph(workingWorld.direction),
                shown.karelBlinks ? ui::colours.blinkAttr : ui::colours.brightAttr);
}

// A negative bag from a file can take 11 characters and so reach place 38 of the top border.
// That place is drawn again first, so no digit of a longer form stays behind when the bag
// shrinks to 10 characters.
void showBeeperBag() {
    drawCell(CounterOverflowX, 1);
    if (workingWorld.karelX == CounterOverflowX && workingWorld.karelY == 1) drawKarel();
    ui::showNumber(workingWorld.beeperBag);
    shown.beeperBag = workingWorld.beeperBag;
}

// In the order of a full redraw: the places that changed (the one Karel left among them),
// Karel, then the counter over them when the bag changed or a place under it was drawn.
void showWorldChanges() {
    const World& w = workingWorld;
    bool counter = w.beeperBag != shown.beeperBag;
    bool karel = w.karelX != shown.karelX || w.karelY != shown.karelY ||
                 w.direction != shown.direction ||
                 holdsBeepers(codeAt(w, w.karelX, w.karelY)) != shown.karelBlinks;
    if (karel && insideGrid(shown.karelX, shown.karelY)) {
        counter = counter || underCounter(shown.karelY);
        drawCell(shown.karelX, shown.karelY);
    }
    if (shown.anyStale || std::memcmp(w.cells.data(), shown.cells.data(), CellCount) != 0) {
        shown.anyStale = false;
        for (int i = 0; i < CellCount; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (w.cells[at] == shown.cells[at] && !shown.stale[at]) continue;
            const int x = i % GridWidth + 1;
            const int y = i / GridWidth + 1;
            karel = karel || (x == w.karelX && y == w.karelY);
            counter = counter || underCounter(y);
            drawCell(x, y);
        }
    }
    if (karel) {
        counter = counter || underCounter(w.karelY);
        drawKarel();
    }
    if (counter) showBeeperBag();
}

void resetWorld() {
    workingWorld = initialWorld;
    for (int y = 1; y <= GridHeight; ++y)
        for (int x = 1; x <= GridWidth; ++x) drawCell(x, y);
    drawKarel();
    showBeeperBag();
}

void initWorld() {
    clearWorld(designedWorld);
    setWorld(designedWorld);
    resetWorld();
    worldModified = false;
}

}  // namespace world
