// Pointer presses among the keys: each is given its meaning when it reaches the front of the
// input, and one that means nothing is never seen as a waiting key.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/headless_console.h"

namespace {

using platform::HeadlessConsole;
using platform::KeyPress;
using platform::pointerPress;

const KeyPress A{'a', false}, B{'b', false}, Esc{0x1B, false}, F1{0x3B, true};

// Row 25 means F1, column 1 means the press itself, anything else nothing. The state it reads
// shows when the meaning was asked.
struct TestMeaning final : platform::PointerMeaning {
    bool pressesMeanEsc = false;
    std::optional<KeyPress> meaningOf(KeyPress press) override {
        if (pressesMeanEsc) return Esc;
        if (press.pointerY == 25) return F1;
        if (press.pointerX == 1) return press;
        return std::nullopt;
    }
};

struct Pointer : ::testing::Test {
    HeadlessConsole console;
    TestMeaning meaning;
    void SetUp() override { platform::installBackend(&console); }
    void TearDown() override { platform::installBackend(nullptr); }
};

TEST_F(Pointer, PressesBecomeTheirMeaningInOrderAndMeaninglessOnesVanish) {
    console.pushKeys({pointerPress(5, 5), A, pointerPress(3, 25), pointerPress(7, 7),
                      pointerPress(1, 9), B, pointerPress(9, 9)});
    EXPECT_EQ(platform::readKeyPress(&meaning), A);
    EXPECT_EQ(platform::readKeyPress(&meaning), F1);
    EXPECT_EQ(platform::readKeyPress(&meaning), pointerPress(1, 9));
    EXPECT_EQ(platform::readKeyPress(&meaning), B);
    EXPECT_FALSE(platform::keyWaiting(&meaning)) << "a press that means nothing is no waiting key";
    EXPECT_EQ(console.pendingKeys(), 0u);
}

TEST_F(Pointer, KeyWaitingSettlesPressesAndKeepsTheKeyTheyMeant) {
    console.pushKeys({pointerPress(5, 5), pointerPress(2, 25), A});
    EXPECT_TRUE(platform::keyWaiting(&meaning));
    EXPECT_EQ(console.pendingKeys(), 1u);
    // The meaning was taken when the press was settled, not when it is read.
    meaning.pressesMeanEsc = true;
    EXPECT_TRUE(platform::takeWaitingKey(A)) << "a key behind the settled one";
    EXPECT_TRUE(platform::takeWaitingKey(F1));
    EXPECT_FALSE(platform::keyWaiting(&meaning));
}

TEST_F(Pointer, MeaningIsAskedWhenThePressReachesTheFront) {
    console.pushKeys({A, pointerPress(5, 5)});
    EXPECT_TRUE(platform::keyWaiting(&meaning));
    EXPECT_EQ(platform::readKeyPress(&meaning), A);
    meaning.pressesMeanEsc = true;  // what A did changes what the press behind it means
    EXPECT_TRUE(platform::keyWaiting(&meaning));
    EXPECT_EQ(platform::readKeyPress(&meaning), Esc);
}

TEST_F(Pointer, WaitingForAKeyPassesOverPressesThatMeanNothing) {
    console.pushKey(pointerPress(5, 5));
    console.pushKey(A, 0, 300);
    platform::waitForKey(&meaning);
    EXPECT_EQ(console.now(), 300u);
    EXPECT_EQ(platform::readKeyPress(&meaning), A);
}

TEST_F(Pointer, WithoutAMeaningEveryPressIsDropped) {
    console.pushKeys({pointerPress(3, 25), pointerPress(1, 1), B});
    EXPECT_EQ(platform::readKeyPress(nullptr), B);
}

TEST_F(Pointer, ANewConsoleStartsWithoutTheOldOnesSettledKey) {
    console.pushKey(pointerPress(2, 25));
    EXPECT_TRUE(platform::keyWaiting(&meaning));
    HeadlessConsole next;
    platform::installBackend(&next);
    EXPECT_FALSE(platform::keyWaiting(&meaning));
    platform::installBackend(&console);
}

}  // namespace
