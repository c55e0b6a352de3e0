/*
 * Checks the simulated per-device schedule that turns a request's arrival into its completion
 * time. One object takes a table of bookings in order, so a row depends on how long earlier rows
 * left its device busy, while other devices keep their own schedule. A final booking after clear()
 * shows that busy time is forgotten.
 */
#include "platform/ostrel/DeviceDeadlines.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::microseconds;
using Clock = OstrelSim::DeviceDeadlines::Clock;

TEST(DeviceDeadlines, ADeviceTakesOneRequestAfterAnotherAndALateWakeUpIsNotItsTime)
{
    // Times in microseconds from a start; the steps run in order on one set of devices.
    struct Step {
        const char *name;
        const char *device;
        long arrival;
        long late;
        long latency;
        // Measured from start, like arrival. In the fourth row arrival 2400 less late 300 gives
        // 2100, when sep1 falls free, and latency 2000 makes 4100.
        long done;
    };
    const Step steps[] = {
        {"a free device starts at once", "ctl0", 0, 0, 500, 500},
        {"a busy device takes the next request when done", "ctl0", 100, 0, 500, 1000},
        {"another device is free", "sep1", 100, 0, 2000, 2100},
        {"the caller's late wake-up is not the device's time", "sep1", 2400, 300, 2000, 4100},
        {"the caller's own work is", "sep1", 4400, 100, 2000, 6300},
        {"a late wake-up never starts a request before its device is free", "ctl0", 1100, 500, 500, 1500},
        {"lateness past the latency carries the device no further back", "sep2", 9000, 5000, 1000, 5000},
    };
    OstrelSim::DeviceDeadlines deadlines;
    const Clock::time_point start = Clock::now();
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const Clock::time_point done = deadlines.book(step.device, start + microseconds(step.arrival),
                                                      microseconds(step.late), microseconds(step.latency));
        EXPECT_EQ(done - start, microseconds(step.done));
    }
    deadlines.clear();
    EXPECT_EQ(deadlines.book("ctl0", start, microseconds(0), microseconds(500)) - start, microseconds(500))
        << "cleared, every device is free";
}

} // namespace
