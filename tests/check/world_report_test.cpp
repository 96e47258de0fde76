/*
 * Draws a world with one beeper, a pile and a wall and checks the lines that hold them. Row y of
 * the world is line y - 1 of the drawing, so Karel's street at y 22 is rows[21].
 */
#include "check/world_report.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

world::World emptyWorld() {
    world::World w{};
    world::clearWorld(w);
    return w;
}

void setCell(world::World& w, int x, int y, std::uint8_t code) {
    w.cells[static_cast<std::size_t>(world::cellIndex(x, y))] = code;
}

TEST(WorldReport, DrawsThePaneGlyphsWithKarel) {
    world::World w = emptyWorld();
    setCell(w, 4, 22, 1);
    setCell(w, 6, 22, 7);
    setCell(w, 5, 21, world::WallNS);
    std::istringstream lines(check::drawWorld(w));
    std::vector<std::string> rows;
    for (std::string row; std::getline(lines, row);) rows.push_back(row);
    // Stops the test on a wrong count, since the checks below index up to rows[22].
    ASSERT_EQ(rows.size(), 23u);
    EXPECT_TRUE(rows[0].starts_with("╔══")) << rows[0];
    EXPECT_TRUE(rows[1].starts_with("║┼─┼")) << rows[1];
    EXPECT_TRUE(rows[20].starts_with("║│ │║│")) << rows[20];
    EXPECT_TRUE(rows[21].starts_with("║►─☺─☻─┼")) << rows[21];
    EXPECT_TRUE(rows[22].ends_with("═╝")) << rows[22];
}

}  // namespace
