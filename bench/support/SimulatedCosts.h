#pragma once

#include "platform/ostrel/include/ostrel_sim.h"

#include <chrono>

namespace Bench {

// What a processor flash costs the simulated devices: every WRITE BUFFER to a processor the
// transfer latency, the controller's REPORT PHYSICAL LUNS and identify (the look-ups of discovery
// and of the search after a reset) the smaller look-up latency.
inline constexpr std::chrono::microseconds kTransferLatency{2000};
inline constexpr std::chrono::microseconds kLookupLatency{500};

inline void setFlashLatencies()
{
    OstrelSim::Match writeBuffer;
    writeBuffer.code = 0x3B;
    OstrelSim::setLatency(kTransferLatency, writeBuffer);
    OstrelSim::Match reportLuns;
    reportLuns.controlCode = OSTREL_CONTROL_SCSI;
    reportLuns.code = 0xC3;
    OstrelSim::addLatency(kLookupLatency, reportLuns);
    OstrelSim::Match identify;
    identify.controlCode = OSTREL_CONTROL_BMIC;
    identify.code = 0x15;
    OstrelSim::addLatency(kLookupLatency, identify);
}

} // namespace Bench
