#pragma once

#include <chrono>
#include <map>
#include <string>

namespace OstrelSim {

// Each device's simulated time as the moment it is busy until. A request starts when its device
// is free, and no earlier than it arrived; the lateness of the calling thread's last wake-up is
// taken off its arrival, as the device did not spend it: a thread woken late does not make the
// devices it asks next any later, so late wake-ups do not add up over a run of requests. The
// caller's own work between two requests still counts. Not locked: the simulator holds its lock.
class DeviceDeadlines {
public:
    using Clock = std::chrono::steady_clock;

    // The moment the device is done with a request of the given latency that arrived now from a
    // thread whose last wake-up came `late` after its deadline.
    Clock::time_point book(const std::string &device, Clock::time_point now, Clock::duration late,
                           std::chrono::microseconds latency);
    void clear() { busyUntil_.clear(); }

private:
    std::map<std::string, Clock::time_point> busyUntil_;
};

} // namespace OstrelSim
