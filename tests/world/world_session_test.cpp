/*
 * Runs whole sessions and checks the world pane on the screen: at start-up in both colour schemes,
 * and after F4 in the main menu has undone a run. The expected pane is drawn into a copy of video
 * memory and compared cell by cell with what the session shows.
 */
#include <gtest/gtest.h>

#include "support/session.h"
#include "world/robot.h"
#include "world/world.h"
#include "world_fixture.h"

namespace {

using testing_support::Session;

// The world pane and column 40 of rows 2-24, the rest of the screen belongs to others.
void expectEmptyWorldPane(const Session& s) {
    // The copy must be taken after the session has drawn. The expected pane then overwrites its
    // own cells in it.
    platform::CellMemory expected = platform::videoMemory();
    world_tests::drawExpectedEmptyPane(expected, s.workspace().screen.colours);
    for (int y = 2; y <= 24; ++y) {
        for (int x = 1; x <= 39; ++x) {
            const platform::Cell& want = expected[static_cast<std::size_t>((y - 1) * 80 + x - 1)];
            EXPECT_EQ(s.charAt(x, y), want.character) << x << "," << y;
            EXPECT_EQ(s.attrAt(x, y), want.attribute) << x << "," << y;
        }
        EXPECT_EQ(s.charAt(40, y), ' ') << y;
    }
}

TEST(WorldPaneAtStartUp, ShowsTheEmptyWorldKarelAndTheCounter) {
    Session s;
    expectEmptyWorldPane(s);
    // The ten-column counter covers part of the top frame, leaving one frame character before the
    // corner.
    EXPECT_EQ(s.rowText(2, 1, 39), "╔══════════════════════════         0═╗");
    EXPECT_EQ(s.rowText(23, 1, 3), "║►─");
    EXPECT_FALSE(s.workspace().worlds.modified);
}

TEST(WorldPaneAtStartUp, MonochromeSchemeToo) {
    Session s(Session::Options{.monochrome = true});
    expectEmptyWorldPane(s);
    EXPECT_EQ(s.attrAt(2, 23), 0x0F);
    EXPECT_EQ(s.attrAt(37, 2), 0x70);
}

TEST(MainMenuF4, PutsTheWorldBackAsBeforeTheRun) {
    Session s;
    // What a run leaves behind: Karel moved and turned, a beeper put down from a bag of 3.
    s.workspace().worlds.initial.beeperBag = 3;
    // The reset carries the bag of 3 from the initial world into the working one, on which the
    // steps below act.
    world::resetWorld(s.workspace().worlds, s.workspace().worldPane);
    ASSERT_TRUE(world::moveKarel(s.workspace().worlds.working, &s.workspace().worldPane));
    world::turnLeft(s.workspace().worlds.working, &s.workspace().worldPane);
    ASSERT_TRUE(world::putBeeper(s.workspace().worlds.working, &s.workspace().worldPane));
    // One move is two grid places, from column 2 to column 4. Grid row 22 is screen row 23.
    EXPECT_EQ(s.rowText(23, 4, 4), "▲");
    EXPECT_EQ(s.rowText(2, 28, 37), "         2");

    s.run({ui::keys::F4});

    EXPECT_EQ(s.rowText(1, 1, 11), "PÄÄVALIKKO:");
    EXPECT_EQ(s.rowText(23, 1, 5), "║►─┼─");
    EXPECT_EQ(s.rowText(2, 28, 37), "         3");
    EXPECT_EQ(s.workspace().worlds.working.karelX, 2);
    EXPECT_EQ(s.workspace().worlds.working.beeperBag, 3);
    // The beeper put down during the run must be gone from the model as well as from the picture.
    EXPECT_EQ(world::codeAt(s.workspace().worlds.working, 4, 22), 0);
}

}  // namespace
