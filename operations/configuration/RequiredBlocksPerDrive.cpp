/*
 * Derives an array's per-drive space need from where its last logical drive ends, not from a sum
 * of sizes, so gaps before that drive count as well.
 */
#include "operations/configuration/RequiredBlocksPerDrive.h"

#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/TreeSearches.h"
#include "operations/configuration/AttributeNumber.h"

#include "core/Device.h"

namespace Operations {

uint64_t RequiredBlocksPerDrive(const Core::DevicePtr &array)
{
    Core::DevicePtr last;
    uint64_t lastOffset = 0;
    for (const Core::DevicePtr &drive : logicalDrivesBelow(array)) {
        const uint64_t offset = attributeNumber(*drive, ATTR_NAME_DATA_OFFSET);
        if (last.get() == nullptr || offset >= lastOffset) {
            last = drive;
            lastOffset = offset;
        }
    }
    if (last.get() == nullptr)
        return 0;
    // Offsets 0 and 1000 with 400 and 500 blocks per drive give 1500.
    return lastOffset + attributeNumber(*last, ATTR_NAME_BLOCKS_PER_DRIVE);
}

} // namespace Operations
