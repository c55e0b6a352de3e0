#pragma once

#include "core/Device.h"

namespace Operations {

// The first array at or above the device; null when there is none.
Core::DevicePtr arrayAbove(const Core::DevicePtr &device);
// The logical drives below the device, depth first; none below a null device.
Core::DeviceList logicalDrivesBelow(const Core::DevicePtr &device);
// Whether a logical drive below the device has the status.
bool hasLogicalDriveWithStatus(const Core::DevicePtr &device, const char *status);

} // namespace Operations
