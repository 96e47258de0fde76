#pragma once
// Shared by the world tests: a headless screen with the empty world drawn, and the picture of
// the empty world's places as the pane shows them.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/cp437.h"
#include "support/session.h"
#include "ui/screen.h"
#include "world/world.h"
#include "world/world_display.h"

namespace world_tests {

// Row y = 1..23 of the empty world, place x = 1..39, before Karel and the counter are drawn.
inline const std::array<std::string, 23> EmptyWorldPicture = {
    "╔═════════════════════════════════════╗", "║┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼║",
    "║│ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │║", "║┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼║",
    "║│ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │║", "║┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼║",
    "║│ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │║", "║┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼║",
    "║│ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │║", "║┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼║",
    "║│ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │║", "║┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼║",
    "║│ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │║", "║┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼║",
    "║│ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │║", "║┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼║",
    "║│ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │║", "║┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼║",
    "║│ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │║", "║┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼║",
    "║│ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │║", "║┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼║",
    "╚═════════════════════════════════════╝",
};

// The CP437 character of place (x, y) in the picture.
inline std::uint8_t pictureGlyph(int x, int y) {
    std::string row = platform::utf8ToCp437(EmptyWorldPicture[static_cast<std::size_t>(y - 1)]);
    return static_cast<std::uint8_t>(row[static_cast<std::size_t>(x - 1)]);
}

// The pane of the empty world as start-up draws it into screen: the lattice in paneAttr, the
// frame in brightAttr, Karel ► in brightAttr at column 2 of row 23 and the counter
// "         0" in barAttr at columns 28-37 of row 2.
inline void drawExpectedEmptyPane(platform::CellMemory& screen, const ui::ColourScheme& c) {
    auto cell = [&](int x, int y) -> platform::Cell& { return screen[(y - 1) * 80 + (x - 1)]; };
    for (int y = 1; y <= 23; ++y) {
        for (int x = 1; x <= 39; ++x) {
            std::uint8_t glyph = pictureGlyph(x, y);
            bool frame = x == 1 || x == 39 || y == 1 || y == 23;
            cell(x, y + 1) = {glyph, frame ? c.brightAttr : c.paneAttr};
        }
    }
    cell(2, 23) = {0x10, c.brightAttr};
    for (int x = 28; x <= 37; ++x)
        cell(x, 2) = {static_cast<std::uint8_t>(x == 37 ? '0' : ' '), c.barAttr};
}

// A headless screen with the empty world set up and drawn, as start-up makes them.
class WorldTest : public ::testing::Test, public testing_support::Console {
  protected:
    // Makes w the initial world and draws it, as loading a world file does.
    void show(const world::World& w) {
        worlds.set(w);
        world::resetWorld(worlds, pane);
    }

    ui::Screen display;
    world::Worlds worlds;
    world::WorldPane pane{display, worlds.working};
};

}  // namespace world_tests
