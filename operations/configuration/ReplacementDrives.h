#pragma once

#include "commands/PhysicalDriveMap.h"
#include "schema/PhysicalDrive.h"

#include <cstdint>

namespace Operations {

// The drive set that moving or healing an array builds from the drives it is given, one at a
// time: the bits of the drives, the smallest usable size among those whose size is known, and,
// while logical-drive alignment is on, the least common multiple of their native block sizes.
class ReplacementDrives {
public:
    explicit ReplacementDrives(const PhysicalDriveMap &start) : drives(start) {}

    // Takes the drive in and answers its usable blocks: its total less its reserved blocks, or 0
    // when either is unknown (an unknown size lowers nothing).
    uint64_t Take(Schema::PhysicalDrive &drive);

    PhysicalDriveMap drives;
    uint64_t smallestUsable = UINT64_MAX;
    uint32_t alignment = 512;
};

} // namespace Operations
