#pragma once
// The world pane: the world it is given drawn place by place, place (x, y) at screen column x,
// row y + 1, with Karel's glyph on its place and the beeper-bag counter in the top border.
// There is no picture besides the screen: every change is drawn at once, cell by cell; the
// robot's actions tell the pane which places they changed.

#include <cstdint>

#include "ui/screen.h"
#include "world/robot.h"
#include "world/world.h"
#include "world/world_glyphs.h"

namespace world {

class WorldPane final : public ChangeWatcher {
  public:
    // Draws the world shown, whole, and shows it from now on.
    WorldPane(ui::Screen& screen, const World& shown);
    WorldPane(const WorldPane&) = delete;
    WorldPane& operator=(const WorldPane&) = delete;

    // Draws place (x, y) from its code; this covers Karel's glyph. A place outside the grid is
    // not drawn.
    void drawCell(int x, int y);
    // Draws Karel on its place, blinking when beepers lie there. Karel outside the grid is not
    // drawn.
    void drawKarel();
    // The bag count at columns 28-37 of row 2; whoever redraws those border places calls this
    // afterwards.
    void showBeeperBag();
    // Every place, Karel and the counter.
    void drawAll();

    // What a robot action changed, drawn in the order of a full redraw.
    void changed(Change change, int fromX, int fromY) override;

  private:
    ui::Screen& screen;
    const World& world;
};

// The working world becomes the initial world again and the pane (which shows the working
// world) is redrawn whole.
void resetWorld(Worlds& worlds, WorldPane& pane);

}  // namespace world
