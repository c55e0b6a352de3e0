// Writes on a controller that another host configures too: just before a write's first request,
// that host deletes or re-makes a logical drive, makes one, or takes a drive. The write sends
// nothing, fails saying what changed, and has the tree read again; asked again, it plans from what
// the controller holds and does the job, or says why not.
#include "tests/operations/configuration/ArrayCreationScene.h"
#include "tests/operations/configuration/ArrayResizeScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/ControllerConfiguration.h"
#include "tests/operations/configuration/ControllerDefaultStandIns.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/operations/configuration/OtherHost.h"
#include "tests/operations/configuration/WholeLibraryScene.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/WriteAutoConfigureStorage.h"
#include "operations/configuration/WriteDeleteLogicalDrive.h"
#include "operations/configuration/WriteExpandArray.h"
#include "operations/configuration/WriteExtendLogicalDrive.h"
#include "operations/configuration/WriteJoinArray.h"
#include "operations/configuration/WriteManageArrayAccelerator.h"
#include "operations/configuration/WriteManageSpareDrive.h"
#include "operations/configuration/WriteMigrateLogicalDrive.h"
#include "operations/configuration/WriteMoveArray.h"
#include "operations/configuration/WriteMoveLogicalDrive.h"
#include "operations/configuration/WriteReenableLogicalDrive.h"
#include "operations/configuration/WriteReplaceArray.h"
#include "operations/configuration/WriteSetLogicalDriveName.h"
#include "operations/configuration/WriteSetSpareMode.h"
#include "operations/configuration/WriteShrinkArray.h"
#include "operations/configuration/WriteSplitArray.h"

#include "core/Vocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/ConfigurationTree.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/SpareVocabulary.h"
#include "operations/configuration/SplitJoinVocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using ArrayResizeScene::arrayOf;
using ArrayResizeScene::physicalDriveId;
using ConfigurationScene::perform;
using ConfigurationScene::text;
using LogicalDriveFleet::logicalDriveDevice;

// ctl0 of twelve equal drives: logical drive 0 (RAID 1) on drives 0 and 1, 5 (RAID 1) on 2 and 3,
// 7 (RAID 0) on 9 to 11; drives 4 to 8 unassigned.
void discoverTwelveDrives()
{
    using LogicalDriveFleet::logicalDrive;
    WholeLibraryScene::discover(ArrayCreationScene::fleetWith(
        ArrayCreationScene::equalDrives(12), logicalDrive(0, "[0, 1]", 2, 0) + ", " + logicalDrive(5, "[2, 3]", 2, 0) +
                                                 ", " + logicalDrive(7, "[9, 10, 11]", 0, 0)));
}

// What the other host does; its logical drives carry a signature of its own.
constexpr uint32_t kOtherHostsSignature = 0x0DDC0FFE;

void remakesFiveOnFourAndFive(void *controller)
{
    OtherHost::deletes(controller, 5);
    OtherHost::makes(controller, 5, {4, 5}, kOtherHostsSignature);
}

void deletesFive(void *controller)
{
    OtherHost::deletes(controller, 5);
}

void sparesSixToZero(void *controller)
{
    OtherHost::addsSpare(controller, 0, 6);
}

void sparesSixToFive(void *controller)
{
    OtherHost::addsSpare(controller, 5, 6);
}

void makesTwentyBesideFive(void *controller)
{
    OtherHost::makes(controller, 20, {2, 3}, kOtherHostsSignature, 8160);
}

void makesOneOnFourAndEight(void *controller)
{
    OtherHost::makes(controller, 1, {4, 8}, kOtherHostsSignature);
}

void remakesSevenAsItWas(void *controller)
{
    OtherHost::remakes(controller, 7, kOtherHostsSignature);
}

void deletesSeven(void *controller)
{
    OtherHost::deletes(controller, 7);
}

void remakesOneAsItWas(void *controller)
{
    OtherHost::remakes(controller, 1, kOtherHostsSignature);
}

// The writes, on the devices the tree shows when they are asked; a write whose device the tree no
// longer shows answers "(no device)".
using Write = std::function<Core::OperationReturn()>;

Core::OperationReturn onDevice(const Core::DevicePtr &device, Core::DeviceOperation *operation,
                               const std::vector<std::pair<const char *, std::string>> &arguments = {})
{
    if (device.get() == nullptr) {
        delete operation;
        return Core::OperationReturn(Common::string("(no device)"));
    }
    return perform(device, operation, arguments);
}

// A write's kind, then drives 6 and 7.
std::vector<std::pair<const char *, std::string>> sixAndSeven(const char *kind, const char *value)
{
    return {{kind, value}, {ATTR_NAME_UNIQUE_ID, physicalDriveId(6)}, {ATTR_NAME_UNIQUE_ID, physicalDriveId(7)}};
}

Core::OperationReturn deleteFive()
{
    return onDevice(logicalDriveDevice(5), new Operations::WriteDeleteLogicalDrive());
}

Core::OperationReturn extendFive()
{
    return onDevice(logicalDriveDevice(5), new Operations::WriteExtendLogicalDrive(),
                    {{ATTR_NAME_USEABLE_BLOCKS, "16320"}});
}

Core::OperationReturn migrateFiveToRaid0()
{
    return onDevice(logicalDriveDevice(5), new Operations::WriteMigrateLogicalDrive(),
                    {{ATTR_NAME_RAID, ATTR_VALUE_RAID_0}, {ATTR_NAME_STRIPE_SIZE, "16"}});
}

Core::OperationReturn expandFiveWithSixAndSeven()
{
    return onDevice(arrayOf(5), new Operations::WriteExpandArray(),
                    sixAndSeven(ATTR_NAME_EXPAND_TYPE, ATTR_VALUE_EXPAND_TYPE_ORIGINAL));
}

Core::OperationReturn moveFiveToSixAndSeven()
{
    return onDevice(arrayOf(5), new Operations::WriteMoveArray(),
                    {{ATTR_NAME_UNIQUE_ID, physicalDriveId(6)}, {ATTR_NAME_UNIQUE_ID, physicalDriveId(7)}});
}

Core::OperationReturn spareEightForFive()
{
    return onDevice(arrayOf(5), new Operations::WriteManageSpareDrive(), {{ATTR_NAME_UNIQUE_ID, physicalDriveId(8)}});
}

Core::OperationReturn acceleratorOnForFive()
{
    const Core::DevicePtr drive = logicalDriveDevice(5);
    return onDevice(drive.get() == nullptr ? drive : firstController(), new Operations::WriteManageArrayAccelerator(),
                    {{ATTR_NAME_UNIQUE_ID, drive.get() == nullptr ? "" : attribute(drive, ATTR_NAME_UNIQUE_ID)}});
}

// The controller offers split mirrors: discovery does not read that it does.
Core::OperationReturn splitFive()
{
    const Core::DevicePtr controller = Operations::FirstArrayControllerBelow(firstController());
    ConfigurationScene::setPrivateText(controller, ATTR_NAME_SPLIT_MIRROR_SUPPORTED,
                                       ATTR_VALUE_SPLIT_MIRROR_SUPPORTED_TRUE);
    ConfigurationScene::setPrivateText(controller, ATTR_NAME_ONLINE_SPLIT_MIRROR_SUPPORTED,
                                       ATTR_VALUE_ONLINE_SPLIT_MIRROR_SUPPORTED_TRUE);
    return onDevice(arrayOf(5), new Operations::WriteSplitArray(), {{ATTR_NAME_UNIQUE_ID, physicalDriveId(2)}});
}

// Logical drive 5's array made anew on drives 6 and 7.
Core::OperationReturn replaceFivesArrayWithSixAndSeven()
{
    return onDevice(arrayOf(5), new Operations::WriteReplaceArray(),
                    sixAndSeven(ATTR_NAME_REPLACE_TYPE, ATTR_VALUE_REPLACE_TYPE_NEW_ARRAY));
}

Core::OperationReturn moveFiveOntoSixAndSeven()
{
    return onDevice(logicalDriveDevice(5), new Operations::WriteMoveLogicalDrive(),
                    sixAndSeven(ATTR_NAME_MOVE_TYPE, ATTR_VALUE_MOVE_TYPE_NEW_ARRAY));
}

// The controller can change an array's capacity: discovery does not read that it can.
Core::OperationReturn shrinkSevenOffEleven()
{
    ConfigurationScene::setPrivateText(firstController(), ATTR_NAME_UFQ_SUPPORTED, ATTR_VALUE_UFQ_SUPPORTED_TRUE);
    return onDevice(
        arrayOf(7), new Operations::WriteShrinkArray(),
        {{ATTR_NAME_SHRINK_TYPE, ATTR_VALUE_SHRINK_TYPE_ORIGINAL}, {ATTR_NAME_UNIQUE_ID, physicalDriveId(11)}});
}

// 5 split at drive 2 into 5 and 1, and the tree read again: the halves the join puts together.
void splitFiveInTwo()
{
    ASSERT_EQ(text(splitFive(), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    ArrayResizeScene::rediscover();
}

Core::OperationReturn joinFiveAndOne()
{
    const Core::DevicePtr other = arrayOf(1);
    return onDevice(other.get() == nullptr ? other : arrayOf(5), new Operations::WriteJoinArray(),
                    {{ATTR_NAME_UNIQUE_ID, other.get() == nullptr ? "" : attribute(other, ATTR_NAME_UNIQUE_ID)}});
}

Core::OperationReturn nameFive()
{
    return onDevice(logicalDriveDevice(5), new Operations::WriteSetLogicalDriveName(),
                    {{ATTR_NAME_LOGICAL_DRIVE_NAME, "backup"}});
}

// Discovery read 5's expansion as failed.
Core::OperationReturn reenableFive()
{
    const Core::DevicePtr drive = logicalDriveDevice(5);
    if (drive.get() != nullptr)
        ConfigurationScene::set(drive, ATTR_NAME_EXPAND_FAILURE, ATTR_VALUE_EXPAND_FAILURE_TRUE);
    return onDevice(drive, new Operations::WriteReenableLogicalDrive());
}

// From legacy spares to predictive rebuild, which empties the spare map of RAID 0 drive 7.
Core::OperationReturn predictiveSpareMode()
{
    const Core::DevicePtr controller = firstController();
    ConfigurationScene::setPrivateText(controller, ATTR_NAME_PREDICTIVE_SPARE_REBUILD_SUPPORTED,
                                       ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_SUPPORTED_TRUE);
    ConfigurationScene::setPrivateText(controller, ATTR_NAME_PREDICTIVE_SPARE_REBUILD,
                                       ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_DISABLED);
    return perform(controller, new Operations::WriteSetSpareMode(),
                   {{ATTR_NAME_SPARE_MODE, ATTR_VALUE_SPARE_MODE_PREDICTIVE_SPARE_REBUILD}});
}

Core::OperationReturn autoConfigure()
{
    return perform(firstController(), new Operations::WriteAutoConfigureStorage(),
                   {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
}

// Each write with each change of the other host just before the write's first request: what the
// write answers it changed, and how the same write answers asked again once the tree is read.
TEST(AnotherHostsChange, TheWriteSendsNothingSaysWhatChangedAndAskedAgainPlansFromTheController)
{
    struct Case {
        const char *name;
        void (*change)(void *controller);
        Write write;
        const char *changed;
        const char *again;
        // What the scene goes through before the other host is about.
        void (*prepare)() = nullptr;
    };
    const char *success = ATTR_VALUE_STATUS_SUCCESS;
    const char *invalid = ATTR_VALUE_STATUS_ARGUMENT_INVALID;
    const char *gone = "(no device)";
    const Case cases[] = {
        // Another host's logical drive at a number the tree knows.
        {"delete 5, made again on 4 and 5", remakesFiveOnFourAndFive, deleteFive,
         "logical drive 5: its signature differs", success},
        {"extend 5, made again", remakesFiveOnFourAndFive, extendFive, "logical drive 5: its signature differs",
         success},
        {"migrate 5, made again", remakesFiveOnFourAndFive, migrateFiveToRaid0,
         "logical drive 5: its signature differs", success},
        {"expand 5's array, 5 made again", remakesFiveOnFourAndFive, expandFiveWithSixAndSeven,
         "logical drive 5: its signature differs", success},
        {"spare for 5's array, 5 made again", remakesFiveOnFourAndFive, spareEightForFive,
         "logical drive 5: its signature differs", success},
        {"accelerator of 5, made again", remakesFiveOnFourAndFive, acceleratorOnForFive,
         "logical drive 5: its signature differs", success},
        {"shrink 7's array, made again", remakesSevenAsItWas, shrinkSevenOffEleven,
         "logical drive 7: its signature differs", success},
        {"replace 5's array, 5 made again", remakesFiveOnFourAndFive, replaceFivesArrayWithSixAndSeven,
         "logical drive 5: its signature differs", success},
        {"move 5, made again", remakesFiveOnFourAndFive, moveFiveOntoSixAndSeven,
         "logical drive 5: its signature differs", success},
        {"join 5 and 1, 1 made again", remakesOneAsItWas, joinFiveAndOne, "logical drive 1: its signature differs",
         invalid, splitFiveInTwo},
        {"name 5, made again", remakesFiveOnFourAndFive, nameFive, "logical drive 5: its signature differs", success},
        {"re-enable 5, made again", remakesFiveOnFourAndFive, reenableFive, "logical drive 5: its signature differs",
         success},
        {"predictive spare mode, 7 made again", remakesSevenAsItWas, predictiveSpareMode,
         "logical drive 7: its signature differs", success},
        // A drive another host took.
        {"expand with 6, a spare of 0", sparesSixToZero, expandFiveWithSixAndSeven,
         "physical drive 6: a spare of logical drive 0", invalid},
        {"move to 6, a spare of 0", sparesSixToZero, moveFiveToSixAndSeven,
         "physical drive 6: a spare of logical drive 0", invalid},
        {"replace with 6, a spare of 0", sparesSixToZero, replaceFivesArrayWithSixAndSeven,
         "physical drive 6: a spare of logical drive 0", invalid},
        {"move 5 to 6, a spare of 0", sparesSixToZero, moveFiveOntoSixAndSeven,
         "physical drive 6: a spare of logical drive 0", invalid},
        {"spare 8, in logical drive 1", makesOneOnFourAndEight, spareEightForFive,
         "physical drive 8: in logical drive 1", invalid},
        // A logical drive the tree lacks on the array's drives, or a spare it lacks.
        {"expand 5's array, 20 beside 5", makesTwentyBesideFive, expandFiveWithSixAndSeven,
         "logical drive 20: not in the tree", success},
        {"spare for 5's array, 20 beside 5", makesTwentyBesideFive, spareEightForFive,
         "logical drive 20: not in the tree", success},
        {"split 5's array, 20 beside 5", makesTwentyBesideFive, splitFive, "logical drive 20: not in the tree",
         success},
        {"split 5's array, given spare 6", sparesSixToFive, splitFive, "logical drive 5: its spares differ", success},
        // A number the write gives that another host has used.
        {"split 5's array into 1, made on 4 and 8", makesOneOnFourAndEight, splitFive,
         "logical drive 1: not in the tree", success},
        // The target gone.
        {"delete 5, deleted", deletesFive, deleteFive, "logical drive 5: not on the controller", gone},
        {"extend 5, deleted", deletesFive, extendFive, "logical drive 5: not on the controller", gone},
        {"migrate 5, deleted", deletesFive, migrateFiveToRaid0, "logical drive 5: not on the controller", gone},
        {"shrink 7's array, 7 deleted", deletesSeven, shrinkSevenOffEleven, "logical drive 7: not on the controller",
         gone},
        {"expand 5's array, 5 deleted", deletesFive, expandFiveWithSixAndSeven,
         "logical drive 5: not on the controller", gone},
        {"move 5's array, 5 deleted", deletesFive, moveFiveToSixAndSeven, "logical drive 5: not on the controller",
         gone},
        {"spare for 5's array, 5 deleted", deletesFive, spareEightForFive, "logical drive 5: not on the controller",
         gone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverTwelveDrives();
        if (c.prepare != nullptr)
            c.prepare();
        OtherHost::before({.device = "ctl0", .controlCode = OSTREL_CONTROL_BMIC},
                          [change = c.change](void *controller) {
                              change(controller);
                              // What the write sends from here on is its own.
                              OstrelSim::clearRequestLog();
                          });
        ControllerDefaultStandIns::performed().clear();

        const Core::OperationReturn result = c.write();

        OstrelSim::clearFaults();
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
        EXPECT_EQ(text(result, ATTR_NAME_OPERATION_FAILURE_REASON),
                  ATTR_VALUE_OPERATION_FAILURE_REASON_CONFIGURATION_CHANGED);
        EXPECT_EQ(text(result, ATTR_NAME_CHANGED_CONFIGURATION), c.changed);
        EXPECT_EQ(ControllerConfiguration::writesSent(), std::vector<std::string>{});
        // The tree was read again: it shows what a fresh discovery finds.
        const std::string shown = ControllerConfiguration::configuration();
        ArrayResizeScene::rediscover();
        EXPECT_EQ(ControllerConfiguration::configuration(), shown);

        EXPECT_EQ(text(c.write(), ATTR_NAME_STATUS), c.again);
    }
}

// Automatic configuration plans arrays of drives 4 to 8, then makes a logical drive in the free room
// of each array the controller holds, reading the controller again after each: its plans outlive
// those readings. Another host makes drive 4 a spare of logical drive 0 as the first is made: no
// logical drive is laid on drive 4, the run says why, and asked again configures what is left.
TEST(AnotherHostsChange, AutomaticConfigurationLaysNoDriveAnotherHostTookAfterItsPlanIntoAnArray)
{
    discoverTwelveDrives();
    OtherHost::before(
        {.device = "ctl0", .controlCode = OSTREL_CONTROL_BMIC, .code = LogicalDriveFleet::kSetConfiguration},
        [](void *controller) { OtherHost::addsSpare(controller, 0, 4); });

    const Core::OperationReturn result = autoConfigure();

    OstrelSim::clearFaults();
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_EQ(text(result, ATTR_NAME_CHANGED_CONFIGURATION), "physical drive 4: a spare of logical drive 0");
    ArrayResizeScene::rediscover();
    EXPECT_EQ(ArrayCreationScene::drivesOfType(ATTR_VALUE_DRIVE_TYPE_SPARE), "4");

    EXPECT_EQ(text(autoConfigure(), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    ArrayResizeScene::rediscover();
    EXPECT_EQ(ArrayCreationScene::drivesOfType(ATTR_VALUE_DRIVE_TYPE_UNASSIGNED), "");
}

} // namespace
