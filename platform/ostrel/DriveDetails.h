#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace OstrelSim {

class FleetNode;

// The IDENTIFY PHYSICAL DRIVE fields a drive's description may set beyond its identity, as the
// controller reports them (raw codes and flag bytes). A drive is usable unless it says otherwise.
struct DriveIdentifyFields {
    uint32_t reservedBlocks = 0;
    uint8_t stamped = 0;
    uint8_t lastFailureReason = 0;
    uint8_t deviceFlags = 0x01;
    uint8_t moreDeviceFlags = 0;
    uint8_t yetMoreDeviceFlags = 0;
    uint8_t evenMoreDeviceFlags = 0;
    uint8_t qevSupport = 0;
    uint16_t extraDeviceFlags = 0;
    uint8_t currentTemperature = 0;
    uint8_t temperatureThreshold = 0;
    uint8_t maximumTemperature = 0;
    uint8_t logicalBlocksPerPhysicalBlock = 0;
    uint16_t powerOnHours = 0;
    uint16_t percentEnduranceUsed = 0;
    uint8_t driveAuthentication = 0;
    uint8_t carrierAuthentication = 0;
    uint8_t carrierApplicationVersion = 0;
    uint8_t carrierBootloaderVersion = 0;
    uint8_t scsiBus = 0;
    uint8_t scsiId = 0;
};

// One phy of a drive, SEP or expander: the kind of device attached (255 none), that device's
// controller index and the negotiated link-rate code.
struct PhyEntry {
    uint8_t attached = 255;
    uint16_t index = 0;
    uint8_t rate = 0;
};

// What a drive, SEP or expander reports beyond its identity: identify fields, phys, monitoring
// counters (by fleet key; a counter not given reads all ones, "not available") and the drive's
// erase word.
struct DriveDetails {
    DriveIdentifyFields identify;
    std::vector<PhyEntry> phys;
    std::map<std::string, uint64_t> mnp;
    uint16_t eraseWord = 0;
    uint8_t eraseEnd = 3;          // the state a running erase ends in: 3 completed, 4 failed, 5 aborted
    bool eraseWordChanged = false; // by an erase request since the load
};

namespace DriveRecords {

// The keys a description may carry for these details.
inline constexpr const char *kKeys[] = {"identify", "phys", "mnp", "eraseWord", "eraseEnds"};

DriveDetails details(const FleetNode &node);

} // namespace DriveRecords
} // namespace OstrelSim
