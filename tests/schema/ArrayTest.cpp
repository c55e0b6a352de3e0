/*
 * Checks arrays on their own, without a controller or a discovery: what makes two of them the
 * same, how their drive maps accept changes, what a clone shares with its source and how a mixing
 * code is decoded. The helpers build arrays whose four further drive maps hold one distinct drive
 * apiece, so a map that ended up in the wrong place would show.
 */
#include "SchemaTestSupport.h"

#include "commands/LogicalDriveMap.h"
#include "commands/PhysicalDriveMap.h"
#include "schema/Array.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using Schema::Array;
using SchemaTest::as;

// The drive count is the width of the map and takes part in the comparison: drives 0 and 1 in a
// map of 256 do not equal the same drives in one of 128.
PhysicalDriveMap drives(std::initializer_list<unsigned> numbers, uint32_t driveCount = 128)
{
    PhysicalDriveMap map(driveCount);
    for (unsigned number : numbers)
        map.SetBit(number, true);
    return map;
}

Core::DevicePtr makeArray(unsigned short number, const PhysicalDriveMap &dataDrives,
                          const Array::LogicalDriveRecordList &records = Array::LogicalDriveRecordList())
{
    // Logical drive 0 is set whatever records are passed, so the map and the records are
    // independent in these tests.
    LogicalDriveMap logicalDrives;
    logicalDrives.SetBit(0, true);
    return Core::DevicePtr(
        new Array(number, logicalDrives, dataDrives, drives({5}), drives({6}), drives({7}), drives({8}), records));
}

TEST(ArrayTest, IsRecognisedByItsDataDrivesAlone)
{
    struct Case {
        const char *name;
        Core::DevicePtr other;
        bool same;
    };
    // The last case carries the array type value but is not an Array object, so the type text
    // alone is not enough for a match.
    const Case cases[] = {
        {"same data drives, another number", makeArray(4, drives({0, 1})), true},
        {"same number, other data drives", makeArray(3, drives({0, 2})), false},
        {"same bits in a longer map", makeArray(3, drives({0, 1}, 256)), false},
        {"another type", Core::DevicePtr(new SchemaTest::PlainDevice("a", ATTR_VALUE_TYPE_ARRAY)), false},
    };
    Core::DevicePtr made = makeArray(3, drives({0, 1}));
    EXPECT_STREQ(made->GetAttribute(ATTR_NAME_ARRAY_NUMBER).c_str(), "3");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(made->IsSameDevice(c.other.get()), c.same);
    }
}

TEST(ArrayTest, LogicalDrivesBeyondTheMapChangeNothing)
{
    Core::DevicePtr made = makeArray(0, drives({0}));
    Array &typed = as<Array>(made);
    const LogicalDriveMap before = typed.GetLogicalDrives();
    // The default map takes the numbers 0 to 31. Number 32 is the first one past its end and is
    // ignored without an error, while 31 below is still accepted.
    typed.AddLogicalDrive(32);
    EXPECT_TRUE(typed.GetLogicalDrives() == before);
    typed.AddLogicalDrive(31);
    EXPECT_TRUE(typed.GetLogicalDrives().IsSet(31));
    typed.RemoveLogicalDrive(31);
    EXPECT_TRUE(typed.GetLogicalDrives() == before);
    typed.RemoveLogicalDrive(0);
    EXPECT_EQ(typed.GetLogicalDrives().Count(), 0u);
}

TEST(ArrayTest, SpareDrivesAreReplacedByACopy)
{
    Core::DevicePtr made = makeArray(0, drives({0}));
    PhysicalDriveMap spares = drives({9, 10});
    as<Array>(made).SetSpareDrives(spares);
    // Changing the caller's map after the call shows whether the array kept its own copy: drive 11
    // must not appear in it.
    spares.SetBit(11, true);
    EXPECT_TRUE(as<Array>(made).GetSpareDrives() == drives({9, 10}));
}

TEST(ArrayTest, CloneHasMapsRecordsAndMarkOfItsOwn)
{
    Array::LogicalDriveRecord record;
    record.driveNumber = 2;
    record.accessName = "E:";
    Array::LogicalDriveRecordList records;
    records.push_back(record);
    Core::DevicePtr made = makeArray(1, drives({0, 1}), records);
    as<Array>(made).SetPending(true);
    Core::DevicePtr clone = made->Clone();
    Array &copy = as<Array>(clone);
    EXPECT_TRUE(copy.IsPending());
    EXPECT_EQ(copy.GetArrayNumber(), 1);
    // Drive 8 is what makeArray puts in the last of its fixed maps.
    EXPECT_TRUE(copy.GetFailedDrives() == drives({8}));
    ASSERT_EQ(copy.GetLogicalDriveRecords().size(), 1u);
    EXPECT_STREQ(copy.GetLogicalDriveRecords().begin()->accessName.c_str(), "E:");
    // GetDataDrives gives access to the clone's own map, so this write would reach the source if
    // the two shared storage. Drive 5 is not among the source's data drives 0 and 1.
    copy.GetDataDrives().SetBit(5, true);
    EXPECT_FALSE(as<Array>(made).GetDataDrives().IsSet(5));
}

TEST(ArrayTest, DriveTypeMixing)
{
    struct Case {
        unsigned char code;
        const char *expected;
    };
    // Code 4 is the first one without a meaning of its own and falls back to the same answer as
    // code 0, the strictest one.
    const Case cases[] = {
        {0, ATTR_VALUE_DRIVE_TYPE_MIXING_NOT_ALLOWED}, {1, ATTR_VALUE_DRIVE_TYPE_MIXING_NO_RESTRICTION},
        {2, ATTR_VALUE_DRIVE_TYPE_MIXING_SAS_ONLY},    {3, ATTR_VALUE_DRIVE_TYPE_MIXING_SATA_ONLY},
        {4, ATTR_VALUE_DRIVE_TYPE_MIXING_NOT_ALLOWED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_STREQ(Array::DecodeDriveTypeMixing(c.code).c_str(), c.expected);
    }
}

} // namespace
