/*
 * Copies an identify reply into a zeroed whole record and bounds its phy count.
 */
#include "operations/discovery/PhysicalDriveReply.h"

#include <algorithm>
#include <cstring>

namespace Operations {

PhysicalDriveReply::PhysicalDriveReply(const Common::copy_ptr<_PHYSICAL_DRIVE_STATUS> &payload)
    : length(payload.get() == nullptr ? 0 : payload.length())
{
    // The smaller size wins: a short reply leaves the tail zero and a longer one is cut, while
    // length keeps the full buffer length.
    if (length != 0)
        std::memcpy(&record, payload.get(), std::min<std::size_t>(length, sizeof record));
}

uint16_t PhysicalDriveReply::phyCount() const
{
    // The table's size in bytes serves as its number of entries, so a reported 300 phys come back
    // as 256.
    constexpr uint16_t tableEntries = sizeof record.bPHYConnectedDeviceType;
    return std::min<uint16_t>(record.wPHYCount, tableEntries);
}

} // namespace Operations
