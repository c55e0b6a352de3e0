#pragma once

#include "foundation/String.h"

#include <cstdint>

namespace Operations {

// How a RAID level is written into a new logical drive's configuration: its fault-tolerance mode,
// and for the levels of grouped or triple-mirrored drives the distribution mode, whether the
// parity-group count is written and whether the drives consumed for fault tolerance are.
struct FaultToleranceRow {
    const char *level;
    uint16_t mode;
    uint8_t distribution; // 0: not written
    bool writesGroups;
    bool writesConsumed;    // as the drives less the data drives
    uint16_t fixedConsumed; // written when not 0 and writesConsumed is false
};

// The row of the level text, or null for a text outside the table.
const FaultToleranceRow *faultToleranceRow(const Common::string &level);

} // namespace Operations
