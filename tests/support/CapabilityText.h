#pragma once

#include "core/Capability.h"

#include <string>
#include <vector>

namespace DiscoveryScene {

// A capability tree as the tests compare it: one line per class below the node, the class's
// argument name, then its instances in order, each its value under that name, "*" after a default,
// and a nested class in brackets, e.g. "ATTR_NAME_RAID: ATTR_VALUE_RAID_0 [ATTR_NAME_STRIPE_SIZE: 16 32*]".
std::vector<std::string> describeCapability(const Core::CapabilityPtr &node);

} // namespace DiscoveryScene
