/*
 * Splits the data drives of a mirrored logical drive into groups that each hold one copy of the
 * data. Visit reads two parallel lists, where entries[i] belongs to the drive at positions[i], and
 * the RAID level decides what an entry means: the partner drive for two-way mirrors, a set number
 * for triple mirrors. twoWay or tripleMirror turns the lists into numbered groups, which go to
 * addGroups.
 */
#include "operations/discovery/DiscoverMirrorGroup.h"

#include "operations/common/OperationVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/discovery/DriveGrouping.h"

#include "schema/MirrorGroup.h"

#include <array>
#include <map>

namespace Operations {

namespace {

using Groups = std::vector<std::pair<unsigned char, Common::list<unsigned short>>>;

const char *const tripleLevels[] = {ATTR_VALUE_RAID_1JMV, ATTR_VALUE_RAID_10JMV};
const char *const mirroredLevels[] = {ATTR_VALUE_RAID_1, ATTR_VALUE_RAID_1JMV, ATTR_VALUE_RAID_10,
                                      ATTR_VALUE_RAID_10JMV};

constexpr uint16_t kMostSets = 96;

bool contains(const Common::list<unsigned short> &list, unsigned short value)
{
    for (unsigned short each : list) {
        if (each == value)
            return true;
    }
    return false;
}

// Each data drive not yet named as a partner goes to the first half, its partner to the second.
Groups twoWay(const DriveGrouping &grouping)
{
    Common::list<unsigned short> first;
    Common::list<unsigned short> second;
    for (std::size_t i = 0; i < grouping.positions.size(); ++i) {
        // With positions 0, 1, 2, 3 and entries 2, 3, 0, 1 the first two rounds give the halves
        // {0, 1} and {2, 3}; drives 2 and 3 are then found in the second half and skipped, so no
        // pair is entered twice.
        if (contains(second, grouping.positions[i]))
            continue;
        first.push_back(grouping.positions[i]);
        second.push_back(grouping.entries[i]);
    }
    return {{0, first}, {1, second}};
}

// Sets of exactly three drives, numbered 0 to n / 3 - 1: the lowest of each set goes to the first
// third, the highest to the last. Any other reply has no layout and gives no group.
Groups tripleMirror(const DriveGrouping &grouping)
{
    std::map<uint16_t, std::vector<unsigned short>> sets;
    for (std::size_t i = 0; i < grouping.positions.size(); ++i) {
        if (grouping.entries[i] >= kMostSets)
            return {};
        sets[grouping.entries[i]].push_back(grouping.positions[i]);
    }
    const std::size_t count = grouping.positions.size();
    if (count % 3 != 0)
        return {};
    std::array<Common::list<unsigned short>, 3> thirds;
    // Since count is a multiple of three, finding three drives in each of the sets 0 to count / 3
    // - 1 accounts for every drive, so a stray set number cannot slip through. Positions 0 to 5
    // with entries 0, 1, 0, 1, 0, 1 give the thirds {0, 1}, {2, 3} and {4, 5}.
    for (uint16_t set = 0; set < count / 3; ++set) {
        auto found = sets.find(set);
        if (found == sets.end() || found->second.size() != 3)
            return {};
        // Drives stand in a set in the order of positions, so k ranks them lowest first only while
        // that list ascends.
        for (std::size_t k = 0; k < 3; ++k)
            thirds[k].push_back(found->second[k]);
    }
    return {{0, thirds[0]}, {1, thirds[1]}, {2, thirds[2]}};
}

} // namespace

DiscoverMirrorGroup::DiscoverMirrorGroup() : Core::DeviceOperation(7)
{
}

Common::string DiscoverMirrorGroup::GetName()
{
    return OPERATION_DISCOVER_MIRROR_GROUPS;
}

int DiscoverMirrorGroup::GetKind()
{
    return KIND_DISCOVER;
}

Core::OperationReturn DiscoverMirrorGroup::Visit(Schema::LogicalDrive &drive)
{
    const std::optional<DriveGrouping> grouping = DriveGrouping::read(drive, mirroredLevels);
    if (!grouping)
        return Core::OperationReturn();
    const Common::string level = drive.GetAttribute(ATTR_NAME_RAID);
    const bool triple = level == tripleLevels[0] || level == tripleLevels[1];
    addGroups<Schema::MirrorGroup>(drive, triple ? tripleMirror(*grouping) : twoWay(*grouping));
    return Core::OperationReturn();
}

} // namespace Operations
