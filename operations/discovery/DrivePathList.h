#pragma once

#include "commands/payloads/PhysicalDriveStatus.h"
#include "core/AttributeValue.h"
#include "core/DevicePtr.h"
#include "foundation/List.h"

namespace Operations {

// The paths of a multi-path drive or tape from its identify reply: one record per path whose bit
// is set in the present or the failure map, with its port and box, the drive's own bay, whether it
// failed and whether it is the active one.
Common::list<Core::AttributeValue> DrivePathList(const _PHYSICAL_DRIVE_STATUS &reply);

// Whether the first array controller at or below the device reports multi-path support.
bool SupportsMultiPath(const Core::DevicePtr &device);

} // namespace Operations
