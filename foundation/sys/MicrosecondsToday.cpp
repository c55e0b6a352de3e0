#include "foundation/sys/MicrosecondsToday.h"

#include "foundation/Clock.h"
#include "foundation/sys/Mutex.h"
#include "foundation/sys/MutexLock.h"

#include <numeric>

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
// microseconds, and the tick at which the current day began. That tick lies before the counter's
// own start when the counter has run for less than the time since midnight, so it is signed:
// pushing the reading on by whole days instead would leave later readings below the day start.
struct DayCounter {
    Mutex mutex;
    std::int64_t frequency = Ticks::period::den / Ticks::period::num;
    std::int64_t numerator = microsecondsPerSecond / std::gcd(frequency, microsecondsPerSecond);
    std::int64_t denominator = frequency / std::gcd(frequency, microsecondsPerSecond);
    std::int64_t ticksPerDay = frequency * secondsPerDay;
    std::int64_t dayStart;

    DayCounter()
    {
        const auto now = std::chrono::system_clock::to_time_t(Common::Clock::current().now());
        dayStart = counter() - static_cast<std::int64_t>(now) % secondsPerDay * frequency;
    }
};

} // namespace

std::uint64_t microsecondsToday()
{
    static DayCounter day;
    MutexLock lock(day.mutex);
    const std::int64_t ticks = counter();
    while (ticks - day.dayStart > day.ticksPerDay)
        day.dayStart += day.ticksPerDay;
    return static_cast<std::uint64_t>((ticks - day.dayStart) * day.numerator / day.denominator);
}

} // namespace sys
