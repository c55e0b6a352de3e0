#pragma once

#include "foundation/Clock.h"

#include <mutex>
#include <vector>

namespace Common {

// A clock for tests: installs itself for its lifetime (restoring the previous clock after), shows
// a time that moves only when told to, and records every pause and bounded wait, which move its
// time on by their length and return at once. Safe to use from several threads.
class RecordingClock final : public Clock {
public:
    explicit RecordingClock(WallTime start = WallTime{});
    ~RecordingClock() override;
    RecordingClock(const RecordingClock &) = delete;
    RecordingClock &operator=(const RecordingClock &) = delete;

    WallTime now() const override;
    SteadyTime steadyNow() const override;
    void sleep(std::chrono::milliseconds duration) override;
    std::chrono::milliseconds blockingTime(std::chrono::milliseconds wait) override;

    // Moves both times on.
    void advance(std::chrono::nanoseconds duration);
    // The requested pauses and bounded waits, in the order they came.
    std::vector<std::chrono::milliseconds> sleeps() const;
    std::vector<std::chrono::milliseconds> waits() const;

private:
    mutable std::mutex m_guard;
    WallTime m_start;
    std::chrono::nanoseconds m_elapsed{0};
    std::vector<std::chrono::milliseconds> m_sleeps;
    std::vector<std::chrono::milliseconds> m_waits;
    Clock *m_previous;
};

} // namespace Common
