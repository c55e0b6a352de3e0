#pragma once

#include <cstdint>

namespace OstrelSim {

// What a solid-state drive logs about its wear, in SCSI log pages 0x36 and 0x2F and in ATA log
// 0xB6: hours powered on, endurance used in hundredths of a percent, whether the log is full,
// whether the wear-out prediction has tripped, and power cycles.
struct WearLog {
    uint16_t powerOnHours = 0;
    uint16_t enduranceUsed = 0;
    bool logFull = false;
    bool wearoutTrip = false;
    uint32_t powerCycles = 0;
};

} // namespace OstrelSim
