#pragma once

#include "commands/payloads/PhysicalDriveStatus.h"
#include "core/Device.h"

namespace Operations {

// The authentication step of the physical-drive read, for a controller that authenticates drives
// and carriers: without an authenticating carrier both statuses are "not applicable"; otherwise
// the drive's and the carrier's codes, then the carrier's application and boot-loader versions.
void PublishDriveAuthentication(Core::Device &drive, const _PHYSICAL_DRIVE_STATUS &reply);

} // namespace Operations
