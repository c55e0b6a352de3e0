#pragma once

// An array whose logical drives can be carried over to other drives: ctl0 with array A holding
// logical drives 0 (offset 0) and 1 (offset 4,080) on physical drives 0-2, and the physical drives
// 0-11 in the tree as the discovery of drives leaves them: 0-2 data drives of A (associated with
// it), 3-11 unassigned (3-8 SAS, 9-11 SATA), all 1,000,000 blocks with 2,048 reserved. The
// controller transforms arrays and its cache is in order; the request log starts empty.

#include "core/Device.h"
#include "core/OperationReturn.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ArrayTransferScene {

// The logical drives reach 8,160 blocks into each drive; a drive reserves 2,048 blocks.
inline constexpr uint64_t kRequiredBlocks = 8160;
inline constexpr uint64_t kReservedBlocks = 2048;
inline constexpr uint64_t kSmallestDrive = kRequiredBlocks + kReservedBlocks;

// The scene with RAID 5 logical drives, each with the further fleet keys given (after a comma).
void transferScene(const std::string &drive0Keys = "", const std::string &drive1Keys = "");
Core::DevicePtr physicalDrive(unsigned short number);
std::string driveId(unsigned short number);
std::string idOf(const Core::DevicePtr &device);
// The array holding logical drive 0.
Core::DevicePtr sourceArray();
// The data drives of the array holding the logical drive, after a reenumeration.
std::vector<unsigned> dataDrivesOf(int logicalDrive);
// The drives as absolute ATTR_NAME_UNIQUE_ID arguments, by number.
std::vector<std::pair<const char *, std::string>> namedDrives(std::initializer_list<unsigned short> numbers);
// The failure reason of a failed result, else the argument it names.
std::string detailOf(const Core::OperationReturn &result);
// A planned array of the drives, without logical drives, added and discovered as create array
// leaves one.
Core::DevicePtr emptyArrayOf(const std::vector<unsigned short> &drives);

} // namespace ArrayTransferScene
