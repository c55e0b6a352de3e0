#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace OstrelSim {

class FleetNode;

// What a logical drive's configuration says beyond its drives and level: identity, geometry and
// placement. Block counts are 64-bit; one that does not fit its 32-bit field is reported as
// 0xFFFFFFFF there and in full in the extended field.
struct LogicalDriveLayout {
    uint32_t signature = 0;
    uint32_t otherSignature = 0;
    uint16_t stripeSize = 0;
    uint64_t dataOffset = 0;
    uint64_t blocksPerDrive = 0; // 0: whole stripes for the drive's blocks on its data drives
    uint8_t heads = 0;
    uint8_t sectors = 0;
    uint16_t cylinders = 0;
    uint8_t parityDistribution = 0;
    uint8_t parityShift = 0;
    uint8_t biosFlags = 0; // bit 0 boot support disabled, bit 1 volume hidden
    bool bigDrive = false;
    bool stripeLockUp = false;
    uint8_t alignment = 0;
};

// Per-drive surface-analysis figures of the controller's 0x70 reply.
struct SurfaceFigures {
    uint8_t status = 0;
    uint32_t passTime = 0;
    uint32_t passCount = 0;
    uint32_t blocksReassigned = 0;
};

// What a logical drive's status and the controller's per-drive replies say about its progress.
// Drive fields and spare-to-replace elements are the reply's own indexes (the device number, plus
// 128 on a controller without the SAS features).
struct LogicalDriveState {
    uint8_t unitFlags = 0;
    uint64_t blocksLeft = 0;
    uint8_t spareStatus = 0;
    std::vector<std::pair<uint16_t, uint16_t>> spareToReplace; // spare device number, element
    uint8_t rebuildingDrive = 0xFF;
    uint16_t extendedRebuildingDrive = 0xFFFF;
    std::vector<std::pair<uint16_t, uint8_t>> rebuildPercent; // device number, percent
    uint8_t mediaExchanged = 0;
    uint8_t expandFailure = 0;
    uint8_t cablingFlags = 0;
    bool cacheDisabled = false;
    uint16_t eraseWord = 0; // its entry of 0xE5's logical-drive area
    SurfaceFigures surface;
};

// The "layout" and "state" objects of a logical drive's fleet description; defaults when absent.
LogicalDriveLayout readLayout(const FleetNode &drive);
LogicalDriveState readState(const FleetNode &drive);

} // namespace OstrelSim
