/*
 * Checks how LogicalDrive's static decoders turn raw code bytes into the vocabulary's attribute
 * text. Each test walks a local table of inputs and expected strings, and the decoder's result is
 * compared as C text. Because the checks are EXPECT and not ASSERT, a wrong row does not stop the
 * later ones, and the scoped trace tells which row failed. No device is built here; the decoders
 * need nothing but their arguments.
 */
#include "schema/LogicalDrive.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

using Schema::LogicalDrive;

TEST(LogicalDriveDecodersTest, RaidLevels)
{
    // The fault tolerance byte alone does not settle the level. Value 2 gives RAID 1 with consumed
    // 1 but RAID 10 with consumed 2, and value 3 gives RAID 5 or RAID 50 depending on whether
    // distribution is 2 or 3.
    struct Case {
        unsigned char faultTolerance;
        unsigned char distribution;
        unsigned short consumed;
        const char *expected;
    };
    const Case cases[] = {
        {0, 0, 0, ATTR_VALUE_RAID_0},
        {1, 0, 0, ATTR_VALUE_RAID_4},
        {2, 0, 1, ATTR_VALUE_RAID_1},
        {2, 0, 2, ATTR_VALUE_RAID_10},
        {3, 2, 1, ATTR_VALUE_RAID_5},
        {3, 3, 1, ATTR_VALUE_RAID_50},
        {4, 0, 0, ATTR_VALUE_RAID_51},
        {5, 2, 2, ATTR_VALUE_RAID_6},
        {5, 7, 2, ATTR_VALUE_RAID_60},
        {6, 2, 2, ATTR_VALUE_RAID_1JMV},
        {6, 2, 3, ATTR_VALUE_RAID_10JMV},
        {6, 0, 2, ""},
        {7, 2, 2, ""},
    };
    for (const Case &c : cases) {
        // The int casts make the two bytes print as numbers; streamed as unsigned char, a 2 would
        // come out as a control character.
        SCOPED_TRACE(testing::Message() << int(c.faultTolerance) << "/" << int(c.distribution) << "/" << c.consumed);
        EXPECT_STREQ(LogicalDrive::DecodeRaidLevel(c.faultTolerance, c.distribution, c.consumed).c_str(), c.expected);
    }
}

TEST(LogicalDriveDecodersTest, StatusWithTheEraseFlag)
{
    struct Case {
        const char *name;
        unsigned char status;
        unsigned char flags;
        const char *expected;
    };
    // 0x7F sets all the flag bits except the top one, so together with the 0x80 row it shows that
    // only the top bit turns OK into erasing. That bit does not override other codes: status 1
    // stays failed and 255 stays empty.
    const Case cases[] = {
        {"OK", 0, 0, ATTR_VALUE_STATUS_OK},
        {"OK while erasing", 0, 0x80, ATTR_VALUE_STATUS_ERASE_IN_PROGRESS},
        {"OK with other flags", 0, 0x7F, ATTR_VALUE_STATUS_OK},
        {"failed while erasing stays failed", 1, 0x80, ATTR_VALUE_STATUS_FAILED},
        {"recovering", 5, 0, ATTR_VALUE_STATUS_RECOVERING},
        {"erase in progress", 15, 0, ATTR_VALUE_STATUS_ERASE_IN_PROGRESS},
        {"16 has no status", 16, 0, ""},
        {"255 has no status", 255, 0x80, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new reply for each row keeps bytes of the previous row out of this one. It is written
        // through at once, so a default-constructed copy_ptr must already hold an object.
        Common::copy_ptr<_LOGICAL_DRIVE_STATUS> reply;
        reply->bUnitStatus = c.status;
        reply->bUnitFlags = c.flags;
        EXPECT_STREQ(LogicalDrive::DecodeStatus(reply).c_str(), c.expected);
    }
}

using Decoder = Common::string (*)(const unsigned char &);

TEST(LogicalDriveDecodersTest, CodesAndFallbacks)
{
    struct Case {
        const char *name;
        Decoder decode;
        unsigned char code;
        const char *expected;
    };
    const Decoder mode = LogicalDrive::DecodeDataDistributionMode;
    const Decoder expand = LogicalDrive::DecodeExpandFailureReason;
    const Decoder transformation = LogicalDrive::DecodeTransformationCapabilityStatus;
    // The codes sit on both sides of the decoders' gaps. Modes 8 and 9 are unknown although 7 and
    // 10 have names, and expand codes 1, 128 and 134 share the general reason while 129 and 133
    // have their own.
    const Case cases[] = {
        {"mode 0", mode, 0, ATTR_VALUE_DATA_DISTRIBUTION_MODE_OS_MAPPING},
        {"mode 7", mode, 7, ATTR_VALUE_DATA_DISTRIBUTION_MODE_MULTIPLE_PARITY_GROUP_MAPPING},
        {"mode 8", mode, 8, ATTR_VALUE_DATA_DISTRIBUTION_MODE_UNKNOWN},
        {"mode 9", mode, 9, ATTR_VALUE_DATA_DISTRIBUTION_MODE_UNKNOWN},
        {"mode 10", mode, 10, ATTR_VALUE_DATA_DISTRIBUTION_MODE_DUAL_PARITY_GROUP_INTERLEAVE_MAPPING},
        {"mode 11", mode, 11, ATTR_VALUE_DATA_DISTRIBUTION_MODE_UNKNOWN},
        {"expand 0", expand, 0, ATTR_VALUE_EXPAND_FAILURE_REASON_SUCCESS},
        {"expand 1", expand, 1, ATTR_VALUE_EXPAND_FAILURE_REASON_ANY},
        {"expand 128", expand, 128, ATTR_VALUE_EXPAND_FAILURE_REASON_ANY},
        {"expand 129", expand, 129, ATTR_VALUE_EXPAND_FAILURE_REASON_CACHE_BOARD_MISSING},
        {"expand 133", expand, 133, ATTR_VALUE_EXPAND_FAILURE_REASON_FATAL_CACHE_ERROR},
        {"expand 134", expand, 134, ATTR_VALUE_EXPAND_FAILURE_REASON_ANY},
        {"transformation 0", transformation, 0, ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_OK},
        {"transformation 3", transformation, 3, ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_NO_RESERVED_SECTORS},
        {"transformation 4 reads OK", transformation, 4, ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.decode(c.code).c_str(), c.expected);
    }
}

} // namespace
