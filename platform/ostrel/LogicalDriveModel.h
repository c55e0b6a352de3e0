#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OstrelSim {

// A logical drive as its controller's logical-drive commands describe it.
struct LogicalDriveModel {
    uint16_t number = 0;
    std::string label;
    std::vector<uint8_t> identifier; // 16 bytes
    uint64_t blocks = 0;
    uint16_t blockSize = 512;
    uint16_t faultTolerance = 0;
    uint8_t status = 0; // bUnitStatus
    std::vector<uint16_t> drives;
    std::vector<uint16_t> spares;
    // The layout before a transformation: SENSE ORIGINAL LOGICAL DRIVE CONFIGURATION answers only
    // while there is one, and the configuration says so.
    std::vector<uint16_t> originalDrives;
    std::vector<uint16_t> activeSpares;
    std::vector<uint16_t> failedDrives;
};

} // namespace OstrelSim
