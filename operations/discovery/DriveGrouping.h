#pragma once

#include "foundation/List.h"
#include "schema/LogicalDrive.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Operations {

// What mirror-group and parity-group discovery share: the logical drive's data drives (the
// positions set in its array's data-drive map, ascending) and the controller's drive-grouping
// entry of each (BMIC 0x5D, one 16-bit entry per position, 512 of them). Nothing when the drive's
// level is not one of the given ones, the controller has no drive groups, the command fails, or a
// data drive lies beyond the reply's entries.
struct DriveGrouping {
    std::vector<uint16_t> positions;
    std::vector<uint16_t> entries; // entries[i] is the entry of positions[i]

    static constexpr uint16_t kEntries = 512;

    static std::optional<DriveGrouping> read(Schema::LogicalDrive &drive, std::span<const char *const> levels);
};

// Adds a group of the given type below the drive for each list, numbered from 0.
template <class Group>
void addGroups(Schema::LogicalDrive &drive,
               const std::vector<std::pair<unsigned char, Common::list<unsigned short>>> &groups)
{
    for (const auto &[number, drives] : groups)
        drive.AddChildDevice(Core::DevicePtr(new Group(number, drives)));
}

} // namespace Operations
