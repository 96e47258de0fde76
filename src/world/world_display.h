#pragma once
// The world pane: the world it is given drawn place by place, place (x, y) at screen column x,
// row y + 1, with Karel's glyph on its place and the beeper-bag counter in the top border.
// The robot's actions only change the world; the pane keeps what it last drew and, brought up
// to date when the screen must be current (each frame of a run), draws only what differs.

#include <array>
#include <cstdint>

#include "ui/screen.h"
#include "world/world.h"
#include "world/world_glyphs.h"

namespace world {

class WorldPane final {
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

    // Draws another world whole in place of the one shown (a task's goal), the marked places
    // in the bar's colours, Karel's place among them; drawAll brings the shown world back.
    void drawOther(const World& other, const std::array<bool, CellCount>& marked);

    // Draws what changed in the world since the pane last drew it, as a full redraw would show
    // it: after the robot's actions, before the screen is shown.
    void showChanges();
    // The same when at most one of Karel's actions came since the pane last drew (or was
    // brought up to date): a paced run's next frame. Compares only what one action changes.
    void showStep();

  private:
    enum class Since : std::uint8_t { AnyActions, OneAction };
    void showChanges(Since since);

    ui::Screen& screen;
    const World& world;

    // What the pane last drew: each place's code, Karel's place and heading (a place outside
    // the grid when Karel is not drawn) and whether it blinked, the bag count. A place left
    // showing Karel's glyph when Karel was drawn elsewhere (the world editor draws Karel
    // alone) is stale: the next update draws it whatever its code.
    struct Shown {
        std::array<std::uint8_t, CellCount> cells{};
        std::array<bool, CellCount> stale{};
        bool anyStale = false;
        int karelX = 0;
        int karelY = 0;
        std::uint8_t direction = 0;
        bool karelBlinks = false;
        std::int32_t beeperBag = 0;
    };
    Shown shown;
};

// The working world becomes the initial world again and the pane (which shows the working
// world) is redrawn whole.
void resetWorld(Worlds& worlds, WorldPane& pane);

}  // namespace world
