#pragma once

#include "commands/payloads/PhysicalDriveStatus.h"
#include "core/Device.h"
#include "foundation/CopyPtr.h"
#include "transport/BMICDevice.h"

namespace Schema {

// Sends IDENTIFY PHYSICAL DRIVE for a physical drive, tape drive, enclosure processor, expander or
// external controller through the given facet. The device is the target's controlling device: a
// controller with the SAS features addresses its devices by their number, one without by the
// number + 128 (kept to 16 bits). The command's payload lands in the reply whatever the outcome;
// the result carries the outcome. A refusal names the identified device by its unique-id tag
// (Core::UniqueIdTag) and number. Keeps no state, so flash workers may call it at once.
Core::OperationReturn IdentifyPhysicalDevice(const Core::DevicePtr &device, BMICDevice &facet,
                                             const unsigned short &deviceNumber,
                                             Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> &reply, const char *tag);

} // namespace Schema
