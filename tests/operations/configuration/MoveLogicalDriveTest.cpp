/*
 * Checks the move of one logical drive to another array, either an existing one or a new one made
 * of unassigned drives. moveScene discovers three arrays and adds by hand what the discovery does
 * not supply; the tests then query the offer or the filter, or perform the write and look at its
 * result, the changes sent and the tree. The hand-made part is lost whenever the tree is read
 * again, so a test that goes on to another move must add it anew. Several tests check that a
 * refused move leaves the arrays and the unassigned drives as they were.
 */
#include "tests/operations/configuration/ArrayResizeScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/CapabilityText.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/WriteMoveLogicalDrive.h"

#include "core/AttributePublisher.h"
#include "core/DeviceOperationCreator.h"
#include "core/Filter.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/discovery/ReadArrayInfo.h"
#include "schema/Array.h"
#include "schema/PhysicalDrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;

// Array A: drives 0 and 1 on physical drives 0-2; array B: drive 2 on 3-5; array C: drive 3 on
// 6-9. Physical drives 10-14 are unassigned: 10-12 SAS, 13-14 SATA. The controller moves logical
// drives and its transformations are in order; arrays are read again whenever rediscovered.
void addWhatTheSceneReadsByHand();

void moveScene()
{
    // The operation that reads an array is registered and attached before the discovery, so that
    // it is in place when the arrays are met.
    attachArraysAndLogicalDrives();
    Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY, new DeviceOperationCreator<Operations::ReadArrayInfo>());
    Core::attachOperation(ATTR_VALUE_TYPE_ARRAY, OPERATION_READ_ARRAY_INFO);
    // Logical drive 1 starts at 4080, right behind logical drive 0 on the same three drives. The
    // move tests rely on this: taking out drive 0 leaves a gap in front of drive 1, taking out
    // drive 1 leaves none.
    discoveredArray(fleetOf(logicalDrive(0, "[0, 1, 2]", 3, 0) + ", " + logicalDrive(1, "[0, 1, 2]", 3, 4080) + ", " +
                                logicalDrive(2, "[3, 4, 5]", 3, 0) + ", " + logicalDrive(3, "[6, 7, 8, 9]", 3, 0),
                            15));
    addWhatTheSceneReadsByHand();
}

// What this scene's discovery leaves to the test: the controller's move support and cache, and the
// unassigned drives 10-14. A refresh of the tree drops them, as the scene's own reading would not.
void addWhatTheSceneReadsByHand()
{
    const Core::DevicePtr controller = firstController();
    Core::AttributePublisher::Publish(
        *controller,
        Core::PrivateAttribute(ATTR_NAME_MOVE_LUN_SUPPORTED, Common::Any(ATTR_VALUE_MOVE_LUN_SUPPORTED_TRUE)));
    set(controller, ATTR_NAME_TRANSFORMATION_CACHE_SIZE, "8");
    set(controller, ATTR_NAME_CACHE_STATUS, ATTR_VALUE_CACHE_STATUS_OK);
    // Nothing here looks for drives already present, so this may run once per reading of the tree:
    // after the first discovery, or after a refresh that dropped the drives. A second run would
    // add drives with the same numbers.
    for (unsigned short number = 10; number < 15; ++number) {
        Core::DevicePtr drive(new Schema::PhysicalDrive(OstrelDeviceRecord(), number, 0));
        controller->AddChildDevice(drive);
        set(drive, ATTR_NAME_DRIVE_TYPE, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED);
        set(drive, ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK);
        set(drive, ATTR_NAME_INTERFACE, number < 13 ? ATTR_VALUE_INTERFACE_SAS : ATTR_VALUE_INTERFACE_SATA);
        set(drive, ATTR_NAME_TOTAL_BLOCKS, "1000000");
        set(drive, ATTR_NAME_RIS_BLOCKS, "2048");
    }
    OstrelSim::clearRequestLog();
}

Core::DevicePtr arrayHolding(int logicalDrive)
{
    const Core::DevicePtr drive = logicalDriveDevice(logicalDrive);
    // A logical drive's parent is its array. A missing drive gives a null pointer, which idOf
    // turns into text.
    return drive.get() == nullptr ? drive : drive->GetParent();
}

std::string idOf(const Core::DevicePtr &device)
{
    // A null device yields "(none)", so a failed lookup shows up as text in a comparison instead
    // of being dereferenced.
    return device.get() == nullptr ? "(none)" : attribute(device, ATTR_NAME_UNIQUE_ID);
}

// Looks the drive up by number at the time of the call, so it needs a finished scene and finds
// drives 10 to 14 only after they have been added by hand.
std::string physicalDriveId(unsigned short number)
{
    return idOf(deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, std::to_string(number)));
}

// Leaves out the configuration reads, so tests can state the order of the changes alone. The
// search is held to position 0, and the colon keeps a longer number that begins with the same
// digits from matching.
std::vector<std::string> changes()
{
    std::vector<std::string> sent;
    for (const std::string &entry : logicalDriveCommands())
        if (entry.rfind(std::to_string(kChangeConfiguration) + ":", 0) == 0)
            sent.push_back(entry);
    return sent;
}

// Array B is the one existing target: A is the source, and C has four drives where three are
// needed. A new array can be SAS, from drives 10 to 12, but not SATA, which has two unassigned
// drives.
TEST(MoveLogicalDrive, OffersArraysOfAsManyDrivesAndOneInterfaceWithEnoughDrives)
{
    moveScene();
    const std::vector<std::string> description =
        describeCapability(Operations::WriteMoveLogicalDrive().GetCapability(logicalDriveDevice(0)));
    const std::string drives = std::string(ATTR_NAME_UNIQUE_ID) + ": " + physicalDriveId(10) + " " +
                               physicalDriveId(11) + " " + physicalDriveId(12);
    EXPECT_EQ(description,
              std::vector<std::string>{std::string(ATTR_NAME_MOVE_TYPE) + ": " + ATTR_VALUE_MOVE_TYPE_EXISTING_ARRAY +
                                       "* [" + ATTR_NAME_UNIQUE_ID + ": " + idOf(arrayHolding(2)) + "] " +
                                       ATTR_VALUE_MOVE_TYPE_NEW_ARRAY + " [" + ATTR_NAME_INTERFACE + ": " +
                                       ATTR_VALUE_INTERFACE_SAS + "* [" + drives + "]]"});
}

TEST(MoveLogicalDrive, RefusesTargetsAndDrivesItDoesNotOfferBeforeTheTreeChanges)
{
    struct Case {
        const char *name;
        const char *moveType;
        std::vector<std::string> ids;
        const char *status;
    };
    // The scene comes before the table, because the ids in the rows are read from the tree as the
    // table is built.
    moveScene();
    const Case cases[] = {
        {"no target", ATTR_VALUE_MOVE_TYPE_EXISTING_ARRAY, {}, ATTR_VALUE_STATUS_ARGUMENT_MISSING},
        {"the source array",
         ATTR_VALUE_MOVE_TYPE_EXISTING_ARRAY,
         {idOf(arrayHolding(0))},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID},
        {"an array of four drives",
         ATTR_VALUE_MOVE_TYPE_EXISTING_ARRAY,
         {idOf(arrayHolding(3))},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID},
        {"a drive, not an array",
         ATTR_VALUE_MOVE_TYPE_EXISTING_ARRAY,
         {physicalDriveId(10)},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID},
        {"two drives for three",
         ATTR_VALUE_MOVE_TYPE_NEW_ARRAY,
         {physicalDriveId(10), physicalDriveId(11)},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID},
        {"a drive named twice",
         ATTR_VALUE_MOVE_TYPE_NEW_ARRAY,
         {physicalDriveId(10), physicalDriveId(11), physicalDriveId(11)},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID},
        {"interfaces mixed",
         ATTR_VALUE_MOVE_TYPE_NEW_ARRAY,
         {physicalDriveId(10), physicalDriveId(11), physicalDriveId(13)},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID},
        {"a data drive of another array",
         ATTR_VALUE_MOVE_TYPE_NEW_ARRAY,
         {physicalDriveId(10), physicalDriveId(11), idOf(arrayHolding(2))},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID},
    };
    // Counted up front, because a move to a new array plans one in the tree: a refused row must
    // leave none behind and must not claim any of drives 10 to 14.
    const std::size_t arrays = devicesOfType(ATTR_VALUE_TYPE_ARRAY).size();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<const char *, std::string>> arguments{{ATTR_NAME_MOVE_TYPE, c.moveType}};
        for (const std::string &id : c.ids)
            arguments.emplace_back(ATTR_NAME_UNIQUE_ID, id);
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result =
            perform(logicalDriveDevice(0), new Operations::WriteMoveLogicalDrive(), arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), ATTR_NAME_UNIQUE_ID);
        EXPECT_TRUE(logicalDriveCommands().empty());
        EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_ARRAY).size(), arrays);
        for (unsigned short number = 10; number < 15; ++number)
            EXPECT_EQ(
                attribute(deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, std::to_string(number)),
                          ATTR_NAME_DRIVE_TYPE),
                ATTR_VALUE_DRIVE_TYPE_UNASSIGNED);
    }
}

TEST(MoveLogicalDrive, ANewArrayTheControllerCannotHoldLeavesTheNamedDrivesUnassigned)
{
    moveScene();
    const Core::DevicePtr controller = firstController();
    // The limit is kept to be put back at the end. Two is one less than the three drives named
    // below. The checks in between are EXPECT and not ASSERT, because an ASSERT that fails returns
    // at once and would leave the limit at 2 for later tests.
    const auto limit = controller->GetPrivateAttribute(ATTR_NAME_MAX_DRIVES_PER_ARRAY).as<unsigned short>();
    ArrayResizeScene::setPrivateNumber(controller, ATTR_NAME_MAX_DRIVES_PER_ARRAY, 2);
    const std::size_t arrays = devicesOfType(ATTR_VALUE_TYPE_ARRAY).size();
    OstrelSim::clearRequestLog();
    const Core::OperationReturn result =
        perform(logicalDriveDevice(0), new Operations::WriteMoveLogicalDrive(),
                {{ATTR_NAME_MOVE_TYPE, ATTR_VALUE_MOVE_TYPE_NEW_ARRAY},
                 {ATTR_NAME_UNIQUE_ID, physicalDriveId(10)},
                 {ATTR_NAME_UNIQUE_ID, physicalDriveId(11)},
                 {ATTR_NAME_UNIQUE_ID, physicalDriveId(12)}});
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    // The drives themselves are on offer, so this is a failure with a reason and not an invalid
    // argument.
    EXPECT_EQ(text(result, ATTR_NAME_OPERATION_FAILURE_REASON),
              ATTR_VALUE_OPERATION_FAILURE_REASON_EXCEEDED_MAXIMUM_PHYSICAL_DRIVES_PER_ARRAY);
    EXPECT_TRUE(logicalDriveCommands().empty());
    EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_ARRAY).size(), arrays);
    for (unsigned short number = 10; number < 13; ++number)
        EXPECT_EQ(attribute(deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, std::to_string(number)),
                            ATTR_NAME_DRIVE_TYPE),
                  ATTR_VALUE_DRIVE_TYPE_UNASSIGNED);
    // The controller outlives the scene in this process: its limit goes back.
    ArrayResizeScene::setPrivateNumber(controller, ATTR_NAME_MAX_DRIVES_PER_ARRAY, limit);
}

TEST(MoveLogicalDrive, ToAnExistingArrayTheTargetIsWrittenBeforeTheSourceClosesTheGap)
{
    moveScene();
    const std::string target = idOf(arrayHolding(2));

    const Core::OperationReturn result =
        perform(logicalDriveDevice(0), new Operations::WriteMoveLogicalDrive(),
                {{ATTR_NAME_MOVE_TYPE, ATTR_VALUE_MOVE_TYPE_EXISTING_ARRAY}, {ATTR_NAME_UNIQUE_ID, target}});

    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // Logical drive 0 is written to array B first, then logical drive 1 shifts down in array A
    // from 4080 to 0. The order matters because the shift takes over the blocks that held logical
    // drive 0.
    EXPECT_EQ(changes(),
              (std::vector<std::string>{command(kChangeConfiguration, 0), command(kChangeConfiguration, 1)}));
    reenumerate();
    readEverything();
    EXPECT_EQ(idOf(arrayHolding(0)), idOf(arrayHolding(2)));
    // In array B the moved drive lands behind logical drive 2, which starts at 0.
    EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_DATA_OFFSET), "4080");
    EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_DATA_OFFSET), "0");
}

TEST(MoveLogicalDrive, TheLastDriveOfTheSourceLeavesNoGapToClose)
{
    moveScene();
    const Core::OperationReturn result = perform(
        logicalDriveDevice(1), new Operations::WriteMoveLogicalDrive(),
        {{ATTR_NAME_MOVE_TYPE, ATTR_VALUE_MOVE_TYPE_EXISTING_ARRAY}, {ATTR_NAME_UNIQUE_ID, idOf(arrayHolding(2))}});
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // Logical drive 0 lies in front of the one that left and keeps its place, so it needs no
    // change.
    EXPECT_EQ(changes(), std::vector<std::string>{command(kChangeConfiguration, 1)});
}

TEST(MoveLogicalDrive, TheOnlyDriveOfItsArrayLeavesTheArrayPending)
{
    moveScene();
    // Held across the new discovery, so that the old array can be compared with the one the
    // logical drive ends up in.
    const Core::DevicePtr source = arrayHolding(3);
    set(source, ATTR_NAME_FREE_BLOCKS, "0");
    // Array C has four drives: the move goes to a new array of four SAS drives.
    for (unsigned short number : {13, 14})
        set(deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, std::to_string(number)),
            ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SAS);
    // Drives 10 to 12 are one SAS drive short of four, which is why the interface of 13 and 14 was
    // altered just above.
    const Core::OperationReturn result = perform(logicalDriveDevice(3), new Operations::WriteMoveLogicalDrive(),
                                                 {{ATTR_NAME_MOVE_TYPE, ATTR_VALUE_MOVE_TYPE_NEW_ARRAY},
                                                  {ATTR_NAME_UNIQUE_ID, physicalDriveId(10)},
                                                  {ATTR_NAME_UNIQUE_ID, physicalDriveId(11)},
                                                  {ATTR_NAME_UNIQUE_ID, physicalDriveId(12)},
                                                  {ATTR_NAME_UNIQUE_ID, physicalDriveId(13)}});
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(changes(), std::vector<std::string>{command(kChangeConfiguration, 3)});
    // The emptied array is checked before the next discovery, which reads the tree anew.
    EXPECT_TRUE(dynamic_cast<Schema::Array &>(*source).IsPending());
    reenumerate();
    readEverything();
    const Core::DevicePtr moved = arrayHolding(3);
    ASSERT_NE(moved.get(), nullptr);
    EXPECT_NE(moved.get(), source.get());
    EXPECT_EQ(dynamic_cast<Schema::Array &>(*moved).GetDataDrives().Count(), 4u);
    EXPECT_TRUE(dynamic_cast<Schema::Array &>(*moved).GetDataDrives().IsSet(13));
}

// A move onto a new array that the controller refused before taking anything leaves the tree as it
// found it: no planned array holds the named drives, so the same request performed again is taken.
TEST(MoveLogicalDrive, ARefusalBeforeAnyChangeLeavesNoPlanAndTheSameRequestIsTakenAgain)
{
    moveScene();
    const std::size_t arrays = devicesOfType(ATTR_VALUE_TYPE_ARRAY).size();
    // The ids are looked up inside the lambda on each call, because the drives are created anew
    // between the two moves. Logical drive 1 is the last of its array, so its move takes a single
    // change, and refusing that one means nothing was taken.
    const auto move = [] {
        return perform(logicalDriveDevice(1), new Operations::WriteMoveLogicalDrive(),
                       {{ATTR_NAME_MOVE_TYPE, ATTR_VALUE_MOVE_TYPE_NEW_ARRAY},
                        {ATTR_NAME_UNIQUE_ID, physicalDriveId(10)},
                        {ATTR_NAME_UNIQUE_ID, physicalDriveId(11)},
                        {ATTR_NAME_UNIQUE_ID, physicalDriveId(12)}});
    };
    // Armed for one change request: the first move runs into it and the second goes through.
    failBmic("ctl0", kChangeConfiguration, {5, 0x26, 0}, 1);

    EXPECT_NE(text(move(), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // The refusal had the tree read again; this scene's discovery reads the arrays afterwards.
    readEverything();
    // Drives 10 to 14 exist only because the test added them, so the absence of drive 10 proves
    // that the tree was rebuilt.
    EXPECT_EQ(deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, "10").get(), nullptr)
        << "the tree was read again";
    // The second move needs the controller's move support and these drives, both lost with the old
    // tree.
    addWhatTheSceneReadsByHand();

    EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_ARRAY).size(), arrays);
    for (unsigned short number = 10; number < 13; ++number)
        EXPECT_EQ(attribute(deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, std::to_string(number)),
                            ATTR_NAME_DRIVE_TYPE),
                  ATTR_VALUE_DRIVE_TYPE_UNASSIGNED);
    EXPECT_EQ(idOf(arrayHolding(1)), idOf(arrayHolding(0))) << "the drive stays where it was";
    // This succeeds only if the first attempt left drives 10 to 12 free.
    EXPECT_EQ(text(move(), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    reenumerate();
    readEverything();
    EXPECT_NE(idOf(arrayHolding(1)), idOf(arrayHolding(0)));
    EXPECT_TRUE(dynamic_cast<Schema::Array &>(*arrayHolding(1)).GetDataDrives().IsSet(12));
}

TEST(MoveLogicalDrive, IsRefusedWithoutMoveSupportOrATarget)
{
    struct Case {
        const char *name;
        bool moveLun;
        bool targets;
        const char *reason;
    };
    const Case cases[] = {
        {"a target and move support", true, true, "available"},
        {"no move support", false, true, ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED},
        {"nothing can take the drive", true, false, ATTR_VALUE_UNAVAILABLE_REASON_VALID_TARGET_ARRAY_NOT_AVAILABLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt for each row, so that support or space taken away in one row is back in the
        // next.
        moveScene();
        if (!c.moveLun)
            Core::AttributePublisher::Publish(
                *firstController(),
                Core::PrivateAttribute(ATTR_NAME_MOVE_LUN_SUPPORTED, Common::Any(ATTR_VALUE_MOVE_LUN_SUPPORTED_FALSE)));
        if (!c.targets) {
            set(arrayHolding(2), ATTR_NAME_FREE_BLOCKS, "0");
            // Both ways out are closed: array B has no free block, and 100 blocks on an unassigned
            // drive are far fewer than the 4,080 that logical drive 0 takes on each of its drives.
            // Array C is no target in any case, having four drives.
            for (unsigned short number = 10; number < 15; ++number)
                set(deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, std::to_string(number)),
                    ATTR_NAME_TOTAL_BLOCKS, "100");
        }
        EXPECT_EQ(reasonOf(Operations::WriteMoveLogicalDrive().GetFilter()->Apply(logicalDriveDevice(0))), c.reason);
    }
}

} // namespace
