#pragma once

#include "core/Device.h"

#include <cstdint>

namespace Operations {

// The devices of the type at or below the root, in search order, deleted ones left out.
Core::DeviceList DevicesOfTypeBelow(const Core::DevicePtr &root, const char *type);
// The first array controller at or below the root: below a storage system, its first one.
Core::DevicePtr FirstArrayControllerBelow(const Core::DevicePtr &root);
// The most logical drives the controller's BMIC facet takes; 0 for a device without one.
uint16_t MaxLogicalDrives(const Core::DevicePtr &controller);

} // namespace Operations
