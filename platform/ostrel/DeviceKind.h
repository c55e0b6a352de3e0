#pragma once

#include <cstdint>

namespace OstrelSim {

enum class DeviceKind : uint8_t {
    Collection, // an opened top-level class: array controllers, adapters, other controllers
    ArrayController,
    HostBusAdapter,
    FailedController,
    OtherController, // a controller outside the array-controller family
    OtherPhysicalDrive,
    LogicalDrive,
    PhysicalDrive,
    TapeDrive,
    DiskExtent,
    RemoteDevice, // a device such as a storage system's controller, reached through a controller
    // Devices behind a controller, reached by pass-through requests at their LUN address.
    Sep,
    Expander,
    ExternalController,
    Disk,
    Enclosure, // a disk enclosure behind a controller; not a library object, it has no handle
};

} // namespace OstrelSim
