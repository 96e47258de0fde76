/*
 * Runs the platform's free console functions against a scripted HeadlessConsole and checks what
 * the console recorded. The fixture installs its own console before a test body and uninstalls it
 * afterwards, so keys pushed into `console` come back through calls such as keyWaiting() and
 * readKeyPress(). Time is virtual, and programs start, suspend and stop under the test's control.
 */
#include "platform/headless_console.h"

#include <gtest/gtest.h>

#include "platform/console.h"

namespace {

using platform::HeadlessConsole;
using platform::KeyPress;

struct Installed : ::testing::Test {
    HeadlessConsole console;
    // The backend points into the fixture, so TearDown must clear it before the fixture is
    // destroyed.
    void SetUp() override { platform::installBackend(&console); }
    void TearDown() override { platform::installBackend(nullptr); }
};

TEST_F(Installed, ScriptedKeyBecomesReadyAfterItsPolls) {
    // The 3 is the number of polls that still find nothing; the fourth sees the key.
    console.pushKey({'a', false}, 3);
    EXPECT_FALSE(platform::keyWaiting());
    EXPECT_FALSE(platform::keyWaiting());
    EXPECT_FALSE(platform::keyWaiting());
    EXPECT_TRUE(platform::keyWaiting());
    EXPECT_EQ(platform::readKeyPress(), (KeyPress{'a', false}));
}

TEST_F(Installed, PausesAdvanceOnlyTheVirtualClock) {
    console.pushKey({'b', false}, 0, 500);
    platform::pause(200);
    EXPECT_EQ(console.now(), 200u);
    EXPECT_FALSE(platform::keyWaiting());
    platform::waitForKey();  // waiting lets the clock reach the key's time
    EXPECT_EQ(console.now(), 500u);
    EXPECT_TRUE(platform::keyWaiting());
}

TEST_F(Installed, OneBellPerToneStartAfterSilence) {
    platform::toneOff();
    for (int hz = 100; hz < 110; ++hz) platform::toneOn(hz);
    platform::toneOff();
    platform::toneOn(50);
    // The ten rising tones follow one another without silence and ring once; the tone after
    // toneOff() rings again. All 10 + 1 starts are still recorded in `tones`.
    EXPECT_EQ(console.bells, 2);
    EXPECT_EQ(console.tones.size(), 11u);
}

TEST_F(Installed, ProgramHandsControlBackWhenScriptRunsOutAndUnwindsOnStop) {
    int keysRead = 0;
    console.pushKey({'x', false});
    console.startProgram([&] {
        for (;;) {
            platform::readKeyPress();
            ++keysRead;
        }
        return 0;
    });
    EXPECT_TRUE(console.programRunning());
    // The second read finds the script empty, so startProgram() returns with the program suspended
    // inside that read.
    EXPECT_EQ(keysRead, 1);
    console.pushKeys({{'y', false}, {'z', false}});
    console.resume();
    EXPECT_EQ(keysRead, 3);
    console.stopProgram();
    EXPECT_FALSE(console.programRunning());
    EXPECT_EQ(console.exitCode(), -1);
}

TEST_F(Installed, ProgramReportsExitCodeAndHangIsDetected) {
    console.startProgram([] { return 7; });
    EXPECT_TRUE(console.programEnded());
    EXPECT_EQ(console.exitCode(), 7);

    // No key is scripted, so without a poll limit this loop would spin forever.
    console.pollLimit = 1000;
    console.startProgram([] {
        while (!platform::keyWaiting()) {
        }
        return 0;
    });
    EXPECT_TRUE(console.programEnded());
    EXPECT_TRUE(console.hung());
}

}  // namespace
