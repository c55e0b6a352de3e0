/*
 * Translates numeric codes from controller replies and configuration records into the attribute
 * texts of a logical drive. Plain codes go through a table and decodeCode, each with its own text
 * for codes that are not listed. The RAID level and the unit status need more than one field, so
 * they have logic of their own. The functions depend only on their arguments and the constant
 * tables, and can be called in any order.
 */
#include "schema/LogicalDrive.h"

#include "schema/CodeText.h"
#include "schema/ReplyField.h"
#include "schema/Vocabulary.h"

#include <cstddef>
#include <cstdint>

namespace Schema {

namespace {

// This is the value that distributionModes lists as multiple block interleave. Mode 3 does not
// match it and takes the other form in byDistribution.
constexpr unsigned char kBlockInterleave = 2;
constexpr unsigned char kErasing = 0x80;

const CodeText unitStatuses[] = {
    {0, ATTR_VALUE_STATUS_OK},
    {1, ATTR_VALUE_STATUS_FAILED},
    {2, ATTR_VALUE_STATUS_NOT_CONFIGURED},
    {3, ATTR_VALUE_STATUS_INTERIM_RECOVERY},
    {4, ATTR_VALUE_STATUS_READY_FOR_RECOVERY},
    {5, ATTR_VALUE_STATUS_RECOVERING},
    {6, ATTR_VALUE_STATUS_WRONG_DRIVE_REPLACED},
    {7, ATTR_VALUE_STATUS_DRIVE_IMPROPERLY_CONNECTED},
    {8, ATTR_VALUE_STATUS_HARDWARE_IS_OVERHEATING},
    {9, ATTR_VALUE_STATUS_HARDWARE_HAS_OVERHEATED},
    {10, ATTR_VALUE_STATUS_EXPANDING},
    {11, ATTR_VALUE_STATUS_NOT_YET_AVAILABLE},
    {12, ATTR_VALUE_STATUS_QUEUED_FOR_EXPANSION},
    {13, ATTR_VALUE_STATUS_DISABLED_FROM_SCSI_ID_CONFLICT},
    {14, ATTR_VALUE_STATUS_EJECTED},
    {15, ATTR_VALUE_STATUS_ERASE_IN_PROGRESS},
};

// The codes have a gap: 8 and 9 are not listed and decode as unknown.
const CodeText distributionModes[] = {
    {0, ATTR_VALUE_DATA_DISTRIBUTION_MODE_OS_MAPPING},
    {1, ATTR_VALUE_DATA_DISTRIBUTION_MODE_DIRECT_MAPPING},
    {2, ATTR_VALUE_DATA_DISTRIBUTION_MODE_MULTIPLE_BLOCK_INTERLEAVE_MAPPING},
    {3, ATTR_VALUE_DATA_DISTRIBUTION_MODE_BLOCK_INTERLEAVE_MAPPING},
    {4, ATTR_VALUE_DATA_DISTRIBUTION_MODE_DUAL_PARITY_BLOCK_INTERLEAVE_MAPPING},
    {5, ATTR_VALUE_DATA_DISTRIBUTION_MODE_DUAL_PARITY_MULTI_BLOCK_INTERLEAVE_MAPPING},
    {6, ATTR_VALUE_DATA_DISTRIBUTION_MODE_MIXED_DRIVE_CAPACITY_MAPPING},
    {7, ATTR_VALUE_DATA_DISTRIBUTION_MODE_MULTIPLE_PARITY_GROUP_MAPPING},
    {10, ATTR_VALUE_DATA_DISTRIBUTION_MODE_DUAL_PARITY_GROUP_INTERLEAVE_MAPPING},
};

const CodeText expandFailureReasons[] = {
    {0, ATTR_VALUE_EXPAND_FAILURE_REASON_SUCCESS},
    {129, ATTR_VALUE_EXPAND_FAILURE_REASON_CACHE_BOARD_MISSING},
    {130, ATTR_VALUE_EXPAND_FAILURE_REASON_PROGRESS_DATA_INVALID},
    {131, ATTR_VALUE_EXPAND_FAILURE_REASON_FATAL_ERROR},
    {132, ATTR_VALUE_EXPAND_FAILURE_REASON_SET_CONFIG_ISSUED},
    {133, ATTR_VALUE_EXPAND_FAILURE_REASON_FATAL_CACHE_ERROR},
};

// Code 0 is not listed, so it gets the same OK text as other codes outside 1 to 3.
const CodeText transformationCapabilities[] = {
    {1, ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_DRIVE_NOT_CONFIGURED},
    {2, ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_DRIVE_FAILED},
    {3, ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_NO_RESERVED_SECTORS},
};

// Each level names the block-interleave form and the form of any other distribution mode.
Common::string byDistribution(unsigned char mode, const char *blockInterleave, const char *other)
{
    return Common::string(mode == kBlockInterleave ? blockInterleave : other);
}

} // namespace

// The fault tolerance code alone does not settle the level: codes 3, 5 and 6 also need the
// distribution mode, and codes 2 and 6 the number of drives given up to redundancy. A combination
// without a level gives an empty string, so callers have to allow for one.
Common::string LogicalDrive::DecodeRaidLevel(const unsigned char &faultTolerance, const unsigned char &distributionMode,
                                             const unsigned short &drivesConsumed)
{
    switch (faultTolerance) {
    case 0:
        return Common::string(ATTR_VALUE_RAID_0);
    case 1:
        return Common::string(ATTR_VALUE_RAID_4);
    case 2:
        // A two-drive mirror gives up one drive, while four mirrored drives give up two and count
        // as RAID 10.
        return Common::string(drivesConsumed == 1 ? ATTR_VALUE_RAID_1 : ATTR_VALUE_RAID_10);
    case 3:
        return byDistribution(distributionMode, ATTR_VALUE_RAID_5, ATTR_VALUE_RAID_50);
    case 4:
        return Common::string(ATTR_VALUE_RAID_51);
    case 5:
        return byDistribution(distributionMode, ATTR_VALUE_RAID_6, ATTR_VALUE_RAID_60);
    case 6:
        if (distributionMode != kBlockInterleave)
            return Common::string();
        // Three copies on three drives give up two of them, which is below 3; six drives give up
        // four and take the RAID 10 form.
        return Common::string(drivesConsumed < 3 ? ATTR_VALUE_RAID_1JMV : ATTR_VALUE_RAID_10JMV);
    default:
        return Common::string();
    }
}

Common::string LogicalDrive::DecodeStatus(const Common::copy_ptr<_LOGICAL_DRIVE_STATUS> &reply)
{
    const auto status = replyField<uint8_t>(reply, offsetof(_LOGICAL_DRIVE_STATUS, bUnitStatus));
    const auto flags = replyField<uint8_t>(reply, offsetof(_LOGICAL_DRIVE_STATUS, bUnitFlags));
    const Common::string decoded = decodeCode(unitStatuses, status, "");
    // The erase flag only replaces an OK status, so a more serious one is not hidden: status 0
    // with flags 0x80 reads as erasing, but status 1 with the same flags still reads as failed.
    if (decoded == ATTR_VALUE_STATUS_OK && (flags & kErasing) != 0)
        return Common::string(ATTR_VALUE_STATUS_ERASE_IN_PROGRESS);
    return decoded;
}

Common::string LogicalDrive::DecodeDataDistributionMode(const unsigned char &mode)
{
    return decodeCode(distributionModes, mode, ATTR_VALUE_DATA_DISTRIBUTION_MODE_UNKNOWN);
}

Common::string LogicalDrive::DecodeExpandFailureReason(const unsigned char &reason)
{
    // A code outside the table still gets a text, the general ANY reason, so a new code from a
    // controller does not look like success.
    return decodeCode(expandFailureReasons, reason, ATTR_VALUE_EXPAND_FAILURE_REASON_ANY);
}

Common::string LogicalDrive::DecodeTransformationCapabilityStatus(const unsigned char &status)
{
    return decodeCode(transformationCapabilities, status, ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_OK);
}

} // namespace Schema
