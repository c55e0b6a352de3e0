#pragma once

#include "commands/payloads/PhysicalDriveStatus.h"
#include "core/Device.h"
#include "transport/BMICDevice.h"

#include <cstdint>

namespace Operations {

// The status of a drive whose identify failed: failed by predictive spare activation when its
// last failure was a SMART error, else failed.
void PublishFailedIdentifyStatus(Core::Device &drive, const _PHYSICAL_DRIVE_STATUS &reply);

// The status of an identified drive; the first case that applies decides: unusable, worn-out
// SSD, unsupported by the modular storage, transient data drive, being erased (asks the
// controller through the facet for the drive's erase word), predictive failure, no size, OK.
void PublishIdentifiedStatus(Core::Device &drive, BMICDevice &facet, uint16_t deviceNumber,
                             const _PHYSICAL_DRIVE_STATUS &reply, uint64_t blocks);

} // namespace Operations
