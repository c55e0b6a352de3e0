#pragma once

// Fleet descriptions for the simulated device-information library, grown by controller count so
// that the cost of discovery can be read per device. Every controller has the same shape: an
// internal enclosure (SEP, expander, 8 bays) and an external one (SEP, 12 bays) holding eight
// physical drives in two logical drives, and one storage system of its own reached through it.
// Names, serial numbers, addresses and WWIDs are unique across the fleet. The processors run 2.10,
// as the default fleet's do, so that the shipped 2.14 sample image upgrades them.

#include <string>

namespace Bench {

std::string generatedFleet(unsigned controllers);

} // namespace Bench
