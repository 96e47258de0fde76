// Worlds read from files are not validated. Random records with random sequences of actions,
// tests and redraws must keep every access inside the record and every drawing inside the
// pane, and the pane must always show what a full redraw of the world would show.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "world/robot.h"
#include "world_fixture.h"

namespace {

using world::World;

// "" when both screens are equal, else where and how they first differ.
std::string firstDifference(const platform::CellMemory& a, const platform::CellMemory& b) {
    // With two bytes to a cell, one for the character and one for the attribute, there is no
    // padding, so memcmp differs only where a cell does.
    static_assert(sizeof(platform::Cell) == 2);
    if (std::memcmp(a.data(), b.data(), sizeof a) == 0) return "";
    // Cells lie row by row, 80 to a row, and are reported counting from 1: index 81 is column 2,
    // row 2.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return "column " + std::to_string(i % 80 + 1) + " row " + std::to_string(i / 80 + 1) +
                   ": " + std::to_string(a[i].character) + "/" + std::to_string(a[i].attribute) +
                   " against " + std::to_string(b[i].character) + "/" +
                   std::to_string(b[i].attribute);
    return "";
}

// Supplies the two tests with random records (randomWorld), single random steps that check
// themselves (randomStep), and the comparison of the pane with a full redraw (checkScreen). The
// steps change the working world; the designed and initial worlds must come through unchanged.
class RobotFuzz : public world_tests::WorldTest {
  protected:
    // The fixed seed repeats the same cases on each run. The engine's output is set by the
    // standard but the distributions' is not, so another standard library may draw other cases.
    std::mt19937 random{20261222};

    // Gives 0 to bound - 1; bound must be at least 1.
    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    // Drawn as an int and then narrowed, since uniform_int_distribution is not defined for
    // byte-sized types.
    std::uint8_t anyByte() { return static_cast<std::uint8_t>(below(256)); }

    // Half the codes are 0, so that Karel finds room to move. A quarter sit at the edges, few
    // beepers or the values around 244, the largest count a place can hold; the last quarter is
    // any byte.
    std::uint8_t anyCode() {
        switch (below(4)) {
            case 0:
            case 1:
                return 0;
            case 2:
                return static_cast<std::uint8_t>(below(2) ? between(1, 3) : between(242, 246));
            default:
                return anyByte();
        }
    }

    // Mostly records that a careless file could hold; now and then pure noise.
    World randomWorld() {
        // Filling the record byte by byte also reaches fields that nothing below sets.
        World w;
        auto* bytes = reinterpret_cast<std::uint8_t*>(&w);
        for (std::size_t i = 0; i < sizeof(World); ++i) bytes[i] = anyByte();
        if (below(8) == 0) return w;
        for (std::uint8_t& code : w.cells) code = anyCode();
        // Up to three places beyond the grid on each side, whose places run from 1 to 39 across
        // and 1 to 23 down.
        w.karelX = static_cast<std::int16_t>(between(-2, 42));
        w.karelY = static_cast<std::int16_t>(between(-2, 26));
        // Otherwise the random byte stays, and most bytes are no heading at all.
        if (below(2)) w.direction = static_cast<std::uint8_t>(below(4));
        // Both ends of the 32-bit range and values next to zero. The lowest is written as a
        // subtraction because 2147483648 does not fit an int literal.
        const std::int32_t bags[] = {0,           1, -1, 2147483647, 2147483646, -2147483647 - 1,
                                     -1000000000, 5};
        if (below(4)) w.beeperBag = bags[below(8)];
        return w;
    }

    // A redraw as the world editor makes one: a place, then Karel and the counter on top.
    void redrawPlace(int x, int y) {
        // The order matters: the counter covers part of the top border, so drawing place (30, 1)
        // alone would wipe a character of it.
        pane.drawCell(x, y);
        pane.drawKarel();
        pane.showBeeperBag();
    }

    // Out of 20 draws, 4 are actions, 9 tests, 4 redraws of a place and 2 edits of a cell. The
    // last one resets the world only one time in ten, about once in 200 steps, so that changes can
    // pile up.
    void randomStep() {
        World before = worlds.working;
        platform::CellMemory screen = platform::videoMemory();
        int choice = below(20);
        // The draw itself, 0 to 3, is the action's number in act.
        if (choice < 4) {
            checkAction(choice, before, screen);
        } else if (choice < 13) {
            checkTests(before, screen);
        } else if (choice < 17) {
            redrawPlace(between(-2, 42), between(-2, 26));
        } else if (choice < 19) {
            // Two places beyond the grid on each side, so the edit and the redraw also meet places
            // that the record does not have.
            int x = between(-1, 41), y = between(-1, 25);
            worlds.setWorkingCell(x, y, anyCode());
            redrawPlace(x, y);
        } else if (below(10) == 0) {
            world::resetWorld(worlds, pane);
        }
    }

    // No watcher is passed, so the pane hears nothing of the action and has to find the change
    // itself at the next showStep or showChanges. The numbers must agree with the switch in
    // checkAction.
    bool act(int action) {
        switch (action) {
            case 0:
                return world::moveKarel(worlds.working);
            case 1:
                world::turnLeft(worlds.working);
                return true;
            case 2:
                return world::pickBeeper(worlds.working);
            default:
                return world::putBeeper(worlds.working);
        }
    }

    // Builds the expected record from the one before, changing only the fields the action may
    // touch, and compares all bytes. A refused action must leave record and screen as they were.
    void checkAction(int action, const World& before, const platform::CellMemory& screen) {
        // Asked before the action, because a move changes what lies in front.
        bool wasClear = world::frontIsClear(worlds.working);
        bool done = act(action);
        const World& now = worlds.working;
        if (!done) {
            ASSERT_EQ(std::memcmp(&before, &now, sizeof(World)), 0);
            ASSERT_EQ(firstDifference(platform::videoMemory(), screen), "");
            return;
        }
        World expected = before;
        // May be no valid index when Karel is outside the grid; it is used only after the
        // insideGrid check below.
        int place = world::cellIndex(before.karelX, before.karelY);
        switch (action) {
            case 0:
                ASSERT_TRUE(wasClear);
                expected.karelX = now.karelX;
                expected.karelY = now.karelY;
                ASSERT_EQ(
                    std::abs(now.karelX - before.karelX) + std::abs(now.karelY - before.karelY), 2);
                break;
            case 1:
                // Also covers bytes that are no heading: 255 gives 258 % 4 = 2.
                ASSERT_EQ(now.direction, (before.direction + 3) % 4);
                expected.direction = now.direction;
                break;
            case 2:
            case 3:
                ASSERT_TRUE(world::insideGrid(before.karelX, before.karelY));
                expected.beeperBag = before.beeperBag + (action == 2 ? 1 : -1);
                expected.cells[static_cast<std::size_t>(place)] = static_cast<std::uint8_t>(
                    before.cells[static_cast<std::size_t>(place)] + (action == 2 ? -1 : 1));
                // A pick from 0 would wrap to 255 and a put on 244 would give 245; either fails
                // here.
                ASSERT_LE(expected.cells[static_cast<std::size_t>(place)], world::MaxBeepers);
                break;
        }
        ASSERT_EQ(std::memcmp(&expected, &now, sizeof(World)), 0);
    }

    void checkTests(const World& before, const platform::CellMemory& screen) {
        bool front = world::frontIsClear(worlds.working), left = world::leftIsClear(worlds.working),
             right = world::rightIsClear(worlds.working);
        // Each bool counts as 0 or 1, so the sum tells how many headings Karel claims to face.
        int facing = world::facingNorth(worlds.working) + world::facingEast(worlds.working) +
                     world::facingSouth(worlds.working) + world::facingWest(worlds.working);
        // The answers are not looked at; the calls are there for the comparisons below, which show
        // that they change neither record nor screen.
        world::nextToABeeper(worlds.working);
        world::anyBeepersInBeeperbag(worlds.working);
        if (before.direction > 3) {
            ASSERT_EQ(facing, 0);
            ASSERT_FALSE(front || left || right);
        } else {
            ASSERT_EQ(facing, 1);
        }
        ASSERT_EQ(std::memcmp(&before, &worlds.working, sizeof(World)), 0);
        ASSERT_EQ(firstDifference(platform::videoMemory(), screen), "");
    }

    // Everything but columns 1-39 of rows 2-24 belongs to others; the pane, brought up to date
    // as at a frame of a run (after one action at most when oneAction), equals a full redraw
    // of the working world.
    void checkScreen(const platform::CellMemory& outsideBefore, bool oneAction = false) {
        // showStep looks only at what a single action can change, so it fits only when the pane
        // was brought up to date after each step.
        if (oneAction)
            pane.showStep();
        else
            pane.showChanges();
        const platform::CellMemory& now = platform::videoMemory();
        for (int y = 1; y <= 25; ++y)
            for (int x = 1; x <= 80; ++x) {
                if (x <= 39 && y >= 2 && y <= 24) continue;
                std::size_t i = static_cast<std::size_t>((y - 1) * 80 + x - 1);
                ASSERT_EQ(now[i], outsideBefore[i]) << "column " << x << " row " << y;
            }
        // A copy, since now refers to the live screen memory that the reset is about to draw over.
        platform::CellMemory incremental = now;
        // resetWorld starts again from the initial world. With the working world put there for a
        // moment it becomes a full redraw of the present state; afterwards the real initial world
        // must come back, or later resets would go elsewhere.
        World initial = worlds.initial;
        worlds.initial = worlds.working;
        world::resetWorld(worlds, pane);
        worlds.initial = initial;
        ASSERT_EQ(firstDifference(incremental, platform::videoMemory()), "");
    }
};

TEST_F(RobotFuzz, RandomRecordsAndSequencesStayInsideRecordAndPane) {
    const platform::CellMemory outside = platform::videoMemory();
    for (int record = 0; record < 3000; ++record) {
        SCOPED_TRACE(record);
        World designed = randomWorld();
        worlds.designed = designed;
        show(designed);
        // A fatal failure inside a helper only returns from that helper; this wrapper ends the
        // test as well.
        ASSERT_NO_FATAL_FAILURE(checkScreen(outside));
        for (int step = 0; step < 120; ++step) {
            ASSERT_NO_FATAL_FAILURE(randomStep()) << "step " << step;
            // Checked every twelfth step, so that several changes gather before the pane has to
            // catch up.
            if (step % 12 == 11) {
                ASSERT_NO_FATAL_FAILURE(checkScreen(outside));
            }
        }
        ASSERT_NO_FATAL_FAILURE(checkScreen(outside));
        // Neither the steps nor the swap in checkScreen may leave a trace in these two records.
        ASSERT_EQ(std::memcmp(&designed, &worlds.initial, sizeof(World)), 0);
        ASSERT_EQ(std::memcmp(&designed, &worlds.designed, sizeof(World)), 0);
    }
}

// A paced run's frames: one action (or one test) between them, each frame comparing only what
// one action changes; over many frames the pane stays a full redraw's.
TEST_F(RobotFuzz, EveryActionFramedAloneLooksLikeAFullRedraw) {
    const platform::CellMemory outside = platform::videoMemory();
    for (int record = 0; record < 600; ++record) {
        SCOPED_TRACE(record);
        show(randomWorld());
        ASSERT_NO_FATAL_FAILURE(checkScreen(outside));
        for (int step = 0; step < 120; ++step) {
            ASSERT_NO_FATAL_FAILURE(randomStep()) << "step " << step;
            // Called after each step, which is what makes the oneAction check below valid.
            pane.showStep();
            if (step % 12 == 11) {
                ASSERT_NO_FATAL_FAILURE(checkScreen(outside, true)) << "step " << step;
            }
        }
    }
}

}  // namespace
