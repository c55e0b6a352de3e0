/*
 * Keeps one running deadline per device, so requests to the same device queue while others proceed
 * independently.
 */
#include "platform/ostrel/DeviceDeadlines.h"

#include <algorithm>

namespace OstrelSim {

DeviceDeadlines::Clock::time_point DeviceDeadlines::book(const std::string &device, Clock::time_point now,
                                                         Clock::duration late, std::chrono::microseconds latency)
{
    Clock::time_point &busyUntil = busyUntil_[device];
    // Busy until 100, arrival at 90, latency 5 gives 105; with arrival at 120 and lateness 8 it
    // gives 117.
    busyUntil = std::max(busyUntil, now - late) + latency;
    return busyUntil;
}

} // namespace OstrelSim
