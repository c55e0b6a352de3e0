/*
 * Measures elapsed time as the difference of two millisecond readings.
 */
#include "foundation/StopWatch.h"

#include "foundation/Clock.h"

namespace Common {
namespace {

std::int64_t ticks()
{
    const auto sinceStart = Clock::current().steadyNow().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
}

} // namespace

StopWatch::StopWatch() : m_start(ticks())
{
}

float StopWatch::elapsedSeconds() const
{
    // The 32-bit difference covers about 24.8 days; 1500 ticks give 1.5 seconds.
    return static_cast<float>(static_cast<std::int32_t>(ticks() - m_start)) / 1000.0f;
}

} // namespace Common
