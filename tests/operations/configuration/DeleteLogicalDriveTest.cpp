#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/ControllerDefaultStandIns.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/WriteDeleteLogicalDrive.h"

#include "core/AttributePublisher.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/InitiatorVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/Vocabulary.h"

#include "core/DeviceAssociation.h"
#include "operations/common/AssociationVocabulary.h"
#include "schema/Array.h"
#include "schema/PhysicalDrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;

// The array of the fleet with the three default operations the controller offers here.
Core::DevicePtr arrayOfferingDefaults(const std::string &fleet)
{
    attachArraysAndLogicalDrives();
    ControllerDefaultStandIns::offerOnControllers();
    return discoveredArray(fleet);
}

// Deletes the drive with this number and returns the operation's result. The log is cleared just
// before, so layoutCommands afterwards sees this deletion alone.
Core::OperationReturn deleteDrive(int number)
{
    const Core::DevicePtr drive = logicalDriveDevice(number);
    EXPECT_NE(drive.get(), nullptr);
    OstrelSim::clearRequestLog();
    return perform(drive, new Operations::WriteDeleteLogicalDrive());
}

// The logged commands that write a layout, in the order sent; other logical drive commands, such
// as reads of the configuration, are left out. The colon belongs to the prefix so that one opcode
// cannot match a longer one starting with the same digits, as 5 would match 53.
std::vector<std::string> layoutCommands()
{
    std::vector<std::string> sent;
    for (const std::string &entry : logicalDriveCommands())
        if (entry.rfind(std::to_string(kSetConfiguration) + ":", 0) == 0 ||
            entry.rfind(std::to_string(kChangeConfiguration) + ":", 0) == 0)
            sent.push_back(entry);
    return sent;
}

// No drive lies behind the last one, so a single kSetConfiguration is enough and no
// kChangeConfiguration follows.
TEST(DeleteLogicalDrive, TheLastDeleteableDriveGoesWithoutATransformation)
{
    ASSERT_NE(discoveredArray(fleetOf(raid5Drives(3))).get(), nullptr);
    // Confirms the premise: of drives 0 to 2 the array names 2. If it named another, the deletion
    // below would be testing a different path.
    ASSERT_EQ(attribute(*devicesOfType(ATTR_VALUE_TYPE_ARRAY).begin(), ATTR_NAME_LAST_DELETEABLE_LOGICAL_DRIVE), "2");

    EXPECT_EQ(text(deleteDrive(2), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);

    EXPECT_EQ(layoutCommands(), std::vector<std::string>{command(kSetConfiguration, 2)});
    reenumerate();
    readEverything();
    EXPECT_EQ(logicalDriveAttribute(2, ATTR_NAME_DATA_OFFSET), "(no drive)");
    // The drive in front stays where it was.
    EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_DATA_OFFSET), "4080");
}

// The drives behind the deleted one move down but keep their numbers.
TEST(DeleteLogicalDrive, AMiddleDriveLeavesAHoleThatTheFollowingDrivesClose)
{
    ASSERT_NE(discoveredArray(fleetOf(raid5Drives(4))).get(), nullptr);

    EXPECT_EQ(text(deleteDrive(1), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);

    // The lower drive moves first, so neither is written over the other's data.
    EXPECT_EQ(layoutCommands(),
              (std::vector<std::string>{command(kSetConfiguration, 1), command(kChangeConfiguration, 2),
                                        command(kChangeConfiguration, 3)}));
    reenumerate();
    readEverything();
    EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_DATA_OFFSET), "(no drive)");
    EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_DATA_OFFSET), "0");
    // Drive 2 takes over offset 4080, where drive 1 was, and drive 3 follows at 8160, so the space
    // freed ends up behind the last drive.
    EXPECT_EQ(logicalDriveAttribute(2, ATTR_NAME_DATA_OFFSET), "4080");
    EXPECT_EQ(logicalDriveAttribute(3, ATTR_NAME_DATA_OFFSET), "8160");
}

TEST(DeleteLogicalDrive, TheControllersLastDriveTakesTheDefaultsFirst)
{
    ASSERT_NE(arrayOfferingDefaults(fleetOf(raid5Drives(1))).get(), nullptr);

    EXPECT_EQ(text(deleteDrive(0), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);

    // Each entry is the operation's name followed by its arguments as name=value; the spare mode
    // is set without arguments.
    EXPECT_EQ(ControllerDefaultStandIns::performed(),
              (std::vector<std::string>{std::string(OPERATION_WRITE_SET_DRIVE_WRITE_CACHE) + " " +
                                            ATTR_NAME_DRIVE_WRITE_CACHE + "=" + ATTR_VALUE_DRIVE_WRITE_CACHE_DISABLED,
                                        std::string(OPERATION_WRITE_MANAGE_KVZ_STATE) + " " + ATTR_NAME_KVZ_STATE +
                                            "=" + ATTR_VALUE_KVZ_STATE_DISABLED,
                                        OPERATION_WRITE_SET_SPARE_MODE}));
    EXPECT_EQ(layoutCommands(), std::vector<std::string>{command(kSetConfiguration, 0)});
}

// The second of the three defaults fails, so the deletion must stop there: two were performed, no
// layout command went out, and the drive is still found after a new enumeration.
TEST(DeleteLogicalDrive, AFailedDefaultKeepsTheDrive)
{
    ASSERT_NE(arrayOfferingDefaults(fleetOf(raid5Drives(1))).get(), nullptr);
    ControllerDefaultStandIns::answers()[OPERATION_WRITE_MANAGE_KVZ_STATE] = ATTR_VALUE_STATUS_FAILURE;

    EXPECT_EQ(text(deleteDrive(0), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);

    EXPECT_EQ(ControllerDefaultStandIns::performed().size(), 2u) << "the spare mode is not set after the failure";
    EXPECT_TRUE(layoutCommands().empty());
    reenumerate();
    EXPECT_NE(logicalDriveDevice(0).get(), nullptr);
}

// Drive 0 remains after drive 1 goes, so the controller's defaults must not be touched.
TEST(DeleteLogicalDrive, ADriveWithOthersOnTheControllerKeepsItsSettings)
{
    ASSERT_NE(arrayOfferingDefaults(fleetOf(raid5Drives(2))).get(), nullptr);

    EXPECT_EQ(text(deleteDrive(1), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);

    EXPECT_TRUE(ControllerDefaultStandIns::performed().empty());
}

// A spare is of use only to a fault-tolerant drive. Drive 1, RAID 5, is deleted in both cases, and
// the fault tolerance of drive 0 decides whether the spare stays.
TEST(DeleteLogicalDrive, SparesGoBackToTheUnassignedDrivesWhenNoFaultTolerantDriveRemains)
{
    struct Case {
        const char *name;
        int remainingFaultTolerance;
        const char *spareType;
        uint32_t spares;
    };
    const Case cases[] = {
        {"only RAID 0 remains", 0, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED, 0},
        {"a RAID 5 drive remains", 3, ATTR_VALUE_DRIVE_TYPE_SPARE, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr array = discoveredArray(
            fleetOf(logicalDrive(0, "[0, 1, 2]", c.remainingFaultTolerance, 0, 1, R"(, "spares": [3])") + ", " +
                        logicalDrive(1, "[0, 1, 2]", 3, 4080, 1, R"(, "spares": [3])"),
                    4));
        ASSERT_NE(array.get(), nullptr);
        ASSERT_EQ(dynamic_cast<Schema::Array &>(*array).GetSpareDrives().Count(), 1u);
        // The spare as the association discovery links it with.
        Core::DevicePtr spare(new Schema::PhysicalDrive(OstrelDeviceRecord(), 3, 0));
        // The hand-made spare needs a place under the controller, a drive type and an association
        // with the array, because the deletion is expected to update the last two.
        firstController()->AddChildDevice(spare);
        set(spare, ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_SPARE);
        Core::DeviceAssociationPtr spares(new Core::DeviceAssociation(ASSOCIATION_SPARE_DRIVE));
        spares->AddDevice(spare);
        array->AddAssociation(spares);

        EXPECT_EQ(text(deleteDrive(1), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);

        // Three views must agree on the same objects, without a new discovery: the type of the
        // drive, the array's set of spares, and the association, which has to be gone and not
        // merely empty.
        EXPECT_EQ(attribute(spare, ATTR_NAME_DRIVE_TYPE), c.spareType);
        EXPECT_EQ(dynamic_cast<Schema::Array &>(*array).GetSpareDrives().Count(), c.spares);
        EXPECT_EQ(array->HasAssociation(ASSOCIATION_SPARE_DRIVE), c.spares != 0);
    }
}

// Each case changes one condition around a deletion and expects either "available" or the reason
// that blocks it.
TEST(DeleteLogicalDrive, IsOfferedWhereTheArrayCanCloseTheHole)
{
    struct Case {
        const char *name;
        int drive;
        bool moveLun;
        std::vector<std::pair<int, const char *>> driveStatus; // drive, status
        const char *arrayStatus;
        bool lastKnown;
        const char *reason;
    };
    // The cases without move support that use drive 2 would be available on position alone, so
    // their reasons come from the changed status or the missing attribute. A failed drive blocks
    // the deletion of another drive, but not its own.
    const Case cases[] = {
        {"the last deleteable drive needs no move", 2, false, {}, ATTR_VALUE_STATUS_OK, true, "available"},
        {"a middle drive with move support", 1, true, {}, ATTR_VALUE_STATUS_OK, true, "available"},
        {"a middle drive without move support",
         1,
         false,
         {},
         ATTR_VALUE_STATUS_OK,
         true,
         ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED},
        {"a middle drive on an array not OK",
         1,
         true,
         {},
         ATTR_VALUE_STATUS_FAILED,
         true,
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK},
        {"another drive has failed",
         1,
         true,
         {{0, ATTR_VALUE_STATUS_FAILED}},
         ATTR_VALUE_STATUS_OK,
         true,
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_FAILED_LOGICAL_DRIVE},
        {"only the drive itself has failed",
         1,
         true,
         {{1, ATTR_VALUE_STATUS_FAILED}},
         ATTR_VALUE_STATUS_OK,
         true,
         "available"},
        {"a drive is not configured",
         2,
         false,
         {{0, ATTR_VALUE_STATUS_NOT_CONFIGURED}},
         ATTR_VALUE_STATUS_OK,
         true,
         ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_NOT_CONFIGURED},
        {"the array names no last deleteable drive",
         2,
         false,
         {},
         ATTR_VALUE_STATUS_OK,
         false,
         ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN},
    };
    // Every case discovers anew, since the statuses and attributes set below would otherwise carry
    // over into the next one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr array = discoveredArray(fleetOf(raid5Drives(3)));
        ASSERT_NE(array.get(), nullptr);
        if (c.moveLun)
            Core::AttributePublisher::Publish(
                *firstController(),
                Core::PrivateAttribute(ATTR_NAME_MOVE_LUN_SUPPORTED, Common::Any(ATTR_VALUE_MOVE_LUN_SUPPORTED_TRUE)));
        set(firstController(), ATTR_NAME_TRANSFORMATION_CACHE_SIZE, "8");
        set(firstController(), ATTR_NAME_CACHE_STATUS, ATTR_VALUE_CACHE_STATUS_OK);
        for (const auto &[number, status] : c.driveStatus)
            set(logicalDriveDevice(number), ATTR_NAME_STATUS, status);
        set(array, ATTR_NAME_STATUS, c.arrayStatus);
        // Without this attribute the filter cannot tell whether drive 2 is the last one, so it
        // answers with the unknown reason instead of assuming so.
        if (!c.lastKnown)
            set(array, ATTR_NAME_LAST_DELETEABLE_LOGICAL_DRIVE, nullptr);

        const Core::FilterPtr filter = Operations::WriteDeleteLogicalDrive().GetFilter();
        EXPECT_EQ(reasonOf(filter->Apply(logicalDriveDevice(c.drive))), c.reason);
    }
}

} // namespace
