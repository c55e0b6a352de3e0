/*
 * Keeps the installed clock in one atomic pointer that current reads afresh on each call, so a
 * replacement takes effect from the next call.
 */
#include "foundation/Clock.h"

#include "platform/process/ProcessSleep.h"

#include <atomic>

namespace Common {
namespace {

class SystemClock final : public Clock {
public:
    WallTime now() const override { return std::chrono::system_clock::now(); }
    SteadyTime steadyNow() const override { return std::chrono::steady_clock::now(); }
    // The system's sleep, which a host may take over for every module of its process.
    void sleep(std::chrono::milliseconds duration) override { kernel::sleepFor(duration); }
    std::chrono::milliseconds blockingTime(std::chrono::milliseconds wait) override { return wait; }
};

SystemClock systemClock;
std::atomic<Clock *> installed = &systemClock;

} // namespace

Clock &Clock::current()
{
    return *installed.load();
}

Clock *Clock::install(Clock *clock)
{
    // The exchange stores the new clock and returns the old one in one step, so an install on
    // another thread cannot slip in between.
    return installed.exchange(clock ? clock : &systemClock);
}

void sleep(std::uint32_t milliseconds)
{
    Clock::current().sleep(std::chrono::milliseconds(milliseconds));
}

std::time_t wallSeconds(Clock::WallTime time)
{
    // Half a second before 1970 is -500 ms: floor gives -1, where truncation would give 0.
    return static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count());
}

} // namespace Common
