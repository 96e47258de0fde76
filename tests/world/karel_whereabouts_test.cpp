// Where Karel is, as the page says it: the goal check's place names, the ways as Karel's own
// tests find them, and the beepers under and around it.

#include <gtest/gtest.h>

#include <string>

#include "world/karel_whereabouts.h"
#include "world/robot.h"
#include "world/world.h"

namespace {

using world::World;

World emptyWorld() {
    World w{};
    world::clearWorld(w);
    return w;
}

void put(World& w, int x, int y, std::uint8_t code) {
    w.cells[static_cast<std::size_t>(world::cellIndex(x, y))] = code;
}

TEST(KarelWhereabouts, TheStartOfTheEmptyWorld) {
    EXPECT_EQ(world::karelWhereabouts(emptyWorld()),
              "Karel: 1. rivi alhaalta, 1. sarake vasemmalta, suunta itä. Pussissa 0 beeperiä. "
              "Tässä ei beepereitä. "
              "Edessä vapaa, oikealla seinä, takana seinä, vasemmalla vapaa. "
              "Naapuriristeyksissä ei beepereitä.");
}

// The sides follow the heading and agree with Karel's own tests; the neighbours are named by
// the compass, one beeper in the singular.
TEST(KarelWhereabouts, SidesFollowTheHeadingAndNeighboursTheCompass) {
    World w = emptyWorld();
    w.karelX = 10;
    w.karelY = 10;
    w.direction = world::DirNorth;
    w.beeperBag = 1;
    put(w, 10, 10, 3);
    put(w, 11, 10, world::WallNS);  // east of Karel: on its right
    put(w, 10, 8, 1);               // north
    put(w, 8, 10, 244);             // west
    const std::string said = world::karelWhereabouts(w);
    EXPECT_EQ(said,
              "Karel: 7. rivi alhaalta, 5. sarake vasemmalta, suunta pohjoinen. Pussissa 1 "
              "beeperi. Tässä 3 beeperiä. "
              "Edessä vapaa, oikealla seinä, takana vapaa, vasemmalla vapaa. "
              "Naapuriristeyksissä: pohjoisessa 1 beeperi, lännessä 244 beeperiä.");
    EXPECT_TRUE(world::frontIsClear(w));
    EXPECT_FALSE(world::rightIsClear(w));
    EXPECT_TRUE(world::leftIsClear(w));
}

// A world file may hold any heading byte: the ways are then given by the compass.
TEST(KarelWhereabouts, AnUnknownHeadingGivesTheWaysByTheCompass) {
    World w = emptyWorld();
    w.direction = 7;
    EXPECT_NE(world::karelWhereabouts(w).find(
                  "suunta ?. Pussissa 0 beeperiä. Tässä ei beepereitä. Pohjoisessa vapaa, idässä "
                  "vapaa, etelässä seinä, lännessä seinä."),
              std::string::npos);
}

}  // namespace
