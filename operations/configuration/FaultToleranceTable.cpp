/*
 * Maps the text of a RAID level to the values written for it in a new logical drive's
 * configuration. The lookup scans a constant table and hands back a pointer into it, so the caller
 * owns nothing and the row stays valid.
 */
#include "operations/configuration/FaultToleranceTable.h"

#include "schema/Vocabulary.h"

#include <algorithm>
#include <iterator>

namespace Operations {
namespace {

constexpr uint8_t kMirrorSets = 2;
constexpr uint8_t kParityGroups = 7;

// RAID 50 shares mode 3 with RAID 5; its distribution 7 and the two flags set it apart. RAID 6
// alone has a fixed consumed count, 2, while RAID 60 leaves that at 0 because its count is worked
// out from the drives.
const FaultToleranceRow kRows[] = {
    {ATTR_VALUE_RAID_0, 0, 0, false, false, 0},
    {ATTR_VALUE_RAID_1, 2, 0, false, false, 0},
    {ATTR_VALUE_RAID_10, 2, 0, false, false, 0},
    {ATTR_VALUE_RAID_1JMV, 6, kMirrorSets, false, true, 0},
    {ATTR_VALUE_RAID_10JMV, 6, kMirrorSets, false, true, 0},
    {ATTR_VALUE_RAID_4, 1, 0, false, false, 0},
    {ATTR_VALUE_RAID_5, 3, 0, false, false, 0},
    {ATTR_VALUE_RAID_50, 3, kParityGroups, true, true, 0},
    {ATTR_VALUE_RAID_51, 4, 0, false, false, 0},
    {ATTR_VALUE_RAID_6, 5, 0, false, false, 2},
    {ATTR_VALUE_RAID_60, 5, kParityGroups, true, true, 0},
    {ATTR_VALUE_RAID_61, 4, 0, false, false, 0},
};

} // namespace

const FaultToleranceRow *faultToleranceRow(const Common::string &level)
{
    const auto *row = std::find_if(std::begin(kRows), std::end(kRows),
                                   [&level](const FaultToleranceRow &candidate) { return level == candidate.level; });
    return row == std::end(kRows) ? nullptr : row;
}

} // namespace Operations
