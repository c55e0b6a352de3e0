#pragma once

#include "core/OperationReturn.h"

#include <cstdint>

class BMICDevice;

namespace Operations {

// Switches one logical drive's array accelerator on or off and leaves the others as the
// controller has them: senses the cache configuration (0xC1), edits its cache-disabled map and
// sets it back (0xC0). With no drive left on, the disable flag is set and every bit marks off.
// Runs only while the result is a success and leaves a failed command in it.
void SwitchLogicalDriveAccelerator(BMICDevice &facet, uint16_t driveNumber, bool enabled,
                                   Core::OperationReturn &result);

} // namespace Operations
