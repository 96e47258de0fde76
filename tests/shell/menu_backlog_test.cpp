// A menu under a backlog of keys: an ignored key re-flashes the key line and the title only
// when no other key is already waiting, so a burst of mistyped keys costs no flashes.
#include <gtest/gtest.h>

#include "support/session.h"

namespace {

using testing_support::Session;
namespace keys = ui::keys;

// Counts the 100 ms steps of the flashes from now on.
struct FlashSteps {
    explicit FlashSteps(Session& s) : console(s.headless()), start(console.now()) {
        console.onPause = [this](int ms) {
            if (ms == 100) ++steps;
        };
    }
    ~FlashSteps() { console.onPause = nullptr; }
    std::uint64_t elapsed() const { return console.now() - start; }
    platform::HeadlessConsole& console;
    std::uint64_t start;
    int steps = 0;
};

// Mistyped keys waiting in the queue, then the exit question: the box is there at once.
TEST(MenuBacklog, BurstOfIgnoredKeysIsPassedOverWithoutAFlash) {
    Session s;
    FlashSteps flashes(s);
    for (int i = 0; i < 30; ++i) s.press(keys::plain('x'));
    s.run({keys::CtrlP});
    EXPECT_EQ(s.rowText(12, 25, 55), "Olet nyt poistumassa Karelista.") << s.screenText();
    EXPECT_EQ(flashes.steps, 0);
    EXPECT_EQ(flashes.elapsed(), 0u);
}

// The last key of a burst finds nothing waiting: the menu flashes once, as for a single key.
TEST(MenuBacklog, ABurstEndsWithOneFlash) {
    Session s;
    s.run({keys::F2});
    ASSERT_EQ(s.rowText(1, 1, 7), "TEKSTI:");
    FlashSteps flashes(s);
    s.run({keys::plain('a'), keys::F5, keys::Esc, keys::Right, keys::plain('z')});
    EXPECT_EQ(flashes.steps, 4);  // key line and title, two steps each
    EXPECT_EQ(s.rowText(1, 1, 7), "TEKSTI:");
    EXPECT_EQ(s.rowText(25, 1, 8), "F1=lataa");
}

// Keys typed one at a time, each after the menu has settled, each get their flash.
TEST(MenuBacklog, KeysTypedOneByOneEachFlash) {
    Session s;
    FlashSteps flashes(s);
    const std::uint64_t now = s.headless().now();
    for (std::uint64_t k = 1; k <= 3; ++k)
        s.headless().pushKey(keys::plain('x'), 0, now + 1000 * k);
    s.run();
    EXPECT_EQ(flashes.steps, 12);
    // A command key that follows a burst still runs, with its own flash.
    s.run({keys::plain('x'), keys::plain('x'), keys::F1});
    EXPECT_EQ(s.rowText(1, 1, 7), "KENTTÄ:");
    EXPECT_EQ(flashes.steps, 16);
}

}  // namespace
