#pragma once

#include "core/OperationReturn.h"
#include "transport/BMICDevice.h"

#include <cstdint>

namespace Operations {

// The drive whose entry of the controller's erase-state table a request sets.
struct EraseEntry {
    bool physical = true;
    uint16_t number = 0; // device number of a physical drive, else the logical drive's number
    uint16_t value = 0;
};

// Sends the controller's erase-state table with only the given entry set, every other entry of
// both arrays 0, as a step of the result's chain: senses the table first and stops when that
// fails, and fails without sending anything, with the reason that the feature is unsupported,
// when the table has no entry for the drive (the arrays exist only on controllers of more than
// 128 physical or 32 logical drives).
bool sendEraseEntry(BMICDevice &facet, const EraseEntry &entry, Core::OperationReturn &result);

// The stop and the enable of an erase send the same request: the drive's entry 0x0002.
Core::OperationReturn ControlDriveErase(BMICDevice &facet, bool physical, uint16_t number);

} // namespace Operations
