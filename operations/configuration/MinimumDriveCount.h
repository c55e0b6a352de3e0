#pragma once

#include "foundation/String.h"

#include <cstdint>

namespace Operations {

// The fewest drives an array of the RAID level holds when automatic configuration makes it; 1
// for a text of no listed level, the empty text too.
uint8_t MinimumDriveCount(const Common::string &raid);

} // namespace Operations
