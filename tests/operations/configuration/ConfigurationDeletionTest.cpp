/*
 * Drives the array deletion and clear-configuration operations against a simulated controller and
 * checks what they send and what survives. A test discovers a fleet, performs one operation, then
 * compares the controller defaults performed and the set-configuration commands in the request log
 * with the expected lists, order included. What the log shows has to be read before anything
 * clears it, while the roles of physical drives and the logical drives left come from the device
 * tree and show the outcome only after a reenumeration. The last test performs nothing and asks
 * the operations' filters instead.
 */
#include "tests/operations/configuration/ArrayResizeScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/ControllerDefaultStandIns.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/WriteClearConfiguration.h"
#include "operations/configuration/WriteDeleteArray.h"

#include "core/Filter.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/InitiatorVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/Vocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "core/DeviceOperationRegistry.h"
#include "schema/Array.h"
#include "schema/ArrayController.h"
#include "schema/PhysicalDrive.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;

constexpr uint8_t kWriteBlocks = 0x30;

const std::vector<std::string> kAllDefaults = {
    std::string(OPERATION_WRITE_SET_DRIVE_WRITE_CACHE) + " " + ATTR_NAME_DRIVE_WRITE_CACHE + "=" +
        ATTR_VALUE_DRIVE_WRITE_CACHE_DISABLED,
    std::string(OPERATION_WRITE_MANAGE_KVZ_STATE) + " " + ATTR_NAME_KVZ_STATE + "=" + ATTR_VALUE_KVZ_STATE_DISABLED,
    OPERATION_WRITE_SET_SPARE_MODE};

// The leading comma lets the fragment follow the other members of a logical drive's JSON
// description.
const std::string kBootRecord = R"(, "media": [{"block": 0, "holds": "55AA"}])";

// Array 0: RAID 5 drives 0 and 1 on physical drives 0-2 (drive 0 with a boot record). Array 1:
// RAID 0 drive 2 on physical drive 3, at an offset between theirs. Physical drive 4 is unassigned.
std::string twoArrays()
{
    // The offsets 0, 4080 and 2048 tell two deletion orders apart: highest offset first over the
    // whole controller gives 1, 2, 0, whereas array by array would give 1, 0, 2.
    return logicalDrive(0, "[0, 1, 2]", 3, 0, 1, kBootRecord) + ", " + logicalDrive(1, "[0, 1, 2]", 3, 4080) + ", " +
           logicalDrive(2, "[3]", 0, 2048);
}

// The fleet discovered with its physical drives and the controller's default operations offered;
// the request log starts empty.
void discover(const std::string &logicalDrives, int driveCount = 5)
{
    // What discovery and the controllers offer is registered before the fleet is discovered.
    attachArraysAndLogicalDrives();
    ArrayResizeScene::attachPhysicalDrives();
    ControllerDefaultStandIns::offerOnControllers();
    discoveredArray(fleetOf(logicalDrives, driveCount));
    // Later checks compare complete command lists, so requests sent by the discovery itself must
    // not be among them.
    OstrelSim::clearRequestLog();
}

// The array that holds the logical drive.
Core::DevicePtr arrayOf(int logicalDrive)
{
    // The array is found as the parent of one of its logical drives, so an array without any
    // cannot be looked up this way. An unknown logical drive gives a null pointer.
    const Core::DevicePtr drive = logicalDriveDevice(logicalDrive);
    return drive.get() != nullptr ? drive->GetParent()->GetSharedThis() : Core::DevicePtr();
}

// The set-configuration commands in the order they were logged, refused ones included. Searching
// backwards from position 0 makes rfind a prefix test, and the colon keeps a longer code that
// begins with the same digits from matching.
std::vector<std::string> configurationsSet()
{
    std::vector<std::string> sent;
    for (const std::string &entry : logicalDriveCommands())
        if (entry.rfind(std::to_string(kSetConfiguration) + ":", 0) == 0)
            sent.push_back(entry);
    return sent;
}

// Each physical drive's number and role after a reenumeration, and the logical drives left.
std::map<std::string, std::string> driveRoles()
{
    // Keyed by number, so a comparison does not depend on the order in which the tree lists the
    // drives. The map reflects the last enumeration, not what the controller has done since.
    std::map<std::string, std::string> roles;
    for (const Core::DevicePtr &drive : devicesOfType(ATTR_VALUE_TYPE_PHYSICAL_DRIVE))
        roles[attribute(drive, ATTR_NAME_DEVICE_NUMBER)] = attribute(drive, ATTR_NAME_DRIVE_TYPE);
    return roles;
}

// The numbers stay in the order of the device tree, and the tests compare them in that order.
std::vector<std::string> logicalDrivesLeft()
{
    std::vector<std::string> numbers;
    for (const Core::DevicePtr &drive : devicesOfType(ATTR_VALUE_TYPE_LOGICAL_DRIVE))
        numbers.push_back(attribute(drive, ATTR_NAME_DRIVE_NUMBER));
    return numbers;
}

const std::string kData = ATTR_VALUE_DRIVE_TYPE_DATA;
const std::string kUnassigned = ATTR_VALUE_DRIVE_TYPE_UNASSIGNED;

// Physical-drive discovery stays attached to array controllers only for these tests.
class ConfigurationDeletion : public ::testing::Test {
protected:
    // The operation list belongs to the registry, not to the fixture, so what a test attached
    // would still be there for the next one. All matching entries go, not just the first.
    void TearDown() override
    {
        // Erasing invalidates the iterator, so the loop continues from the one erase returns and
        // advances by itself only past entries it keeps.
        Core::OperationList &operations = *DeviceOperationRegistry<Schema::ArrayController>::GetOperationList();
        for (Core::OperationList::iterator it = operations.begin(); it != operations.end();) {
            if ((*it)->GetName() == OPERATION_DISCOVER_PHYSICAL_DRIVES)
                it = operations.erase(it);
            else
                ++it;
        }
    }
};

// With no other array left, the deletion also resets the controller's settings. Logical drive 1 at
// offset 4080 goes before logical drive 0 at offset 0.
TEST_F(ConfigurationDeletion, DeletingTheOnlyArrayTakesTheDefaultsThenGoesHighestOffsetFirst)
{
    discover(logicalDrive(0, "[0, 1, 2]", 3, 0, 1, kBootRecord) + ", " + logicalDrive(1, "[0, 1, 2]", 3, 4080), 4);
    // Shows that drives 0 to 2 start out holding data, so finding them unassigned at the end is a
    // result of the deletion.
    ASSERT_EQ(driveRoles(),
              (std::map<std::string, std::string>{{"0", kData}, {"1", kData}, {"2", kData}, {"3", kUnassigned}}));

    EXPECT_EQ(text(perform(arrayOf(0), new Operations::WriteDeleteArray()), ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_SUCCESS);

    EXPECT_EQ(ControllerDefaultStandIns::performed(), kAllDefaults);
    EXPECT_EQ(configurationsSet(),
              (std::vector<std::string>{command(kSetConfiguration, 1), command(kSetConfiguration, 0)}));
    // The last block write must be one full block of 512 bytes; the size is asserted first because
    // the next checks index its last two bytes. They now hold DE AD, where a boot record carries
    // its 55 AA signature.
    const std::vector<uint8_t> bootRecord = lastDataOut("ctl0", kWriteBlocks);
    ASSERT_EQ(bootRecord.size(), 512u);
    EXPECT_EQ(bootRecord[510], 0xDE);
    EXPECT_EQ(bootRecord[511], 0xAD);
    // Until this point the tree still shows the devices found before the deletion.
    reenumerate();
    EXPECT_TRUE(devicesOfType(ATTR_VALUE_TYPE_ARRAY).empty());
    EXPECT_TRUE(logicalDrivesLeft().empty());
    EXPECT_EQ(driveRoles(), (std::map<std::string, std::string>{
                                {"0", kUnassigned}, {"1", kUnassigned}, {"2", kUnassigned}, {"3", kUnassigned}}));
}

// The array holding logical drive 2 goes while array 0 stays, so the controller is still
// configured afterwards and no default may be performed.
TEST_F(ConfigurationDeletion, DeletingOneOfTwoArraysLeavesTheSettingsAndTheOtherArray)
{
    discover(twoArrays());

    EXPECT_EQ(text(perform(arrayOf(2), new Operations::WriteDeleteArray()), ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_SUCCESS);

    EXPECT_TRUE(ControllerDefaultStandIns::performed().empty());
    // One command for logical drive 2 and none for 0 or 1, though logical drive 1 lies at a higher
    // offset: the order covers just the array being deleted.
    EXPECT_EQ(configurationsSet(), std::vector<std::string>{command(kSetConfiguration, 2)});
    reenumerate();
    EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_ARRAY).size(), 1u);
    EXPECT_EQ(logicalDrivesLeft(), (std::vector<std::string>{"0", "1"}));
    // Physical drive 3 is the one whose role changes; drive 4 was unassigned from the start.
    EXPECT_EQ(driveRoles(), (std::map<std::string, std::string>{
                                {"0", kData}, {"1", kData}, {"2", kData}, {"3", kUnassigned}, {"4", kUnassigned}}));
}

// A planned array exists in the device tree alone: it has drives but no logical drive, so there is
// nothing on the controller to delete.
TEST_F(ConfigurationDeletion, DeletingAPlannedArraySendsNothingAndIsGoneAfterAReenumeration)
{
    discover(logicalDrive(0, "[0, 1, 2]", 3, 0), 5);
    // Drives 3 and 4 are outside array 0, which uses 0 to 2, so the planned array claims free
    // drives.
    PhysicalDriveMap data;
    data.SetBit(3, true);
    data.SetBit(4, true);
    // The empty logical drive map is what makes this array a plan; the data drives are the third
    // argument, and the other drive maps stay empty.
    const Core::DevicePtr planned(new Schema::Array(1, LogicalDriveMap(), data, PhysicalDriveMap(), PhysicalDriveMap(),
                                                    PhysicalDriveMap(), PhysicalDriveMap(), {}));
    firstController()->AddChildDevice(planned);
    reenumerate();
    // Without this check the final count of one array would prove nothing, since the reenumeration
    // alone might have dropped the plan.
    ASSERT_EQ(devicesOfType(ATTR_VALUE_TYPE_ARRAY).size(), 2u) << "the tree keeps a planned array";
    // The reenumeration above sends requests of its own, which must not count against the
    // deletion.
    OstrelSim::clearRequestLog();

    EXPECT_EQ(text(perform(planned, new Operations::WriteDeleteArray()), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);

    EXPECT_TRUE(ControllerDefaultStandIns::performed().empty());
    EXPECT_TRUE(logicalDriveCommands().empty());
    reenumerate();
    EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_ARRAY).size(), 1u);
    EXPECT_EQ(driveRoles().at("3"), kUnassigned);
    EXPECT_EQ(driveRoles().at("4"), kUnassigned);
}

// Clearing treats the logical drives of both arrays as one sequence by falling offset: 1 at 4080,
// 2 at 2048, 0 at 0. Logical drive 2 of the second array therefore goes between the two of the
// first.
TEST_F(ConfigurationDeletion, ClearingTakesTheDefaultsThenEveryLogicalDriveOfEveryArray)
{
    discover(twoArrays());

    EXPECT_EQ(text(perform(firstController(), new Operations::WriteClearConfiguration()), ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_SUCCESS);

    EXPECT_EQ(ControllerDefaultStandIns::performed(), kAllDefaults);
    EXPECT_EQ(configurationsSet(),
              (std::vector<std::string>{command(kSetConfiguration, 1), command(kSetConfiguration, 2),
                                        command(kSetConfiguration, 0)}));
    reenumerate();
    EXPECT_TRUE(devicesOfType(ATTR_VALUE_TYPE_ARRAY).empty());
    EXPECT_TRUE(logicalDrivesLeft().empty());
    // Both arrays' drives are released, and drive 4, which was free before, stays so.
    for (const auto &[number, role] : driveRoles())
        EXPECT_EQ(role, kUnassigned) << number;
}

// A failure ends the run where it happens: what was done before it stays, nothing after it is
// tried, and no array is given up.
TEST_F(ConfigurationDeletion, AFailureStopsTheRunAndKeepsWhatWasDone)
{
    // One stopped run: at most one of failingDefault and refusedDrive is set, and the three lists
    // give what was performed, what was sent and which logical drives remain. The step that fails
    // is itself listed, because it was tried.
    struct Case {
        const char *name;
        bool clear; // clear configuration, else delete array 0
        const char *failingDefault;
        std::optional<int> refusedDrive;
        std::vector<std::string> defaults;
        std::vector<std::string> configurations;
        std::vector<std::string> left;
    };
    const std::string kRefused = ATTR_VALUE_STATUS_FAILURE;
    // In the second case logical drive 1 is already gone when 2 is refused, so 0 is not tried and
    // 0 and 2 remain. In the third, refusing drive 1 keeps 0 from being tried, and no default is
    // expected because the other array stays.
    const Case cases[] = {
        {"a refused default, clearing",
         true,
         OPERATION_WRITE_MANAGE_KVZ_STATE,
         std::nullopt,
         {kAllDefaults[0], kAllDefaults[1]},
         {},
         {"0", "1", "2"}},
        {"a refused second deletion, clearing",
         true,
         nullptr,
         2,
         kAllDefaults,
         {command(kSetConfiguration, 1), command(kSetConfiguration, 2)},
         {"0", "2"}},
        {"a refused first deletion of one of two arrays",
         false,
         nullptr,
         1,
         {},
         {command(kSetConfiguration, 1)},
         {"0", "1", "2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        discover(twoArrays());
        // The next case expects all three defaults to go through, so discover must not carry this
        // answer over.
        if (c.failingDefault != nullptr)
            ControllerDefaultStandIns::answers()[c.failingDefault] = ATTR_VALUE_STATUS_FAILURE;
        // The fault is matched on the logical drive's number as well as on the command, so
        // deletions of the other drives still succeed.
        if (c.refusedDrive)
            OstrelSim::injectFault({.match = {.device = "ctl0",
                                              .code = kSetConfiguration,
                                              .index = static_cast<uint32_t>(*c.refusedDrive)},
                                    .scsiStatus = 2,
                                    .sense = {5, 0x26, 0}});

        const Core::OperationReturn result = c.clear
                                                 ? perform(firstController(), new Operations::WriteClearConfiguration())
                                                 : perform(arrayOf(0), new Operations::WriteDeleteArray());

        EXPECT_FALSE(result.IsSuccess());
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), kRefused);
        EXPECT_EQ(ControllerDefaultStandIns::performed(), c.defaults);
        EXPECT_EQ(configurationsSet(), c.configurations);
        reenumerate();
        EXPECT_EQ(logicalDrivesLeft(), c.left);
        // Both arrays survive even when logical drive 1 was deleted, since each still holds a
        // logical drive: 0 in the first, 2 in the second.
        EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_ARRAY).size(), 2u);
    }
}

// Where several reasons apply, the location is reported before the missing configuration, and that
// before HBA mode.
TEST_F(ConfigurationDeletion, ClearingIsOfferedOnALocalConfiguredControllerNotInHbaMode)
{
    struct Case {
        const char *name;
        // Attributes laid over the discovered controller; an empty list leaves it as discovery
        // found it.
        std::vector<std::pair<const char *, const char *>> controller;
        const char *reason;
    };
    // The fleet has three logical drives in every case, so a count of "0" shows that the filter
    // goes by the controller's attribute and not by the devices below it.
    const Case cases[] = {
        {"a local configured controller", {}, "available"},
        {"no logical drive",
         {{ATTR_NAME_LOGICAL_DRIVE_COUNT, "0"}},
         ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED},
        {"remote", {{ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE}}, ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"remote wins over not configured",
         {{ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE}, {ATTR_NAME_LOGICAL_DRIVE_COUNT, "0"}},
         ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"HBA mode",
         {{ATTR_NAME_HBA_MODE_ENABLED, ATTR_VALUE_HBA_MODE_ENABLED_TRUE}},
         ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_IN_HBA_MODE},
        {"not configured wins over HBA mode",
         {{ATTR_NAME_HBA_MODE_ENABLED, ATTR_VALUE_HBA_MODE_ENABLED_TRUE}, {ATTR_NAME_LOGICAL_DRIVE_COUNT, "0"}},
         ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new discovery for each case keeps the attributes set for one from reaching the next.
        discover(twoArrays());
        // The drives in order, as the drive read leaves them.
        for (const Core::DevicePtr &drive : devicesOfType(ATTR_VALUE_TYPE_PHYSICAL_DRIVE))
            set(drive, ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK);
        for (const auto &[name, value] : c.controller)
            set(firstController(), name, value);

        // Only the filters are applied here; neither operation is performed, so the fleet stays
        // whole.
        EXPECT_EQ(reasonOf(Operations::WriteClearConfiguration().GetFilter()->Apply(firstController())), c.reason);
        // Deleting an array is offered whatever its controller is.
        EXPECT_EQ(reasonOf(Operations::WriteDeleteArray().GetFilter()->Apply(arrayOf(0))), "available");
    }
}

} // namespace
