/*
 * Folds drives one by one into running totals for an array's new drive set: a bit map, a smallest
 * usable size and a block alignment. The results depend on the drives taken so far, so they are
 * complete after the last Take.
 */
#include "operations/configuration/ReplacementDrives.h"

#include "operations/common/DriveVocabulary.h"
#include "operations/configuration/AttributeNumber.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "foundation/TextUtilities.h"
#include "schema/Vocabulary.h"

#include <algorithm>

namespace Operations {

uint64_t ReplacementDrives::Take(Schema::PhysicalDrive &drive)
{
    uint64_t usable = 0;
    if (drive.HasAttribute(ATTR_NAME_TOTAL_BLOCKS) && drive.HasAttribute(ATTR_NAME_RIS_BLOCKS)) {
        const uint64_t total = attributeNumber(drive, ATTR_NAME_TOTAL_BLOCKS);
        const uint64_t reserved = attributeNumber(drive, ATTR_NAME_RIS_BLOCKS);
        // A reserve larger than the drive leaves nothing, never a wrapped huge size.
        usable = total > reserved ? total - reserved : 0;
        // With 1000 total and 100 reserved blocks, 900 replaces the UINT64_MAX start.
        smallestUsable = std::min(smallestUsable, usable);
    }
    // From 512, a 4096-byte drive raises the alignment to 4096.
    if (CapabilityMask::IsLDAlignmentEnabled())
        alignment = Common::leastCommonMultiple(
            alignment, static_cast<uint32_t>(attributeNumber(drive, ATTR_NAME_NATIVE_BLOCK_SIZE)));
    drives.SetBit(drive.GetDeviceNumber(), true);
    return usable;
}

} // namespace Operations
