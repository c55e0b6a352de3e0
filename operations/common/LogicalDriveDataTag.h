#pragma once

#include <cstdint>

namespace Schema {
class LogicalDrive;
}

namespace Operations {

// The request tag of a logical drive's block reads and writes: array controllers take them with
// 1, storage systems with 0.
uint32_t logicalDriveDataTag(Schema::LogicalDrive &drive);

} // namespace Operations
