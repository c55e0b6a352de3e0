/*
 * Supplies the waiting step of a polling watch thread, which ends early once the thread is told to
 * stop.
 */
#include "module/EventPollerThread.h"

#include "foundation/Clock.h"

#include <chrono>

namespace {

std::int64_t wallSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(Common::Clock::current().now().time_since_epoch()).count();
}

} // namespace

void EventPollerThread::Wait()
{
    const std::uint32_t interval = *interval_;
    const std::int64_t start = wallSeconds();
    // Whole seconds are compared with milliseconds: for 1500, one second counts as 1000 and waits
    // on, two count as 2000 and end it. The flag is looked at before each sleep.
    while (Running() && (wallSeconds() - start) * 1000 < static_cast<std::int64_t>(interval))
        Common::sleep(100);
}
