#pragma once

#include "foundation/Clock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace Bench {

// Installed for its lifetime: sleeps a scaled-down share of every named wait (135,000 ms after a
// reset becomes 13.5 ms at the default scale) and sums what it slept, so that a benchmark can add
// the waits to the devices' own time. Bounded waits for threads block for their whole time.
class ScaledClock final : public Common::Clock {
public:
    explicit ScaledClock(int scale = 10000) : scale_(scale), previous_(Common::Clock::install(this)) {}
    ~ScaledClock() override { Common::Clock::install(previous_); }
    ScaledClock(const ScaledClock &) = delete;
    ScaledClock &operator=(const ScaledClock &) = delete;

    WallTime now() const override { return std::chrono::system_clock::now(); }
    SteadyTime steadyNow() const override { return std::chrono::steady_clock::now(); }
    void sleep(std::chrono::milliseconds duration) override
    {
        const auto scaled = std::chrono::duration_cast<std::chrono::microseconds>(duration) / scale_;
        {
            std::lock_guard lock(guard_);
            slept_ += scaled;
        }
        std::this_thread::sleep_for(scaled);
    }
    std::chrono::milliseconds blockingTime(std::chrono::milliseconds wait) override { return wait; }
    std::chrono::microseconds slept() const
    {
        std::lock_guard lock(guard_);
        return slept_;
    }

private:
    int scale_;
    Clock *previous_;
    mutable std::mutex guard_;
    std::chrono::microseconds slept_{0};
};

} // namespace Bench
