/*
 * Derives wall and steady time from one elapsed counter, so sleeps, waits and `advance` move both
 * together. One mutex guards that counter and the two records. Nested instances must be destroyed
 * in reverse order, since each puts back the clock it found.
 */
#include "foundation/RecordingClock.h"

namespace Common {

// m_previous is the last member, so the clock is installed only once the times and lists are ready
// for use.
RecordingClock::RecordingClock(WallTime start) : m_start(start), m_previous(Clock::install(this))
{
}

RecordingClock::~RecordingClock()
{
    Clock::install(m_previous);
}

Clock::WallTime RecordingClock::now() const
{
    std::lock_guard lock(m_guard);
    return m_start + std::chrono::duration_cast<WallTime::duration>(m_elapsed);
}

Clock::SteadyTime RecordingClock::steadyNow() const
{
    std::lock_guard lock(m_guard);
    return SteadyTime{} + std::chrono::duration_cast<SteadyTime::duration>(m_elapsed);
}

void RecordingClock::sleep(std::chrono::milliseconds duration)
{
    std::lock_guard lock(m_guard);
    m_sleeps.push_back(duration);
    m_elapsed += duration;
}

std::chrono::milliseconds RecordingClock::blockingTime(std::chrono::milliseconds wait)
{
    std::lock_guard lock(m_guard);
    m_waits.push_back(wait);
    m_elapsed += wait;
    // The wait has already been added to the elapsed time, so no real time is left to block.
    return std::chrono::milliseconds{0};
}

void RecordingClock::advance(std::chrono::nanoseconds duration)
{
    std::lock_guard lock(m_guard);
    m_elapsed += duration;
}

std::vector<std::chrono::milliseconds> RecordingClock::sleeps() const
{
    std::lock_guard lock(m_guard);
    return m_sleeps;
}

std::vector<std::chrono::milliseconds> RecordingClock::waits() const
{
    std::lock_guard lock(m_guard);
    return m_waits;
}

} // namespace Common
