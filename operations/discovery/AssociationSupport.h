#pragma once

#include "core/Device.h"
#include "foundation/String.h"

namespace Operations {

// What the association predicates and filters of discovery read from the tree.

// The device's number attribute as an unsigned 16-bit decimal number (leading white space, an
// optional sign, the digits up to the first other character); false when it has none.
bool ReadNumberAttribute(Core::Device &device, const char *name, unsigned short &number);
// Whether the device has the attribute and it reads the value.
bool AttributeReads(Core::Device &device, const char *name, const char *value);
// Whether the group root has a logical-drive count that reads as a non-zero number: the group's
// controllers have logical drives configured.
bool HasConfiguredLogicalDrives(Core::Device &groupRoot);
// The nearest device at or above the device with the type; null when there is none.
Core::DevicePtr NearestOfType(const Core::DevicePtr &device, const char *type);

} // namespace Operations
