#include "foundation/Clock.h"

#include <atomic>
#include <thread>

namespace Common {
namespace {

class SystemClock final : public Clock {
public:
    WallTime now() const override { return std::chrono::system_clock::now(); }
    SteadyTime steadyNow() const override { return std::chrono::steady_clock::now(); }
    void sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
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
    return installed.exchange(clock ? clock : &systemClock);
}

void sleep(std::uint32_t milliseconds)
{
    Clock::current().sleep(std::chrono::milliseconds(milliseconds));
}

} // namespace Common
