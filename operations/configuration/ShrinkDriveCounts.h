#pragma once

#include "core/DevicePtr.h"

#include <cstdint>

namespace Operations {

// The RAID rules of taking drives out of an array, per logical drive of it, for an array of
// `dataDriveCount` data drives; `removeParityGroups` takes whole parity groups of RAID 50 and 60
// out instead of one drive of each group. A level the rules do not know keeps every drive.

// The fewest data drives the array may keep for the logical drive.
uint16_t ShrinkMinimumDriveCount(const Core::DevicePtr &logicalDrive, const uint16_t &dataDriveCount,
                                 const bool &removeParityGroups);
// The step in which drives may be taken out for the logical drive.
uint16_t ShrinkDriveIncrement(const Core::DevicePtr &logicalDrive, const uint16_t &dataDriveCount,
                              const bool &removeParityGroups);

} // namespace Operations
