#pragma once

#include <ctime>

namespace testsupport {

// A time the given number of seconds before the machine last started, as the clock now tells it:
// what a file left from before a restart carries.
inline timespec beforeTheMachineStarted(time_t seconds)
{
    timespec now{};
    timespec up{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    ::clock_gettime(CLOCK_BOOTTIME, &up);
    return {now.tv_sec - up.tv_sec - seconds, 0};
}

} // namespace testsupport
