// Writes on the whole library's twelve-drive controller that another host configures too: a change
// that host makes just before a request of the write is never undone by the write, a write the
// controller refuses has the tree read again, and asked once more the write finishes the job or
// says why.
#include "tests/operations/configuration/ArrayCreationScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/operations/configuration/OtherHost.h"
#include "tests/operations/configuration/WholeLibraryScene.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/WriteAutoConfigureStorage.h"
#include "operations/configuration/WriteCreateLogicalDrive.h"
#include "operations/configuration/WriteExpandArray.h"
#include "operations/configuration/WriteMoveArray.h"
#include "operations/configuration/WriteConfigureUnassignedPhysicalDrive.h"
#include "operations/configuration/WriteManageArrayAccelerator.h"

#include "core/Vocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/LogicalDriveCreationVocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using ConfigurationScene::perform;
using ConfigurationScene::text;
using LogicalDriveFleet::logicalDrive;

constexpr uint8_t kSenseCache = 0xC1;

// ctl0 with twelve equal drives and a cache: logical drive 0 (RAID 1) on drives 0 and 1, 5 (RAID 1)
// on 2 and 3, 7 (RAID 0) on 9, 10 and 11; drives 4 to 8 unassigned.
void discoverTwelveDrives()
{
    WholeLibraryScene::discover(ArrayCreationScene::fleetWith(
        ArrayCreationScene::equalDrives(12),
        logicalDrive(0, "[0, 1]", 2, 0) + ", " + logicalDrive(5, "[2, 3]", 2, 0) + ", " +
            logicalDrive(7, "[9, 10, 11]", 0, 0),
        R"(, "cache": {"memoryMB": 256, "readPercent": 50, "batteries": 1})"));
}

Core::DevicePtr logicalDriveNumbered(unsigned number)
{
    return deviceWith(ATTR_VALUE_TYPE_LOGICAL_DRIVE, ATTR_NAME_DRIVE_NUMBER, std::to_string(number));
}

std::string acceleratorOf(unsigned number)
{
    const Core::DevicePtr drive = logicalDriveNumbered(number);
    return drive.get() == nullptr ? "(no drive)" : attribute(drive, ATTR_NAME_ARRAY_ACCELERATOR);
}

// Another host makes logical drive 1 on drives 4 and 5, its cache on, just before the write reads
// the cache configuration: the write turns on logical drive 5's accelerator, and leaves the other
// host's drive, which the tree lacks, as the controller has it.
TEST(OtherHostWrite, TheAcceleratorKeepsTheCacheOfALogicalDriveTheTreeLacks)
{
    struct Case {
        const char *name;
        int action;
    };
    const Case cases[] = {
        {"on outright", Core::DeviceOperation::ACTION_ABSOLUTE},
        {"on over the current state", Core::DeviceOperation::ACTION_ADD},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverTwelveDrives();
        ASSERT_EQ(acceleratorOf(5), ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED);
        OtherHost::before({.device = "ctl0", .controlCode = OSTREL_CONTROL_BMIC, .code = kSenseCache},
                          [](void *controller) { OtherHost::makes(controller, 1, {4, 5}); });
        const Core::DeviceOperationPtr operation(new Operations::WriteManageArrayAccelerator());
        operation->AddArgument(static_cast<Core::DeviceOperation::EnAction>(c.action), ATTR_NAME_UNIQUE_ID,
                               Core::AttributeValue(attribute(logicalDriveNumbered(5), ATTR_NAME_UNIQUE_ID).c_str()));

        const Core::OperationReturn result = firstController()->Perform(operation);

        OstrelSim::clearFaults();
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        reenumerate();
        EXPECT_EQ(acceleratorOf(1), ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED) << "the other host's drive";
        EXPECT_EQ(acceleratorOf(5), ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED);
    }
}

Core::OperationReturn configureUnassignedDrives()
{
    return perform(firstController(), new Operations::WriteConfigureUnassignedPhysicalDrive(),
                   {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
}

Core::OperationReturn autoConfigure()
{
    return perform(firstController(), new Operations::WriteAutoConfigureStorage(), {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
}

// Another host frees drives 2 and 3 (deletes logical drive 5) before the write's first request, or
// takes drives 4 and 5 (makes logical drive 1) as the write reads the controller after the pass
// that planned drive 4, drive 5 being planned with 6. A pass's progress is measured against the reading it
// follows, not the tree before the first pass: the drives freed are planned too, and so is a drive
// whose plan another host's drive undid. The write answers success with no drive left unassigned.
TEST(OtherHostWrite, ConfiguringUnassignedDrivesPlansWhatTheControllersReadingLeaves)
{
    struct Case {
        const char *name;
        OstrelSim::Match before;
        uint32_t passing;
        std::function<void(void *)> change;
        std::function<Core::OperationReturn()> write;
    };
    const auto freeDrives2And3 = [](void *controller) { OtherHost::deletes(controller, 5); };
    const auto takeDrives4And5 = [](void *controller) { OtherHost::makes(controller, 1, {4, 5}); };
    // The first request of each reading of the controller.
    const OstrelSim::Match reading{.device = "ctl0", .controlCode = 0x8002, .code = 2};
    const Case cases[] = {
        {"configure unassigned drives after another host freed drives", {.device = "ctl0"}, 0, freeDrives2And3,
         configureUnassignedDrives},
        {"automatic configuration after another host freed drives", {.device = "ctl0"}, 0, freeDrives2And3,
         autoConfigure},
        {"configure unassigned drives as another host takes drives", reading, 2, takeDrives4And5,
         configureUnassignedDrives},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverTwelveDrives();
        OtherHost::before(c.before, c.change, c.passing);

        const Core::OperationReturn result = c.write();

        OstrelSim::clearFaults();
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(ArrayCreationScene::drivesOfType(ATTR_VALUE_DRIVE_TYPE_UNASSIGNED), "");
        reenumerate();
        EXPECT_EQ(ArrayCreationScene::drivesOfType(ATTR_VALUE_DRIVE_TYPE_UNASSIGNED), "");
    }
}

Core::DevicePtr arrayOf(unsigned logicalDrive)
{
    return logicalDriveNumbered(logicalDrive)->GetParent();
}

std::pair<const char *, std::string> physicalDrive(int number)
{
    return {ATTR_NAME_UNIQUE_ID, ArrayCreationScene::driveId(number)};
}

// Another host makes logical drive 1 on drives 6 and 7 just before the write sends the configuration
// that lays logical drive 5 onto them, which the controller then refuses. The answer keeps the
// controller's status and says that the write was refused, and the tree is read again: asked once
// more, the write is refused before anything is sent, the drives being another host's.
TEST(OtherHostWrite, AWriteTheControllerRefusesSaysSoAndHasTheTreeReadAgain)
{
    struct Case {
        const char *name;
        Core::DeviceOperation *(*write)();
        std::vector<std::pair<const char *, std::string>> arguments;
    };
    const Case cases[] = {
        {"move logical drive 5's array to drives 6 and 7", [] -> Core::DeviceOperation * {
             return new Operations::WriteMoveArray();
         }, {}},
        {"expand logical drive 5's array with drives 6 and 7", [] -> Core::DeviceOperation * {
             return new Operations::WriteExpandArray();
         }, {{ATTR_NAME_EXPAND_TYPE, ATTR_VALUE_EXPAND_TYPE_ORIGINAL}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discoverTwelveDrives();
        OtherHost::before(
            {.device = "ctl0", .controlCode = OSTREL_CONTROL_BMIC, .code = LogicalDriveFleet::kChangeConfiguration},
            [](void *controller) { OtherHost::makes(controller, 1, {6, 7}); });
        std::vector<std::pair<const char *, std::string>> arguments = c.arguments;
        arguments.push_back(physicalDrive(6));
        arguments.push_back(physicalDrive(7));

        const Core::OperationReturn result = perform(arrayOf(5), c.write(), arguments);

        OstrelSim::clearFaults();
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_INVALID_FIELD_IN_PARAMETER_LIST);
        EXPECT_EQ(text(result, ATTR_NAME_OPERATION_FAILURE_REASON), ATTR_VALUE_OPERATION_FAILURE_REASON_WRITE_REFUSED);
        ASSERT_NE(logicalDriveNumbered(1).get(), nullptr) << "the tree read again";
        EXPECT_EQ(ArrayCreationScene::drivesOfType(ATTR_VALUE_DRIVE_TYPE_UNASSIGNED), "4 5 8");

        OstrelSim::clearRequestLog();
        const Core::OperationReturn again = perform(arrayOf(5), c.write(), arguments);

        EXPECT_EQ(text(again, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_ARGUMENT_INVALID);
        EXPECT_EQ(text(again, ATTR_NAME_ARGUMENT_NAME), ATTR_NAME_UNIQUE_ID);
        EXPECT_TRUE(LogicalDriveFleet::logicalDriveCommands().empty());
    }
}

Core::OperationReturn createOnLogicalDrive5sArray(const char *volumes = "1")
{
    return perform(arrayOf(5), new Operations::WriteCreateLogicalDrive(),
                   {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1},
                    {ATTR_NAME_STRIPE_SIZE, "16"},
                    {ATTR_NAME_USEABLE_BLOCKS, "65280"},
                    {ATTR_NAME_VOLUMES_TO_CREATE, volumes}});
}

const OstrelSim::Match kSetConfiguration{
    .device = "ctl0", .controlCode = OSTREL_CONTROL_BMIC, .code = LogicalDriveFleet::kSetConfiguration};
const OstrelSim::Match kSenseConfiguration{
    .device = "ctl0", .controlCode = OSTREL_CONTROL_BMIC, .code = LogicalDriveFleet::kSenseConfiguration};

void refuse(const OstrelSim::Match &match)
{
    OstrelSim::injectFault({.match = match, .scsiStatus = 2, .sense = {5, 0x26, 0}});
}

// A create whose configuration the controller refuses reads the number back; where that read is
// refused too, the answer names it and its device, as every refused read of a write does, and the
// tree is read again (it shows the drive another host made meanwhile).
TEST(OtherHostWrite, ACreateNamesAReadBackTheControllerRefused)
{
    discoverTwelveDrives();
    const std::string controllerId = attribute(firstController(), ATTR_NAME_UNIQUE_ID);
    OtherHost::before(kSetConfiguration, [](void *controller) {
        OtherHost::makes(controller, 2, {6, 7});
        refuse(kSetConfiguration);
        refuse(kSenseConfiguration);
    });

    const Core::OperationReturn result = createOnLogicalDrive5sArray();

    OstrelSim::clearFaults();
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_EQ(text(result, ATTR_NAME_REFUSED_READ).rfind("BMIC 0x50 index 1: ", 0), 0u) << text(result, ATTR_NAME_REFUSED_READ);
    EXPECT_EQ(text(result, ATTR_NAME_REFUSED_DEVICE), controllerId + ",LD:1");
    EXPECT_EQ(text(result, ATTR_NAME_DRIVE_NUMBER), "(absent)");
    EXPECT_NE(logicalDriveNumbered(2).get(), nullptr) << "the tree read again";
}

// Two hosts plan the same drives at once: the other host makes logical drive 1 on the drives and
// at the offset the create planned, with a signature of its own, just before the create's
// configuration, which the controller then refuses. Only the signature tells the two apart: the
// drive is not named as the create's, the number is taken, and the tree is read again.
TEST(OtherHostWrite, ACreateNamesAsMadeOnlyTheDriveThatCarriesItsSignature)
{
    discoverTwelveDrives();
    static uint32_t offset = 0;
    offset = static_cast<uint32_t>(std::stoul(attribute(arrayOf(5), ATTR_NAME_NEXT_DATA_OFFSET)));
    OtherHost::before(kSetConfiguration, [](void *controller) {
        OtherHost::makes(controller, 1, {2, 3}, 0x0BADF00D, offset);
        refuse(kSetConfiguration);
    });

    const Core::OperationReturn result = createOnLogicalDrive5sArray();

    OstrelSim::clearFaults();
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_EQ(text(result, ATTR_NAME_OPERATION_FAILURE_REASON), ATTR_VALUE_OPERATION_FAILURE_REASON_NO_DRIVES);
    EXPECT_EQ(text(result, ATTR_NAME_DRIVE_NUMBER), "(absent)");
    ASSERT_NE(logicalDriveNumbered(1).get(), nullptr) << "the tree read again";
    EXPECT_EQ(attribute(logicalDriveNumbered(1), ATTR_NAME_DATA_OFFSET), std::to_string(offset));
}

// A create of two logical drives finds the second number, free in the tree, taken by another
// host's drive made just before the write reads it: nothing is sent, the answer says that the
// number is taken, and the tree is read again, as for the first number.
TEST(OtherHostWrite, ACreateOfSeveralDrivesFindingALaterNumberTakenSendsNothing)
{
    discoverTwelveDrives();
    OtherHost::before({.device = "ctl0",
                       .controlCode = OSTREL_CONTROL_BMIC,
                       .code = LogicalDriveFleet::kSenseConfiguration,
                       .index = 2},
                      [](void *controller) { OtherHost::makes(controller, 2, {6, 7}); });

    const Core::OperationReturn result = createOnLogicalDrive5sArray("2");

    OstrelSim::clearFaults();
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_EQ(text(result, ATTR_NAME_OPERATION_FAILURE_REASON), ATTR_VALUE_OPERATION_FAILURE_REASON_NO_DRIVES);
    EXPECT_EQ(text(result, ATTR_NAME_DRIVE_NUMBER), "(absent)");
    const std::vector<std::string> sent = LogicalDriveFleet::logicalDriveCommands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(),
                         LogicalDriveFleet::command(LogicalDriveFleet::kSetConfiguration, 1)),
              0);
    EXPECT_EQ(logicalDriveNumbered(1).get(), nullptr);
    EXPECT_NE(logicalDriveNumbered(2).get(), nullptr) << "the tree read again";
}

} // namespace
