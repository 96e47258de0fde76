/*
 * Checks the two brakes on sign-in attempts without any sleeping: each call is handed its time, so
 * hours pass by adding to a time point. Both answer with the seconds still to wait, 0 meaning go
 * ahead, and keep a separate count for each key.
 */
#include "server/sign_in_limits.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using server::Clock;

TEST(GrowingDelays, EachFailurePastTheFreeOnesDoublesTheWaitUpToTheLongest) {
    server::GrowingDelays delays(3, 60s);
    const Clock::time_point t0{};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(delays.waitFor("a", t0), 0);
        delays.failed("a", t0);
    }
    EXPECT_EQ(delays.waitFor("a", t0), 0);  // three failures are free
    // The fourth failure costs 1 s and each later one doubles it, until 64 is cut to 60. Time
    // moves on by exactly the wait, which must then be over.
    const std::int64_t expected[] = {1, 2, 4, 8, 16, 32, 60, 60};
    Clock::time_point now = t0;
    for (std::int64_t wait : expected) {
        delays.failed("a", now);
        EXPECT_EQ(delays.waitFor("a", now), wait);
        EXPECT_EQ(delays.waitFor("b", now), 0);  // another account is not held up
        now += std::chrono::seconds(wait);
        EXPECT_EQ(delays.waitFor("a", now), 0);
    }
    delays.succeeded("a");
    delays.failed("a", now);
    EXPECT_EQ(delays.waitFor("a", now), 0);
    // An hour's quiet forgets the failures.
    server::GrowingDelays quiet(0, 60s);
    quiet.failed("c", t0);
    quiet.failed("c", t0);
    EXPECT_EQ(quiet.waitFor("c", t0), 2);
    EXPECT_EQ(quiet.waitFor("c", t0 + 2h), 0);
    quiet.failed("c", t0 + 2h);
    EXPECT_EQ(quiet.waitFor("c", t0 + 2h), 1);
}

TEST(RateLimit, LetsTheCountThroughPerPeriodAndRefillsEvenly) {
    server::RateLimit limit(4, 60s);
    const Clock::time_point t0{};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(limit.take("a", t0), 0);
    // Four per 60 s means one more every 15 s.
    EXPECT_EQ(limit.take("a", t0), 15);
    EXPECT_EQ(limit.take("b", t0), 0);
    EXPECT_EQ(limit.take("a", t0 + 15s), 0);
    // The single attempt regained after 15 s was used up by the line before.
    EXPECT_GT(limit.take("a", t0 + 15s), 0);
    EXPECT_EQ(limit.take("a", t0 + 1h), 0);
}

}  // namespace
