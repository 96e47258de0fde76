#include "world/world_display.h"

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

}  // namespace

WorldPane::WorldPane(ui::Screen& itsScreen, const World& shown) : screen(itsScreen), world(shown) {
    drawAll();
}

// In the order of a full redraw: the place left, Karel, then the counter over them.
void WorldPane::changed(Change change, int fromX, int fromY) {
    bool counter = change == Change::Beepers || underCounter(world.karelY);
    if (change == Change::Move) {
        drawCell(fromX, fromY);
        counter = counter || underCounter(fromY);
    }
    drawKarel();
    if (counter) showBeeperBag();
}

void WorldPane::drawCell(int x, int y) {
    if (!insideGrid(x, y)) return;
    std::uint8_t code = codeAt(world, x, y);
    screen.putCell(x, paneRow(y), cellGlyph(code, x, y),
                   code == CellEmpty ? screen.colours.paneAttr : screen.colours.brightAttr);
}

void WorldPane::drawKarel() {
    int x = world.karelX;
    int y = world.karelY;
    if (!insideGrid(x, y)) return;
    screen.putCell(
        x, paneRow(y), karelGlyph(world.direction),
        holdsBeepers(codeAt(world, x, y)) ? screen.colours.blinkAttr : screen.colours.brightAttr);
}

// A negative bag from a file can take 11 characters and so reach place 38 of the top border.
// That place is drawn again first, so no digit of a longer form stays behind when the bag
// shrinks to 10 characters.
void WorldPane::showBeeperBag() {
    drawCell(CounterOverflowX, 1);
    if (world.karelX == CounterOverflowX && world.karelY == 1) drawKarel();
    ui::showNumber(screen, world.beeperBag);
}

void WorldPane::drawAll() {
    for (int y = 1; y <= GridHeight; ++y)
        for (int x = 1; x <= GridWidth; ++x) drawCell(x, y);
    drawKarel();
    showBeeperBag();
}

void resetWorld(Worlds& worlds, WorldPane& pane) {
    worlds.working = worlds.initial;
    pane.drawAll();
}

}  // namespace world
