#pragma once

#include <cstdint>
#include <vector>

namespace OstrelSim {

class FleetNode;

// The information records (OstrelGetObjectInfo) of a device, built from its description. Text
// fields are zero-padded, product ids blank-padded as INQUIRY data is.
namespace InfoRecords {

uint32_t boardId(const FleetNode &device); // "board" (a code name) or "boardId"
std::vector<uint8_t> hostDevice(const FleetNode &device);
std::vector<uint8_t> fibreDevice(const FleetNode &adapter);
std::vector<uint8_t> controllerFeatures(const FleetNode &controller);
std::vector<uint8_t> logicalDriveNumber(const FleetNode &logicalDrive);
std::vector<uint8_t> logicalDrive(const FleetNode &logicalDrive);
std::vector<uint8_t> diskExtent(const FleetNode &extent);
// Type 11 of a physical or tape drive: its number + base (128 on controllers without SAS features).
std::vector<uint8_t> driveNumber(const FleetNode &drive, uint32_t base);
std::vector<uint8_t> remoteDevice(const FleetNode &remote);
std::vector<uint8_t> controller(const FleetNode &otherController);
std::vector<uint8_t> attachedDrive(const FleetNode &drive);

} // namespace InfoRecords
} // namespace OstrelSim
