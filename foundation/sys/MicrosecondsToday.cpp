#include "foundation/sys/MicrosecondsToday.h"
#include "foundation/sys/MicrosecondsTodayReset.h"

#include "foundation/Clock.h"
#include "foundation/sys/Mutex.h"
#include "foundation/sys/MutexLock.h"

#include <numeric>
#include <optional>

namespace sys {
namespace {

using Ticks = std::chrono::steady_clock::duration;

constexpr std::int64_t secondsPerDay = 86400;
constexpr std::int64_t microsecondsPerSecond = 1000000;

std::int64_t counter()
{
    return Common::Clock::current().steadyNow().time_since_epoch().count();
}

// The steady clock as a performance counter: its frequency, the ratio that turns its ticks into
// microseconds, and the tick at which the current day began, found at the first reading. That tick
// lies before the counter's own start when the counter has run for less than the time since
// midnight, so it is signed: pushing the reading on by whole days instead would leave later readings
// below the day start.
struct DayCounter {
    Mutex mutex;
    std::int64_t frequency = Ticks::period::den / Ticks::period::num;
    std::int64_t numerator = microsecondsPerSecond / std::gcd(frequency, microsecondsPerSecond);
    std::int64_t denominator = frequency / std::gcd(frequency, microsecondsPerSecond);
    std::int64_t ticksPerDay = frequency * secondsPerDay;
    std::optional<std::int64_t> dayStart;

    // The seconds since midnight count up from the day's start, also before 1970, where the seconds
    // since 1970 are negative.
    std::int64_t lineUp() const
    {
        const auto now = static_cast<std::int64_t>(Common::wallSeconds(Common::Clock::current().now()));
        return counter() - ((now % secondsPerDay + secondsPerDay) % secondsPerDay) * frequency;
    }
};

DayCounter &day()
{
    static DayCounter instance;
    return instance;
}

} // namespace

std::uint64_t microsecondsToday()
{
    DayCounter &today = day();
    MutexLock lock(today.mutex);
    if (!today.dayStart)
        today.dayStart = today.lineUp();
    const std::int64_t ticks = counter();
    while (ticks - *today.dayStart > today.ticksPerDay)
        *today.dayStart += today.ticksPerDay;
    return static_cast<std::uint64_t>((ticks - *today.dayStart) * today.numerator / today.denominator);
}

void ForgetDayStartForTests()
{
    DayCounter &today = day();
    MutexLock lock(today.mutex);
    today.dayStart.reset();
}

} // namespace sys
