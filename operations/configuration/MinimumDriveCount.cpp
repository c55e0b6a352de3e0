/*
 * Looks the RAID level's text up in a fixed table by exact comparison, the first matching row
 * giving the count.
 */
#include "operations/configuration/MinimumDriveCount.h"

#include "operations/common/StorageVocabulary.h"

#include "schema/Vocabulary.h"

namespace Operations {
namespace {

struct LevelMinimum {
    const char *raid;
    uint8_t drives;
};

// RAID 50 and 60 are two parity groups of the smallest size, hence 2 x 3 = 6 and 2 x 4 = 8.
constexpr LevelMinimum kMinimums[] = {
    {ATTR_VALUE_RAID_0, 1},  {ATTR_VALUE_RAID_1, 2},  {ATTR_VALUE_RAID_10, 4}, {ATTR_VALUE_RAID_1E, 3},
    {ATTR_VALUE_RAID_5, 3},  {ATTR_VALUE_RAID_50, 6}, {ATTR_VALUE_RAID_51, 6}, {ATTR_VALUE_RAID_6, 4},
    {ATTR_VALUE_RAID_60, 8}, {ATTR_VALUE_RAID_61, 8},
};

} // namespace

uint8_t MinimumDriveCount(const Common::string &raid)
{
    for (const LevelMinimum &row : kMinimums)
        if (raid == row.raid)
            return row.drives;
    // A level missing from the table gets no error, so a new level needs its own row.
    return 1;
}

} // namespace Operations
