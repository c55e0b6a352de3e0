#pragma once

#include "core/DevicePtr.h"

#include <cstdint>

namespace Operations {

// The blocks each drive of the array must offer to hold its logical drives: the data offset plus
// the blocks per drive of the logical drive that starts last (on equal offsets the one met later
// below the array); 0 for an array without logical drives. Offsets compare as unsigned 64-bit.
uint64_t RequiredBlocksPerDrive(const Core::DevicePtr &array);

} // namespace Operations
