/*
 * Answers how far, and in what steps, an array may shrink for one logical drive. Levels with a
 * fixed rule are looked up in a table; grouped levels are computed from the drive's parity groups
 * and the array's data drive count. The minimum and the increment take the same branches, so a
 * change to a level's rule must keep both in agreement.
 */
#include "operations/configuration/ShrinkDriveCounts.h"

#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/configuration/ArrayResizeContext.h"

#include "core/Device.h"
#include "schema/Vocabulary.h"

#include <algorithm>
#include <iterator>

namespace Operations {
namespace {

struct LevelRule {
    const char *raid;
    uint16_t minimum;
    uint16_t step;
};

// Levels whose rule does not depend on the drive count; RAID 50 and 60 follow their groups.
constexpr LevelRule kLevelRules[] = {
    {ATTR_VALUE_RAID_0, 1, 1},    {ATTR_VALUE_RAID_1, 2, 2},     {ATTR_VALUE_RAID_10, 2, 2}, {ATTR_VALUE_RAID_5, 3, 1},
    {ATTR_VALUE_RAID_1JMV, 3, 3}, {ATTR_VALUE_RAID_10JMV, 3, 3}, {ATTR_VALUE_RAID_6, 4, 1},
};
// The largest 16-bit count, so no data drive count can exceed this minimum.
constexpr uint16_t kKeepsEveryDrive = 65535;

const LevelRule *ruleOf(const Common::string &raid)
{
    const auto *found = std::find_if(std::begin(kLevelRules), std::end(kLevelRules),
                                     [&](const LevelRule &rule) { return raid == rule.raid; });
    return found == std::end(kLevelRules) ? nullptr : found;
}

// One group's drives: the array's data drives over the drive's groups.
uint16_t groupWidth(const Core::Device &drive, uint16_t dataDriveCount)
{
    return static_cast<uint16_t>(dataDriveCount / parityGroupsOf(drive));
}

} // namespace

uint16_t ShrinkMinimumDriveCount(const Core::DevicePtr &logicalDrive, const uint16_t &dataDriveCount,
                                 const bool &removeParityGroups)
{
    const Common::string raid = logicalDrive->GetAttribute(ATTR_NAME_RAID);
    if (isGroupedLevel(raid)) {
        // Removing whole groups must leave two of them: 12 drives in 3 groups are 4 wide, so the
        // minimum is 8 and the increment 4.
        if (removeParityGroups)
            return static_cast<uint16_t>(2 * groupWidth(*logicalDrive, dataDriveCount));
        // Keeping the groups leaves each at its own parity minimum: with 2 groups, RAID 50 needs 6
        // drives and RAID 60 needs 8.
        const uint16_t perGroup = raid == ATTR_VALUE_RAID_50 ? 3 : 4;
        return static_cast<uint16_t>(perGroup * parityGroupsOf(*logicalDrive));
    }
    const LevelRule *rule = ruleOf(raid);
    return rule == nullptr ? kKeepsEveryDrive : rule->minimum;
}

uint16_t ShrinkDriveIncrement(const Core::DevicePtr &logicalDrive, const uint16_t &dataDriveCount,
                              const bool &removeParityGroups)
{
    const Common::string raid = logicalDrive->GetAttribute(ATTR_NAME_RAID);
    // When the groups stay, one drive leaves each of them, so the step is the number of groups.
    if (isGroupedLevel(raid))
        return removeParityGroups ? groupWidth(*logicalDrive, dataDriveCount) : parityGroupsOf(*logicalDrive);
    const LevelRule *rule = ruleOf(raid);
    return rule == nullptr ? uint16_t{1} : rule->step;
}

} // namespace Operations
