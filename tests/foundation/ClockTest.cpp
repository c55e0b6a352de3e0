/*
 * Checks that sleeps and waits go through the current clock, which a recording clock replaces for
 * as long as it lives, and that wall times round down to whole seconds.
 */
#include "foundation/RecordingClock.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(Clock, SleepGoesThroughTheInstalledClock)
{
    // Remembered so that the last line can show the same clock is back once the recording one is
    // gone.
    Common::Clock &system = Common::Clock::current();
    {
        Common::RecordingClock clock(Common::Clock::WallTime{} + 1000s);
        EXPECT_EQ(&Common::Clock::current(), &clock);
        const auto steadyStart = clock.steadyNow();
        Common::sleep(2000);
        Common::sleep(50);
        // The recording clock answers 0 so that the caller does not block, notes the 250 ms and
        // moves its time on by them.
        EXPECT_EQ(clock.blockingTime(250ms), 0ms);
        clock.advance(5ms);
        EXPECT_EQ(clock.sleeps(), (std::vector<std::chrono::milliseconds>{2000ms, 50ms}));
        EXPECT_EQ(clock.waits(), (std::vector<std::chrono::milliseconds>{250ms}));
        // 2000 + 50 slept, 250 waited and 5 advanced make 2305 ms, on the wall and steady clocks
        // alike.
        EXPECT_EQ(clock.now(), Common::Clock::WallTime{} + 1000s + 2305ms);
        EXPECT_EQ(clock.steadyNow() - steadyStart, 2305ms);
    }
    EXPECT_EQ(&Common::Clock::current(), &system);
}

TEST(Clock, TheSystemClockWaitsForReal)
{
    Common::Clock &clock = Common::Clock::current();
    EXPECT_EQ(clock.blockingTime(250ms), 250ms);
    const auto before = clock.steadyNow();
    Common::sleep(5);
    EXPECT_GE(clock.steadyNow() - before, 5ms);
    EXPECT_LT(clock.now() - std::chrono::system_clock::now(), 1s);
}

// The second that an instant falls in, whichever side of 1970 it lies: a stamp of a time before
// 1970 names the second that a clock shows then, not the one after.
TEST(Clock, AnInstantFallsInTheSecondThatBeginsBeforeIt)
{
    struct Case {
        const char *name;
        Common::Clock::WallTime time;
        std::time_t seconds;
    };
    const Common::Clock::WallTime epoch{};
    // 98.843 s before the epoch lies in second -99; cutting towards zero would give -98.
    const Case cases[] = {
        {"the epoch", epoch, 0},
        {"within the first second", epoch + 999ms, 0},
        {"just before the epoch", epoch - 1ns, -1},
        {"a whole second before", epoch - 1s, -1},
        {"a minute and a fraction before", epoch - 98s - 843ms, -99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Common::wallSeconds(c.time), c.seconds);
    }
}

} // namespace
