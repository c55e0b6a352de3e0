#pragma once

// Fleets of one controller, ctl0, with one array of logical drives laid out on its physical
// drives, discovered and read as the whole discovery reads them, and what the controller was sent.

#include "core/Device.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LogicalDriveFleet {

inline constexpr uint8_t kSenseConfiguration = 0x50;
inline constexpr uint8_t kSetConfiguration = 0x51;
inline constexpr uint8_t kSenseStatus = 0x12;
inline constexpr uint8_t kChangeConfiguration = 0x54;

// A logical drive of one cylinder (255 x 32 blocks) per `cylinders` on the given drives.
std::string logicalDrive(int number, const char *drives, int faultTolerance, uint64_t offset, int cylinders = 1,
                         const std::string &extra = "");
// Physical drives 0 to count - 1 of 1,000,000 blocks.
std::string physicalDrives(int count);
// RAID 5 drives on drives 0-2, 4,080 blocks on each drive, one after the other.
std::string raid5Drives(int count);
std::string fleetOf(const std::string &logicalDrives, int driveCount = 3, const std::string &controllerKeys = "");

// Every array and logical drive read as discovery reads them.
void readEverything();
// The array of the fleet, discovered and read; null when there is none.
Core::DevicePtr discoveredArray(const std::string &fleet);
// The same with the discovery operations attached already.
Core::DevicePtr loadedArray(const std::string &fleet);
Core::DevicePtr logicalDriveDevice(int number);
// The attribute of logical drive `number`, or "(no drive)".
std::string logicalDriveAttribute(int number, const char *name);

// "opcode:drive" of each logical-drive configuration command that reached the controller.
std::vector<std::string> logicalDriveCommands(const std::string &controller = "ctl0");
std::string command(uint8_t opcode, int drive);

} // namespace LogicalDriveFleet
