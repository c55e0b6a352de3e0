/*
 * Checks local time texts, the stop watch and the microseconds since midnight. A RecordingClock
 * stands in for real time, so the tests move time by exact steps and compare exact results. It has
 * to exist before anything that reads the time, such as a StopWatch.
 */
#include "foundation/RecordingClock.h"
#include "foundation/StopWatch.h"
#include "foundation/Time.h"
#include "foundation/sys/MicrosecondsToday.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace std::chrono;

// Sets the zone before each test, so a zone changed by one test does not reach the next. tzset
// makes the C library take up the new value.
class Time : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

TEST_F(Time, ShowsItselfAsLocalTimeFields)
{
    struct Case {
        std::int64_t seconds;
        const char *text;
    };
    // The last value is beyond the signed 32-bit range, which ends at 2147483647.
    const Case cases[] = {
        {0, "1970:01:01:00:00:00"},
        {1709283907, "2024:03:01:09:05:07"},
        {4102444799, "2099:12:31:23:59:59"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Common::time value(c.seconds);
        EXPECT_STREQ(value.toString().c_str(), c.text);
        EXPECT_STREQ(Common::toString(value).c_str(), c.text);
    }
    // In a POSIX zone the sign counts westwards, so "CET-1" is one hour ahead of UTC and second 0
    // shows as 01:00:00.
    setenv("TZ", "CET-1", 1);
    tzset();
    EXPECT_STREQ(Common::time(0).toString().c_str(), "1970:01:01:01:00:00");
    EXPECT_EQ(Common::time::toLocalTime(0).tm_hour, 1);
}

TEST_F(Time, AStopWatchCountsSecondsOnTheClock)
{
    Common::RecordingClock clock;
    const Common::StopWatch watch;
    EXPECT_EQ(watch.elapsedSeconds(), 0.0f);
    clock.advance(1500ms);
    // 1.5 and 1.75 are exact in binary, so comparing floats for equality works here.
    EXPECT_EQ(watch.elapsedSeconds(), 1.5f);
    Common::sleep(250);
    EXPECT_EQ(watch.elapsedSeconds(), 1.75f);
}

TEST_F(Time, MicrosecondsTodayRiseAndStartAgainAtMidnight)
{
    Common::RecordingClock clock(sys_days{year{2024} / 3 / 1} + 23h + 59min + 59s);
    EXPECT_EQ(sys::microsecondsToday(), 86399000000u);
    clock.advance(400ms + 7us);
    EXPECT_EQ(sys::microsecondsToday(), 86399400007u);
    clock.advance(600ms);
    // 86399400007 + 600000 = 86400000007, and a day has 86400000000 microseconds, so 7 remain.
    EXPECT_EQ(sys::microsecondsToday(), 7u); // the next day
    clock.advance(2h);
    EXPECT_EQ(sys::microsecondsToday(), 7200000007u);
}

// Before 1970 the seconds since 1970 are negative; the day still starts at its midnight.
TEST_F(Time, MicrosecondsTodayCountFromMidnightBefore1970)
{
    Common::RecordingClock clock(sys_days{year{1969} / 12 / 31} + 23h + 59min + 59s);
    // This moment is second -1. A plain C++ remainder would give -1, while the time of day is
    // 86399 s.
    EXPECT_EQ(sys::microsecondsToday(), 86399000000u);
    clock.advance(1s + 5us);
    EXPECT_EQ(sys::microsecondsToday(), 5u); // the first day of 1970
}

TEST_F(Time, MicrosecondsTodayCountFromTheDayStartWhenTheCounterIsYounger)
{
    // The steady clock of the test starts at 0, half a day after midnight.
    Common::RecordingClock clock(sys_days{year{2024} / 3 / 1} + 12h);
    EXPECT_EQ(sys::microsecondsToday(), 43200000000u);
    clock.advance(1s);
    EXPECT_EQ(sys::microsecondsToday(), 43201000000u);
}

} // namespace
