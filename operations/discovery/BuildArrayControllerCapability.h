#pragma once

#include "core/Capability.h"
#include "core/DevicePtr.h"

namespace Operations {

// The RAID levels and stripe sizes that an array controller offers, as a capability tree.
Core::CapabilityPtr BuildArrayControllerCapability(Core::DevicePtr controller);

} // namespace Operations
