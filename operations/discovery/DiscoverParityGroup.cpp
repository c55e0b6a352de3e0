/*
 * Sorts the data drives of a RAID 50 or 60 logical drive by parity group. Visit reads positions
 * and entries as parallel lists, collects the positions under each group number, and hands the
 * groups to addGroups.
 */
#include "operations/discovery/DiscoverParityGroup.h"

#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/DriveGrouping.h"

#include "schema/ParityGroup.h"

#include <map>

namespace Operations {

namespace {

const char *const parityLevels[] = {ATTR_VALUE_RAID_50, ATTR_VALUE_RAID_60};

} // namespace

DiscoverParityGroup::DiscoverParityGroup() : Core::DeviceOperation(7)
{
}

Common::string DiscoverParityGroup::GetName()
{
    return OPERATION_DISCOVER_PARITY_GROUPS;
}

int DiscoverParityGroup::GetKind()
{
    return KIND_DISCOVER;
}

Core::OperationReturn DiscoverParityGroup::Visit(Schema::LogicalDrive &drive)
{
    const std::optional<DriveGrouping> grouping = DriveGrouping::read(drive, parityLevels);
    if (!grouping)
        return Core::OperationReturn();
    // The low byte of each entry numbers the drive's group.
    std::map<unsigned char, Common::list<unsigned short>> groups;
    // Entries 0x0100, 0x0101, 0x0100 for positions 0, 1, 2 give group 0 with {0, 2} and group 1
    // with {1}. The map keeps the groups in rising order of number.
    for (std::size_t i = 0; i < grouping->positions.size(); ++i)
        groups[static_cast<unsigned char>(grouping->entries[i] & 0xFF)].push_back(grouping->positions[i]);
    addGroups<Schema::ParityGroup>(drive, {groups.begin(), groups.end()});
    return Core::OperationReturn();
}

} // namespace Operations
