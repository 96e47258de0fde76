#include "world/world_display.h"

#include <cstring>

#include "platform/same_bytes.h"
#include "ui/number_display.h"
#include "ui/screen.h"

namespace world {

namespace {

constexpr int CounterOverflowX = 38;

constexpr int paneRow(int y) { return y + 1; }

// Only a world from a file can put Karel on the top border, where the bag counter lies over
// the places; a drawing there is followed by the counter, so it stays on top as after a full
// redraw.
constexpr bool underCounter(int y) { return y == 1; }

constexpr std::size_t placeIndex(int x, int y) { return static_cast<std::size_t>(cellIndex(x, y)); }

// Whether two grids hold the same codes; this comes at every look at the keys.
bool sameCells(const std::array<std::uint8_t, CellCount>& a,
               const std::array<std::uint8_t, CellCount>& b) {
    return platform::sameBytes(a.data(), b.data(), a.size());
}

}  // namespace

WorldPane::WorldPane(ui::Screen& itsScreen, const World& shownWorld)
    : screen(itsScreen), world(shownWorld) {
    drawAll();
}

void WorldPane::drawCell(int x, int y) {
    if (!insideGrid(x, y)) return;
    std::uint8_t code = codeAt(world, x, y);
    shown.cells[placeIndex(x, y)] = code;
    shown.stale[placeIndex(x, y)] = false;
    if (x == shown.karelX && y == shown.karelY) shown.karelX = 0;  // Karel's glyph is gone
    screen.putCell(x, paneRow(y), cellGlyph(code, x, y),
                   code == CellEmpty ? screen.colours.paneAttr : screen.colours.brightAttr);
}

void WorldPane::drawKarel() {
    int x = world.karelX;
    int y = world.karelY;
    if (!insideGrid(x, y)) return;
    if (insideGrid(shown.karelX, shown.karelY) && (shown.karelX != x || shown.karelY != y)) {
        shown.stale[placeIndex(shown.karelX, shown.karelY)] = true;
        shown.anyStale = true;
    }
    shown.karelX = x;
    shown.karelY = y;
    shown.direction = world.direction;
    shown.karelBlinks = holdsBeepers(codeAt(world, x, y));
    screen.putCell(x, paneRow(y), karelGlyph(world.direction),
                   shown.karelBlinks ? screen.colours.blinkAttr : screen.colours.brightAttr);
}

// A negative bag from a file can take 11 characters and so reach place 38 of the top border.
// That place is drawn again first, so no digit of a longer form stays behind when the bag
// shrinks to 10 characters.
void WorldPane::showBeeperBag() {
    drawCell(CounterOverflowX, 1);
    if (world.karelX == CounterOverflowX && world.karelY == 1) drawKarel();
    ui::showNumber(screen, world.beeperBag);
    shown.beeperBag = world.beeperBag;
}

void WorldPane::drawAll() {
    for (int y = 1; y <= GridHeight; ++y)
        for (int x = 1; x <= GridWidth; ++x) drawCell(x, y);
    drawKarel();
    showBeeperBag();
}

void WorldPane::drawOther(const World& other, const std::array<bool, CellCount>& marked) {
    const auto& colours = screen.colours;
    auto isMarked = [&](int x, int y) { return marked[placeIndex(x, y)]; };
    for (int y = 1; y <= GridHeight; ++y) {
        for (int x = 1; x <= GridWidth; ++x) {
            const std::uint8_t code = codeAt(other, x, y);
            const std::uint8_t attr = isMarked(x, y)      ? colours.barAttr
                                      : code == CellEmpty ? colours.paneAttr
                                                          : colours.brightAttr;
            screen.putCell(x, paneRow(y), cellGlyph(code, x, y), attr);
        }
    }
    const int x = other.karelX;
    const int y = other.karelY;
    if (insideGrid(x, y)) {
        const std::uint8_t attr = isMarked(x, y)                      ? colours.barAttr
                                  : holdsBeepers(codeAt(other, x, y)) ? colours.blinkAttr
                                                                      : colours.brightAttr;
        screen.putCell(x, paneRow(y), karelGlyph(other.direction), attr);
    }
    ui::showNumber(screen, other.beeperBag);
    // Nothing of the shown world is on the pane now: the next update draws every place.
    shown.stale.fill(true);
    shown.anyStale = true;
    shown.karelX = 0;
}

// In the order of a full redraw: the places that changed (the one Karel left among them),
// Karel, then the counter over them when the bag changed or a place under it was drawn. After
// a single action only Karel's place can hold a new code (the beeper actions change only the
// place Karel stands on), so the rest of the grid is not compared.
void WorldPane::showChanges(Since since) {
    const World& w = world;
    bool counter = w.beeperBag != shown.beeperBag;
    bool karel = w.karelX != shown.karelX || w.karelY != shown.karelY ||
                 w.direction != shown.direction ||
                 holdsBeepers(codeAt(w, w.karelX, w.karelY)) != shown.karelBlinks;
    if (karel && insideGrid(shown.karelX, shown.karelY)) {
        counter = counter || underCounter(shown.karelY);
        drawCell(shown.karelX, shown.karelY);
    }
    if (shown.anyStale || (since == Since::AnyActions && !sameCells(w.cells, shown.cells))) {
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
    } else if (since == Since::OneAction && insideGrid(w.karelX, w.karelY) &&
               w.cells[placeIndex(w.karelX, w.karelY)] !=
                   shown.cells[placeIndex(w.karelX, w.karelY)]) {
        karel = true;
        counter = counter || underCounter(w.karelY);
        drawCell(w.karelX, w.karelY);
    }
    if (karel) {
        counter = counter || underCounter(w.karelY);
        drawKarel();
    }
    if (counter) showBeeperBag();
}

void WorldPane::showChanges() { showChanges(Since::AnyActions); }
void WorldPane::showStep() { showChanges(Since::OneAction); }

void resetWorld(Worlds& worlds, WorldPane& pane) {
    worlds.working = worlds.initial;
    pane.drawAll();
}

}  // namespace world
