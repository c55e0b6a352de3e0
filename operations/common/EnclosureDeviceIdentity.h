#pragma once

#include "commands/payloads/PhysicalDriveStatus.h"
#include "core/Device.h"
#include "platform/ostrel/include/ostrel.h"

#include <functional>

class ConcreteBMICDevice;
class ConcreteSCSIDevice;

namespace Schema {
class StorageEnclosure;
}

namespace Operations {

// What the enclosure-side discoveries (enclosure processors, expanders) and the search for a
// processor after its reset read alike: the devices of a type behind a controlling device, and the
// identity and active path that an identify reply gives such a device.

// How the devices of a storage enclosure are reached: through the controlling device of the
// enclosure's parent, when it has both facets (else both are null), at the enclosure's box index
// (its private box index; 0 when absent or not held as a byte).
struct EnclosureAccess {
    ConcreteBMICDevice *bmic = nullptr;
    ConcreteSCSIDevice *scsi = nullptr;
    unsigned char boxIndex = 0;
};

EnclosureAccess enclosureAccess(Schema::StorageEnclosure &enclosure);

// The device types of a LUN report entry that the enclosure-side walks look for.
enum class EnclosureDeviceType : unsigned char {
    Expander = 5,
    SEP = 6,
};

// What a walk hands each device it finds; the answer says whether to go on.
using EnclosureDeviceVisit = std::function<bool(const OSTREL_PASSTHRU_TARGET &target)>;

// The one walk over the devices of a type behind a controlling device: the entries of its type-2
// report of physical LUNs that have the type and a physical-device address (bits 0-5 of byte 3
// clear), in the report's order, each as the target that reaches it through the facet's handle.
// Stops after a visit that answers false. False when the report could not be read (nothing is
// visited then).
bool forEachDeviceBehind(ConcreteSCSIDevice &controlling, EnclosureDeviceType type, const EnclosureDeviceVisit &visit);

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
