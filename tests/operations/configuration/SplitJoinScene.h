#pragma once

// Mirrored arrays of ctl0 for the split and join tests: logical drives laid out in the fleet,
// discovered and read as the whole discovery reads them, with split mirrors supported online.

#include "commands/payloads/LogicalDriveConfig.h"
#include "core/Device.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace SplitJoinScene {

inline constexpr uint8_t kMirrorDrivePairInfo = 0x5D;
inline constexpr uint8_t kJoinSplit = 0x5E;
inline constexpr uint8_t kPause = 0x98;
inline constexpr uint8_t kResume = 0x99;

// A number the controller has free, which a split can give a new logical drive.
std::string freeNumber(int number);
// A logical drive of 8,160 blocks (4,080 on each data drive) with its volume signatures and BIOS
// flags; `extra` goes after the drives.
std::string mirrorDrive(int number, const char *drives, int faultTolerance, uint64_t offset, uint32_t signature = 0,
                        uint32_t otherSignature = 0, int biosFlags = 0, const std::string &extra = "");
// Discovers ctl0 with the logical drives on physical drives 0 to driveCount - 1; n-way mirroring
// reported or not. The request log starts empty afterwards.
void discover(const std::string &logicalDrives, int driveCount, bool nWay = false,
              const std::string &controllerKeys = "");
// Reenumerates ctl0 and reads every array and logical drive again.
void rediscover();

Core::DevicePtr arrayHolding(int logicalDrive);
std::string idOf(const Core::DevicePtr &device);
std::string physicalDriveId(unsigned short number);
std::string logicalDriveId(int number);

// "opcode:drive" of each BMIC request of those opcodes to ctl0, in order; pause and resume
// show their parameter in place of the drive.
std::vector<std::string> sent(std::initializer_list<uint8_t> opcodes);
std::string request(uint8_t opcode, int driveOrParameter);
// Makes ctl0 answer the next JoinSplitLogicalDrive for the logical drive with CHECK CONDITION,
// ILLEGAL REQUEST, INVALID FIELD IN PARAMETER LIST (additional sense code 0x26).
void refuseJoinSplit(int logicalDrive);
// The configuration record that the last request of the opcode carried to ctl0.
_LOGICAL_DRIVE_CONFIG lastRecord(uint8_t opcode);

} // namespace SplitJoinScene
