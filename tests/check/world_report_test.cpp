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
    ASSERT_EQ(rows.size(), 23u);
    EXPECT_TRUE(rows[0].starts_with("╔══")) << rows[0];
    EXPECT_TRUE(rows[1].starts_with("║┼─┼")) << rows[1];
    EXPECT_TRUE(rows[20].starts_with("║│ │║│")) << rows[20];
    EXPECT_TRUE(rows[21].starts_with("║►─☺─☻─┼")) << rows[21];
    EXPECT_TRUE(rows[22].ends_with("═╝")) << rows[22];
}

TEST(WorldReport, StreetAndAvenueNumbering) {
    EXPECT_EQ(check::avenueOf(2), 1);
    EXPECT_EQ(check::streetOf(22), 1);
    EXPECT_EQ(check::avenueOf(38), 19);
    EXPECT_EQ(check::streetOf(2), 11);
}

TEST(WorldReport, DifferencesListBeepersThenKarel) {
    world::World goal = emptyWorld();
    world::World final = emptyWorld();
    EXPECT_TRUE(check::differences(final, goal, false).empty());

    setCell(goal, 10, 22, 2);
    setCell(final, 4, 20, 1);
    final.karelX = 10;
    final.direction = world::DirNorth;
    auto found = check::differences(final, goal, false);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], "(4,20) katu 2, avenue 2: beepereitä 1, pitäisi olla 0");
    EXPECT_EQ(found[1], "(10,22) katu 1, avenue 5: beepereitä 0, pitäisi olla 2");
    EXPECT_EQ(found[2], "Karel (10,22) katu 1, avenue 5, pitäisi olla (2,22) katu 1, avenue 1");
    EXPECT_EQ(found[3], "Karelin suunta pohjoinen, pitäisi olla itä");
    EXPECT_EQ(check::differences(final, goal, true).size(), 2u);
}

TEST(WorldReport, WallsAndSquaresAreNotCompared) {
    world::World goal = emptyWorld();
    world::World final = emptyWorld();
    setCell(final, 3, 21, world::WallNS);   // a wall place
    setCell(final, 5, 5, world::WallNESW);  // a square
    EXPECT_TRUE(check::differences(final, goal, false).empty());
}

}  // namespace
