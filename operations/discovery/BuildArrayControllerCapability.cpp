#include "operations/discovery/BuildArrayControllerCapability.h"

namespace Operations {

// Describes no level yet: the RAID and stripe-size description comes with array discovery.
Core::CapabilityPtr BuildArrayControllerCapability(Core::DevicePtr)
{
    return Core::CapabilityPtr(new Core::Capability());
}

} // namespace Operations
