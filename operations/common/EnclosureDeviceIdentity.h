#pragma once

#include "commands/payloads/PhysicalDriveStatus.h"
#include "core/Device.h"
#include "platform/ostrel/include/ostrel.h"
#include "transport/LunEntry.h"

class ConcreteBMICDevice;
class ConcreteSCSIDevice;

namespace Schema {
class StorageEnclosure;
}

namespace Operations {

// What the enclosure-side discoveries (enclosure processors, expanders) read alike: which entries
// of a type-2 LUN report they take, the target that reaches such an entry through the controlling
// device's handle, and the identity and active path that an identify reply gives the device.

// How the devices of a storage enclosure are reached: through the controlling device of the
// enclosure's parent, when it has both facets (else both are null), at the enclosure's box index
// (its private box index; 0 when absent or not held as a byte).
struct EnclosureAccess {
    ConcreteBMICDevice *bmic = nullptr;
    ConcreteSCSIDevice *scsi = nullptr;
    unsigned char boxIndex = 0;
};

EnclosureAccess enclosureAccess(Schema::StorageEnclosure &enclosure);

// An entry of the device type whose address is a physical-device address (bits 0-5 of byte 3 clear).
bool isPhysicalDeviceOfType(const LunEntry &entry, unsigned char deviceType);

OSTREL_PASSTHRU_TARGET targetOf(void *handle, const LunEntry &entry);

// Port, box, vendor id, the 16-character product id at the given place of the reply, firmware
// revision and WWID, each only when the reply knows it.
void publishIdentity(Core::Device &device, const _PHYSICAL_DRIVE_STATUS &reply, const char *productId);

// Whether the first array controller at or below the controlling device supports multipath (its
// information read marks it so).
bool supportsMultiPath(const Core::DevicePtr &controlling);

// The port and box of the reply's active path, when the first array controller at or below the
// controlling device supports multipath and the path is present.
void publishActivePath(Core::Device &device, const Core::DevicePtr &controlling, const _PHYSICAL_DRIVE_STATUS &reply);

} // namespace Operations
