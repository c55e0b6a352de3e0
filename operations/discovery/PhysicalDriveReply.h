#pragma once

#include "commands/payloads/PhysicalDriveStatus.h"
#include "foundation/CopyPtr.h"

#include <cstdint>

namespace Operations {

// An IDENTIFY PHYSICAL DRIVE reply as the drive, tape and phy steps read it: a zeroed whole record
// holding the bytes the command's buffer had, and that buffer's length, which the late fields
// (temperatures) are checked against. Holding a whole record means no field is read past what was
// allocated, whatever length the controller asked for.
struct PhysicalDriveReply {
    explicit PhysicalDriveReply(const Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> &payload);

    // The number of phys, bounded by the per-phy tables (256 entries each).
    uint16_t phyCount() const;

    _PHYSICAL_DRIVE_STATUS record{};
    uint32_t length = 0;
};

} // namespace Operations
