#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/WriteExtendLogicalDrive.h"
#include "operations/configuration/WriteRenumberLogicalDrive.h"
#include "operations/configuration/WriteSetLogicalDriveName.h"

#include "core/Vocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;

// What a host sees of the controller after several changes: each committed change shows in the
// next discovery, none undoes another.
TEST(LogicalDriveRoundTrip, TheNextDiscoveryShowsNewOffsetsSizesNumbersAndLabels)
{
    ASSERT_NE(discoveredArray(fleetOf(raid5Drives(2))).get(), nullptr);
    set(firstController(), ATTR_NAME_TRANSFORMATION_CACHE_SIZE, "8");
    set(firstController(), ATTR_NAME_CACHE_STATUS, ATTR_VALUE_CACHE_STATUS_OK);

    EXPECT_TRUE(
        perform(logicalDriveDevice(0), new Operations::WriteExtendLogicalDrive(), {{ATTR_NAME_USEABLE_BLOCKS, "16320"}})
            .IsSuccess());
    // The extend moved drive 1 up: the next write plans from a tree that shows where it went.
    reenumerate();
    readEverything();
    EXPECT_TRUE(perform(logicalDriveDevice(1), new Operations::WriteSetLogicalDriveName(),
                        {{ATTR_NAME_LOGICAL_DRIVE_NAME, "moved up"}})
                    .IsSuccess());
    EXPECT_TRUE(
        perform(logicalDriveDevice(1), new Operations::WriteRenumberLogicalDrive(), {{ATTR_NAME_DRIVE_NUMBER, "0"}})
            .IsSuccess());
    reenumerate();
    readEverything();

    // The grown drive is number 1 now; the one it pushed up is number 0 and keeps its label.
    EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_USEABLE_BLOCKS), "16320");
    EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_DATA_OFFSET), "0");
    EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_USEABLE_BLOCKS), "8160");
    EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_DATA_OFFSET), "8160");
    EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_LOGICAL_DRIVE_NAME), "moved up");
}

} // namespace
