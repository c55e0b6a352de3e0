#pragma once

#include "commands/DriveMap.h"
#include "core/DevicePtr.h"
#include "core/OperationReturn.h"

#include <cstdint>

namespace Operations {

// Lays the array's logical drives out on the data and spare drives given (with the alignment and
// the blocks each drive offers) and commits that plan: healing, a failed logical drive is set
// anew, any other changed. The plan is discarded whatever the outcome, so the next request starts
// afresh.
Core::OperationReturn CommitDriveReplacement(const Core::DevicePtr &array, const DriveMap &dataDrives,
                                             const DriveMap &spares, uint32_t alignment, uint64_t blocksPerDrive,
                                             bool heal);

} // namespace Operations
