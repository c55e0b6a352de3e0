#pragma once

#include "core/Capability.h"
#include "core/DevicePtr.h"

#include <vector>

namespace Operations {

// The I2C ids of the NVRAM devices that answer on the controller's buses, asked anew each time.
std::vector<int> answeringI2CIds(const Core::DevicePtr &device);

// The argument description of the NVRAM write and read: the file argument given, then the I2C
// ids ("4" for bus 0, "5" for bus 1) of the buses whose SENSE BUS PARAMETERS reply counts bays.
// Built anew on each call, so it asks the controller each time (up to two BMIC commands; a
// refused one only means that bus offers no id). With no id the root has no classes and carries
// ATTR_VALUE_UNAVAILABLE_REASON_NVRAM_NOT_FOUND instead.
Core::CapabilityPtr buildNVRAMCapability(const Core::DevicePtr &device, const Core::CapabilityPtr &fileArgument);

} // namespace Operations
