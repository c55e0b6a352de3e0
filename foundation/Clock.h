#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

namespace Common {

// The process-wide source of time and of waits. Every pause of the library (retry back-offs,
// settling loops, reset waits) and every bounded wait for a thread goes through the installed
// clock, so a test installs one that records the waits and returns at once. The system clock is
// installed from the start.
class Clock {
public:
    using WallTime = std::chrono::system_clock::time_point;
    using SteadyTime = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;

    virtual WallTime now() const = 0;
    virtual SteadyTime steadyNow() const = 0;
    virtual void sleep(std::chrono::milliseconds duration) = 0;
    // How long a bounded wait for a thread or another kernel object really blocks: the system clock
    // blocks for the whole wait; a test clock counts the wait as passed and blocks not at all.
    virtual std::chrono::milliseconds blockingTime(std::chrono::milliseconds wait) = 0;

    static Clock &current();
    // Installs a clock for the whole process and gives the one it replaces; null reinstalls the
    // system clock. The caller keeps the clock alive while it is installed.
    static Clock *install(Clock *clock);
};

// Pauses the calling thread through the installed clock.
void sleep(std::uint32_t milliseconds);

// The second of the wall time that the instant falls in, as the system counts seconds: also before
// 1970, where the standard conversion rounds towards 1970 and names the second after.
std::time_t wallSeconds(Clock::WallTime time);

} // namespace Common
