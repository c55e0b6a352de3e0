#include "tests/operations/configuration/ArrayCreationScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/ControllerConfiguration.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/configuration/WriteAutoConfigureStorage.h"
#include "operations/configuration/WriteConfigureUnassignedPhysicalDrive.h"
#include "operations/configuration/WriteCreateArray.h"

#include "core/DeviceOperationRegistry.h"
#include "core/Vocabulary.h"
#include "schema/Array.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using ArrayCreationScene::arrayDrives;
using ArrayCreationScene::Drive;
using ArrayCreationScene::equalDrives;

// Drives 0 and 1 hold logical drive 0 of one cylinder, so array 0 has room left.
const std::string kRoomyArray = LogicalDriveFleet::logicalDrive(0, "[0, 1]", 2, 0);

// Configure unused space is a stand-in that records what it is asked.
class AutoConfigureStorage : public ArrayCreationScene::Test {
protected:
    void discover(const std::vector<Drive> &drives, const std::string &logicalDrives = "")
    {
        ArrayCreationScene::Test::discover(drives, logicalDrives, "", true);
    }

    Core::OperationReturn configure(const std::vector<std::pair<const char *, std::string>> &arguments)
    {
        return perform(controller_, new Operations::WriteAutoConfigureStorage(), arguments);
    }
};

// Room in an array comes first; without it the answer is that of configuring unassigned drives.
TEST_F(AutoConfigureStorage, IsOfferedForRoomInAnArrayOrDrivesForANewOne)
{
    struct Case {
        const char *name;
        std::vector<Drive> drives;
        std::string logicalDrives;
        bool full;
        bool remote;
        const char *reason;
    };
    const Case cases[] = {
        {"unassigned drives", equalDrives(2), "", false, false, "available"},
        {"an array with room", equalDrives(2), kRoomyArray, false, false, "available"},
        {"a full array", equalDrives(2), kRoomyArray, true, false,
         ATTR_VALUE_UNAVAILABLE_REASON_UNASSIGNED_DRIVES_FOR_CREATION_NOT_AVAILABLE},
        {"a remote array with room", equalDrives(2), kRoomyArray, false, true, "available"},
        {"a remote full array", equalDrives(3), kRoomyArray, true, true, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discover(c.drives, c.logicalDrives);
        for (const Core::DevicePtr &array : devicesOfType(ATTR_VALUE_TYPE_ARRAY))
            if (c.full)
                set(array, ATTR_NAME_FREE_BLOCKS, "0");
        if (c.remote)
            set(controller_, ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE);
        EXPECT_EQ(reasonOf(Operations::WriteAutoConfigureStorage().GetFilter()->Apply(controller_)), c.reason);
    }
}

TEST_F(AutoConfigureStorage, DescribesTheLevelsOfTheUnassignedDrivesWhileThereAreAny)
{
    discover(equalDrives(3));
    const std::string levels =
        ArrayCreationScene::described(Operations::WriteConfigureUnassignedPhysicalDrive().GetCapability(controller_));
    ASSERT_NE(levels, "");
    EXPECT_EQ(ArrayCreationScene::described(Operations::WriteAutoConfigureStorage().GetCapability(controller_)),
              levels);

    // The stand-in for filling unused space describes no argument.
    discover(equalDrives(2), kRoomyArray);
    EXPECT_EQ(ArrayCreationScene::described(Operations::WriteAutoConfigureStorage().GetCapability(controller_)), "");
}

// The first stage makes the arrays, the second is asked once per array, in array order, with the
// level given, or with "Any" while unassigned drives could still form an array.
TEST_F(AutoConfigureStorage, MakesArraysThenFillsEachOfThem)
{
    struct Case {
        const char *name;
        std::vector<Drive> drives;
        std::string logicalDrives;
        std::vector<std::pair<const char *, std::string>> arguments;
        std::vector<std::string> arrays;
        std::vector<std::string> filled;
    };
    const std::string raid1 = std::string(" ") + ATTR_NAME_RAID + "=" + ATTR_VALUE_RAID_1;
    const Case cases[] = {
        {"four drives for RAID 1",
         equalDrives(4),
         "",
         {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}},
         {"2 3", "0 1"},
         {"array 0" + raid1, "array 1" + raid1}},
        {"no level: the empty text", equalDrives(2), "", {}, {"0 1"}, {std::string("array 0 ") + ATTR_NAME_RAID + "="}},
        {"a drive left that no array takes",
         {{0, "SAS", 1000000}, {1, "SAS", 1000000}, {2, "9", 1000000}},
         "",
         {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}},
         {"0 1"},
         {std::string("array 0 ") + ATTR_NAME_RAID + "=Any"}},
        {"every drive in an array already",
         equalDrives(2),
         kRoomyArray,
         {{ATTR_NAME_RAID, ATTR_VALUE_RAID_5}},
         {"0 1"},
         {std::string("array 0 ") + ATTR_NAME_RAID + "=" + ATTR_VALUE_RAID_5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discover(c.drives, c.logicalDrives);

        const Core::OperationReturn result = configure(c.arguments);

        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(text(result, ATTR_NAME_OPERATION_NAME), OPERATION_WRITE_AUTO_CONFIGURE_STORAGE);
        EXPECT_EQ(arrayDrives(), c.arrays);
        EXPECT_EQ(ArrayCreationScene::unusedSpaceRequests(), c.filled);
    }
}

// A failure in the second stage ends the run there: later arrays are not asked, and the arrays of
// the first stage, on which no logical drive was made, are taken back with their drives.
TEST_F(AutoConfigureStorage, StopsAtTheFirstArrayThatFails)
{
    discover(equalDrives(4));
    ArrayCreationScene::unusedSpaceAnswers() = {ATTR_VALUE_STATUS_FAILURE};

    const Core::OperationReturn result = configure({{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});

    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_EQ(arrayDrives(), std::vector<std::string>{});
    EXPECT_EQ(ArrayCreationScene::drivesOfType(ATTR_VALUE_DRIVE_TYPE_UNASSIGNED), "0 1 2 3");
    EXPECT_EQ(ArrayCreationScene::unusedSpaceRequests(),
              std::vector<std::string>{std::string("array 0 ") + ATTR_NAME_RAID + "=" + ATTR_VALUE_RAID_1});
}

// The arrays of the first stage go with their spares when the second stage fails, and an array that
// a caller planned before the run stays as it was, holding its drives.
TEST_F(AutoConfigureStorage, TakesBackItsOwnArraysWithTheirSparesAndKeepsACallersPlan)
{
    discover(equalDrives(8));
    ASSERT_EQ(text(perform(controller_, new Operations::WriteCreateArray(),
                           {{ATTR_NAME_UNIQUE_ID, ArrayCreationScene::driveId(0)},
                            {ATTR_NAME_UNIQUE_ID, ArrayCreationScene::driveId(1)}}),
                   ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_SUCCESS);
    ArrayCreationScene::unusedSpaceAnswers() = {ATTR_VALUE_STATUS_FAILURE};

    const Core::OperationReturn result =
        configure({{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}, {ATTR_NAME_ASSIGN_SPARE, ATTR_VALUE_ASSIGN_SPARE_TRUE}});

    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_EQ(arrayDrives(), std::vector<std::string>{"0 1"});
    EXPECT_EQ(ArrayCreationScene::drivesOfType(ATTR_VALUE_DRIVE_TYPE_DATA), "0 1");
    EXPECT_EQ(ArrayCreationScene::drivesOfType(ATTR_VALUE_DRIVE_TYPE_UNASSIGNED), "2 3 4 5 6 7");
}

} // namespace

namespace {

// A host that attached configure unused space on arrays but not the create it runs.
void withdrawCreate()
{
    Core::OperationList *operations = DeviceOperationRegistry<Schema::Array>::GetOperationList();
    for (auto it = operations->begin(); it != operations->end();)
        it = (*it)->OperationName() == OPERATION_WRITE_CREATE_LOGICAL_DRIVE ? operations->erase(it) : std::next(it);
    reenumerate();
}

// The twelve equal drives beside the room of array 0 make five mirrored arrays, and the run can
// write a logical drive on only some of them, or on none. A success would claim drives for arrays
// the controller never holds: the run fails saying why, names the logical drives it made, and
// leaves no array of its own without one, its drives unassigned again, also once the tree is read.
TEST_F(AutoConfigureStorage, FailsAndTakesBackTheArraysItCouldNotFill)
{
    struct Case {
        const char *name;
        std::string controllerKeys;
        std::function<void()> host;
        const char *reason;
        const char *made;
        std::vector<std::string> arrays;
        const char *unassigned;
    };
    const Case cases[] = {
        {"a controller of three logical drives",
         R"(, "maxLogicalDrives": 3)",
         [] {},
         ATTR_VALUE_UNAVAILABLE_REASON_MAX_LOGICAL_DRIVE_COUNT_REACHED,
         "1, 2",
         {"0 1", "10 11"},
         "2 3 4 5 6 7 8 9"},
        {"a host that offers no create",
         "",
         withdrawCreate,
         ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED,
         "(absent)",
         {"0 1"},
         "2 3 4 5 6 7 8 9 10 11"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ArrayCreationScene::Test::discover(equalDrives(12), kRoomyArray, c.controllerKeys);
        c.host();

        const Core::OperationReturn result = configure({{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});

        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
        EXPECT_EQ(text(result, ATTR_NAME_UNAVAILABLE_REASON), c.reason);
        EXPECT_EQ(text(result, ATTR_NAME_DRIVE_NUMBER), c.made);
        EXPECT_EQ(ControllerConfiguration::configuration().find("without logical drives"), std::string::npos)
            << ControllerConfiguration::configuration();
        EXPECT_EQ(arrayDrives(), c.arrays);
        EXPECT_EQ(ArrayCreationScene::drivesOfType(ATTR_VALUE_DRIVE_TYPE_UNASSIGNED), c.unassigned);
        reenumerate();
        EXPECT_EQ(arrayDrives(), c.arrays);
        EXPECT_EQ(ArrayCreationScene::drivesOfType(ATTR_VALUE_DRIVE_TYPE_UNASSIGNED), c.unassigned);
    }
}

// With the operations themselves: the arrays are made, each is filled with logical drives of the
// level, written to the controller, and nothing is left to configure.
TEST_F(AutoConfigureStorage, LeavesEveryDriveInAFullArray)
{
    struct Case {
        const char *name;
        int drives;
        const char *raid;
        std::vector<std::string> arrays;
    };
    const Case cases[] = {
        {"four drives for RAID 5", 4, ATTR_VALUE_RAID_5, {"0 1 2 3"}},
        {"six drives for RAID 1", 6, ATTR_VALUE_RAID_1, {"4 5", "2 3", "0 1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ArrayCreationScene::Test::discover(equalDrives(c.drives));

        const Core::OperationReturn result = configure({{ATTR_NAME_RAID, c.raid}});

        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        reenumerate();
        EXPECT_EQ(arrayDrives(), c.arrays);
        const Core::DeviceList logicalDrives = devicesOfType(ATTR_VALUE_TYPE_LOGICAL_DRIVE);
        EXPECT_GE(logicalDrives.size(), c.arrays.size());
        for (const Core::DevicePtr &drive : logicalDrives)
            EXPECT_EQ(attribute(drive, ATTR_NAME_RAID), c.raid);
        for (const Core::DevicePtr &array : devicesOfType(ATTR_VALUE_TYPE_ARRAY))
            EXPECT_TRUE(array->BeginChildren() != array->EndChildren()) << attribute(array, ATTR_NAME_ARRAY_NUMBER);
        EXPECT_EQ(reasonOf(Operations::WriteAutoConfigureStorage().GetFilter()->Apply(controller_)),
                  ATTR_VALUE_UNAVAILABLE_REASON_UNASSIGNED_DRIVES_FOR_CREATION_NOT_AVAILABLE);
    }
}

} // namespace
