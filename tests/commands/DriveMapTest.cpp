/*
 * Checks the drive bitmaps and the configured logical drive count without sending any request.
 * Maps get their width from a ControllerLimits stub, from an explicit drive count or from their
 * defaults, and the tests then compare their bytes, counts and single bits. Operations between
 * maps cover only the bytes both have, and positions outside a map are ignored. Loading and
 * storing integer fields works only for certain widths. The last test builds identify replies by
 * hand and reads the drive count from them.
 */
#include "commands/ConfiguredLogicalDriveCount.h"
#include "commands/LogicalDriveMap.h"
#include "commands/PhysicalDriveMap.h"
#include "ControllerLimits.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies the map's bytes into a vector, so that one comparison checks both length and content.
std::vector<unsigned char> bytesOf(const DriveMap &map)
{
    return std::vector<unsigned char>(map.Bytes(), map.Bytes() + map.ByteLength());
}

TEST(DriveMapTest, WidthFollowsTheControllerLimitsAboveTheLegacyThresholds)
{
    struct Case {
        const char *name;
        uint16_t maxLogical;
        uint16_t maxPhysical;
        uint32_t logicalBytes;
        uint32_t physicalBytes;
    };
    // Widths are rounded up to whole bytes above a minimum of 4 logical and 16 physical bytes. A
    // limit of 33 needs (33 + 7) / 8 = 5 bytes and 129 needs 17, while limits of 8 or 0 keep the
    // minimum.
    const Case cases[] = {
        {"legacy limits", 32, 128, 4, 16},    {"one above each limit", 33, 129, 5, 17},
        {"no limits reported", 0, 0, 4, 16},  {"small controller keeps fixed widths", 8, 8, 4, 16},
        {"large controller", 64, 256, 8, 32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerLimits controller(c.maxLogical, c.maxPhysical);
        const LogicalDriveMap logical(controller);
        const PhysicalDriveMap physical(controller);
        EXPECT_EQ(logical.ByteLength(), c.logicalBytes);
        EXPECT_EQ(physical.ByteLength(), c.physicalBytes);
        EXPECT_EQ(logical.Count() + physical.Count(), 0u);
        // BitCount covers whole bytes and not the drive limit: a limit of 129 gives 17 bytes and
        // so 136 positions.
        EXPECT_EQ(physical.BitCount(), 8 * c.physicalBytes);
    }
    EXPECT_EQ(LogicalDriveMap().ByteLength(), 4u);
    // A map built from a plain count has no minimum width: 0 drives take no bytes and 9 take two.
    EXPECT_EQ(PhysicalDriveMap(0u).ByteLength(), 0u);
    EXPECT_EQ(PhysicalDriveMap(9u).ByteLength(), 2u);
}

TEST(DriveMapTest, PositionsAreBitsLeastSignificantFirstAndNothingOutsideIsTouched)
{
    LogicalDriveMap map;
    // Position 3 is bit 3 of byte 0 (0x08) and position 9 is bit 1 of byte 1 (0x02). Positions 32
    // and 1000 lie past the 4-byte map and must change nothing.
    map.SetBit(3, true).SetBit(9, true).SetBit(32, true).SetBit(1000, true);
    EXPECT_EQ(bytesOf(map), (std::vector<unsigned char>{0x08, 0x02, 0x00, 0x00}));
    EXPECT_TRUE(map.IsSet(9));
    EXPECT_FALSE(map.IsSet(32));
    EXPECT_EQ(map.Count(), 2u);
    map.ClearBit(3).ClearBit(4000);
    EXPECT_EQ(map.Count(), 1u);
    // Only position 9 is still set, so inverting the 32 positions leaves 31.
    map.Invert();
    EXPECT_EQ(map.Count(), 31u);
    EXPECT_EQ(map.Clear().Count(), 0u);

    const PhysicalDriveMap none(0u);
    EXPECT_EQ(none.BitCount(), 0u);
    EXPECT_FALSE(none.IsSet(0));
}

TEST(DriveMapTest, CombiningMapsOfDifferentLengthsWorksOverTheShorterOne)
{
    PhysicalDriveMap wide(128u);
    wide.Invert();
    LogicalDriveMap narrow;
    // The wide map has 128 bits set, but only its first 4 bytes fit into the narrow one, hence 32.
    narrow |= wide;
    EXPECT_EQ(narrow.Count(), 32u);

    PhysicalDriveMap target(128u);
    target.SetBit(100, true);
    LogicalDriveMap source;
    source.SetBit(1, true);
    target |= source;
    EXPECT_TRUE(target.IsSet(1));
    EXPECT_TRUE(target.IsSet(100));
    // The source is 4 bytes long, so only positions 0 to 31 are combined. Position 100 sits in
    // byte 12 and keeps its value, although a source padded with zeros would have cleared it.
    target &= source;
    EXPECT_TRUE(target.IsSet(1));
    EXPECT_TRUE(target.IsSet(100)) << "bytes beyond the shorter map stay";
}

TEST(DriveMapTest, EqualityNeedsEqualLengthsAndBytes)
{
    // A limit of 33 logical drives makes a 5-byte map. Both maps are empty, so length alone makes
    // them unequal.
    ControllerLimits controller(33, 128);
    LogicalDriveMap four;
    LogicalDriveMap five(controller);
    EXPECT_FALSE(four == five);
    LogicalDriveMap other;
    EXPECT_TRUE(four == other);
    other.SetBit(0, true);
    EXPECT_FALSE(four == other);

    LogicalDriveMap copy(other);
    copy.SetBit(1, true);
    EXPECT_FALSE(other.IsSet(1)) << "copies never share bytes";
}

TEST(DriveMapTest, AnIntegerFieldIsCopiedOnlyWhenItHasAWidthOfANumber)
{
    // No byte is zero, so a map that was not loaded, and stays all zeros, cannot be mistaken for a
    // loaded one.
    const unsigned char source[16] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                      0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01};
    struct Case {
        const char *name;
        uint32_t driveCount;
        bool copied;
    };
    // Fields of 1, 2, 4 and 8 bytes are copied; 3 and 16 bytes match no integer type, and the copy
    // is skipped in both directions.
    const Case cases[] = {
        {"one byte", 8, true},    {"two bytes", 16, true},   {"three bytes", 24, false},
        {"four bytes", 32, true}, {"eight bytes", 64, true}, {"sixteen bytes", 128, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Maps built for a count keep the integer-field description of a default map.
        PhysicalDriveMap map(c.driveCount);
        map.Load(source);
        std::vector<unsigned char> expected(map.ByteLength(), 0);
        if (c.copied) {
            expected.assign(source, source + map.ByteLength());
        }
        EXPECT_EQ(bytesOf(map), expected);

        unsigned char destination[16] = {};
        // Inverting makes the map differ from its source before it is stored: 0x11 becomes 0xEE. A
        // map that was not loaded becomes all ones, so a destination still at 0 proves that CopyTo
        // wrote nothing.
        map.Invert();
        map.CopyTo(destination);
        EXPECT_EQ(destination[0], c.copied ? static_cast<unsigned char>(~source[0]) : 0);
    }
}

TEST(DriveMapTest, ConfiguredLogicalDriveCountTakesTheExtendedCountBehindTheMark)
{
    struct Case {
        const char *name;
        uint8_t byteZero;
        uint16_t extendedCount;
        uint32_t replyLength;
        unsigned short expected;
    };
    // Byte 0 is the count unless it is 0xFF, so 0xFE gives 254 and the 300 is ignored. When the
    // reply is too short to hold the 16-bit count, the 0xFF itself is taken, giving 255.
    const Case cases[] = {
        {"count in byte 0", 0xFE, 300, 512, 254},
        {"0xFF marks the 16-bit count", 0xFF, 300, 512, 300},
        {"no count at all", 0x00, 300, 512, 0},
        {"extended count beyond a short reply", 0xFF, 300, 100, 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *bytes = new unsigned char[512]();
        bytes[0] = c.byteZero;
        // Low byte first: 300 is 0x012C, so byte 154 gets 0x2C and byte 155 gets 0x01. The buffer
        // is 512 bytes in each case; only the length handed over with it shrinks to 100.
        bytes[154] = static_cast<unsigned char>(c.extendedCount);
        bytes[155] = static_cast<unsigned char>(c.extendedCount >> 8);
        const Common::copy_ptr<_IDENTIFY_CONTROLLER> reply(bytes, c.replyLength);
        EXPECT_EQ(static_cast<unsigned short>(ConfiguredLogicalDriveCount(reply)), c.expected);
    }
}

} // namespace
