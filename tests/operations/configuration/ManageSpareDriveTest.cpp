/*
 * Drives the spare-drive write against a simulated controller and checks its result, the commands
 * it sends, the bytes it writes and the device tree afterwards. A test builds a scene, may change
 * attributes in the tree, then runs the write through a helper that first clears the request log,
 * so the log holds that write alone. Tests of lasting effect enumerate and read everything again
 * before they look at drive types and spare sets. The tree and the simulator's log and faults are
 * shared state, so table-driven tests that alter them rebuild the scene for each case. The same
 * rules are also checked through the operation's filter and its capability description, which send
 * no write.
 */
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/operations/configuration/SpareScene.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/WriteManageSpareDrive.h"

#include "operations/configuration/WriteCreateLogicalDrive.h"
#include "operations/discovery/AssociationArrayPhysicalDrive.h"
#include "operations/discovery/ReadArrayInfo.h"
#include "operations/common/AssociationVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"

#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/PlanNewArray.h"
#include "operations/discovery/DiscoverArray.h"
#include "operations/discovery/DiscoverLogicalDrive.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/LogicalDriveCreationVocabulary.h"
#include "operations/configuration/SpareVocabulary.h"
#include "core/DevicePublisher.h"
#include "schema/Array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// The commands of a spare write: first the configuration of logical drives 0 and 1, which the
// write compares with the tree, then its own.
std::vector<std::string> afterTheComparison(const std::vector<std::string> &commands)
{
    // The comparison reads both logical drives even when the write then changes one, so a write to
    // drive 1 alone is expected as sense 0, sense 1, sense 1, set 1. It suits scenes that hold
    // exactly the logical drives 0 and 1.
    std::vector<std::string> sent{LogicalDriveFleet::command(LogicalDriveFleet::kSenseConfiguration, 0),
                                  LogicalDriveFleet::command(LogicalDriveFleet::kSenseConfiguration, 1)};
    sent.insert(sent.end(), commands.begin(), commands.end());
    return sent;
}

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;
using namespace SpareScene;

// The list is the complete new spare set, not an addition: spares left out of it are dropped, and
// an empty list removes them all. Each drive becomes one more argument under the same name, which
// is why the arguments are a vector of pairs and not a map. The ids are looked up in the current
// tree, so the drives must have been discovered.
Core::OperationReturn manageSpares(const Core::DevicePtr &array, const std::vector<int> &drives)
{
    std::vector<std::pair<const char *, std::string>> arguments;
    for (int drive : drives)
        arguments.emplace_back(ATTR_NAME_UNIQUE_ID, idOf(drive));
    // Cleared last, just before the write, so that requests from building the scene do not count
    // as commands of the write.
    OstrelSim::clearRequestLog();
    return perform(array, new Operations::WriteManageSpareDrive(), arguments);
}

// Gives the filter's reason for withholding the operation, or "available" when it is offered. It
// judges the tree as it stands, so a test can change an attribute and ask again without a
// rediscovery.
std::string reasonOn(const Core::DevicePtr &array)
{
    return reasonOf(Operations::WriteManageSpareDrive().GetFilter()->Apply(array));
}

// The spare drives the description offers, by device number, with their markers.
std::vector<std::string> offeredSpares(const Core::DevicePtr &array)
{
    // One string per offered argument, with ids turned into drive numbers, as in
    // "ATTR_NAME_UNIQUE_ID: 5 (default) (current) 6", where 5 is a spare of this array already and
    // 6 could become one.
    return offeredArguments(Operations::WriteManageSpareDrive().GetCapability(array), numberOfId);
}

// RAID 5 drive 0 with spare 3 and RAID 0 drive 1, both on drives 0-2 of six.
const std::string kRaid5AndRaid0 = fleetOf(
    logicalDrive(0, "[0, 1, 2]", 3, 0, 1, R"(, "spares": [3])") + ", " + logicalDrive(1, "[0, 1, 2]", 0, 4080), 6);

// The new set {4, 5} replaces spare 3, so drive 3 must come back as unassigned. The mode decides
// whether the RAID 0 drive, which has no redundancy to rebuild from, is written as well.
TEST(ManageSpareDrive, RewritesEveryDriveThatCarriesSparesAndRediscoveryShowsTheNewSet)
{
    struct Case {
        const char *name;
        bool predictive;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {"legacy mode: the RAID 0 drive keeps its map",
         false,
         {command(kSenseConfiguration, 0), command(kSetConfiguration, 0)}},
        {"predictive spare rebuild: RAID 0 too",
         true,
         {command(kSenseConfiguration, 0), command(kSetConfiguration, 0), command(kSenseConfiguration, 1),
          command(kSetConfiguration, 1)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built again for each case, because the write of the case before has already changed the
        // spares.
        const Core::DevicePtr array = arrayWithDrives(kRaid5AndRaid0);
        ASSERT_NE(array.get(), nullptr);
        setPredictiveSpareRebuild(firstController(), c.predictive);

        const Core::OperationReturn result = manageSpares(array, {4, 5});

        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(logicalDriveCommands(), afterTheComparison(c.commands));
        // This is the last configuration written: that of logical drive 0 in legacy mode, that of
        // logical drive 1 in predictive mode. The checks below hold for both, since the two drives
        // share data drives 0-2 and get the same spares.
        const std::vector<uint8_t> set = lastDataOut("ctl0", kSetConfiguration);
        // The spare map takes 16 bytes from offset 114, so the buffer must reach byte 130 before
        // single bytes are indexed.
        ASSERT_GE(set.size(), 130u);
        EXPECT_EQ(bytesAt(set, 46, 4), std::vector<uint8_t>(4, 0)) << "legacy data map cleared";
        EXPECT_EQ(bytesAt(set, 52, 4), std::vector<uint8_t>(4, 0)) << "legacy spare map cleared";
        // The maps hold one bit per drive, lowest bit first: drives 0, 1 and 2 give 1 + 2 + 4 =
        // 0x07.
        EXPECT_EQ(set[98], 0x07) << "data drives 0-2 kept";
        // Drives 4 and 5 give 0x10 + 0x20 = 0x30. Bit 3 must be clear, or the old spare would have
        // survived the rewrite.
        EXPECT_EQ(set[114], 0x30) << "spares 4 and 5";
        EXPECT_EQ(bytesAt(set, 84, 3), (std::vector<uint8_t>{0, 0, 8}));

        reenumerate();
        readEverything();
        EXPECT_EQ(driveType(3), ATTR_VALUE_DRIVE_TYPE_UNASSIGNED);
        EXPECT_EQ(driveType(4), ATTR_VALUE_DRIVE_TYPE_SPARE);
        EXPECT_EQ(driveType(5), ATTR_VALUE_DRIVE_TYPE_SPARE);
        // The array is looked up afresh after the rediscovery, so the set checked is the one read
        // back from the controller and not what the write left in the earlier object.
        EXPECT_EQ(spareNumbers(*devicesOfType(ATTR_VALUE_TYPE_ARRAY).begin()), (std::vector<int>{4, 5}));
    }
}

// An empty argument list is a valid request and not a missing argument: it succeeds and writes an
// empty spare map.
TEST(ManageSpareDrive, NoDriveNamedRemovesEverySpare)
{
    const Core::DevicePtr array = arrayWithDrives(kRaid5AndRaid0);
    ASSERT_NE(array.get(), nullptr);

    EXPECT_EQ(text(manageSpares(array, {}), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // The checked access throws on a buffer that is too short, so the test fails there instead of
    // reading past the end.
    EXPECT_EQ(lastDataOut("ctl0", kSetConfiguration).at(114), 0);

    reenumerate();
    readEverything();
    EXPECT_EQ(driveType(3), ATTR_VALUE_DRIVE_TYPE_UNASSIGNED);
    EXPECT_TRUE(spareNumbers(*devicesOfType(ATTR_VALUE_TYPE_ARRAY).begin()).empty());
}

// The 16-byte map at offset 114 has 128 bits and cannot name drive 200. Such a drive has to go
// into a larger map, whose place the configuration itself gives.
TEST(ManageSpareDrive, AControllerOfMoreThan128DrivesTakesTheMapAtItsExtendedPlace)
{
    const std::string drives = R"({"number": 0, "blocks": 1000000}, {"number": 1, "blocks": 1000000},
        {"number": 2, "blocks": 1000000}, {"number": 200, "blocks": 1000000})";
    const Core::DevicePtr array =
        arrayWithDrives(simctl001With(R"(, "maxPhysicalDrives": 256, "logicalDrives": [)" +
                                      logicalDrive(0, "[0, 1, 2]", 3, 0) + R"(], "physicalDrives": [)" + drives + "]"));
    ASSERT_NE(array.get(), nullptr);

    EXPECT_EQ(text(manageSpares(array, {200}), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);

    const std::vector<uint8_t> set = lastDataOut("ctl0", kSetConfiguration);
    ASSERT_GE(set.size(), 512u);
    // The place is a 16-bit offset stored low byte first. The shift binds tighter than the bitwise
    // or, so this is byte 252 plus 256 times byte 253.
    const std::size_t extended = set[252] | set[253] << 8;
    // Zero would mean that no extended map is given, and the checks below would then read the head
    // of the buffer as if it were the map.
    ASSERT_NE(extended, 0u);
    // A map for 256 drives takes 256 / 8 = 32 bytes, and all of them must lie inside the buffer.
    ASSERT_GE(set.size(), extended + 32);
    // Drive 200 sits in byte 200 / 8 = 25 with remainder 0, hence the lowest bit, 0x01.
    EXPECT_EQ(set[extended + 25], 0x01) << "drive 200 in the extended spare map";
    EXPECT_EQ(bytesAt(set, 52, 4), std::vector<uint8_t>(4, 0));
    // Both smaller spare maps stay empty, so the drive is named in one place and no stray bit
    // marks a low-numbered drive.
    EXPECT_EQ(bytesAt(set, 114, 16), std::vector<uint8_t>(16, 0));
    reenumerate();
    readEverything();
    EXPECT_EQ(driveType(200), ATTR_VALUE_DRIVE_TYPE_SPARE);
}

// Array 0 holds RAID 5 drive 0 on drives 0-2 with spare 5; array 1 RAID 1 drive 1 on drives 3-4.
const std::string kTwoArrays =
    fleetOf(logicalDrive(0, "[0, 1, 2]", 3, 0, 1, R"(, "spares": [5])") + ", " + logicalDrive(1, "[3, 4]", 2, 0), 7);

// Finds an array by one of its data drives, which still identifies it after a rediscovery, when
// the order of the arrays is nothing to rely on. Spares do not count, as two arrays may share one.
// The result is null when no array has the drive.
Core::DevicePtr arrayHolding(int dataDrive)
{
    for (const Core::DevicePtr &array : devicesOfType(ATTR_VALUE_TYPE_ARRAY))
        if (dynamic_cast<Schema::Array &>(*array).GetDataDrives().IsSet(dataDrive))
            return array;
    return Core::DevicePtr();
}

// Drive 5 already serves array 0, yet it is offered to the mirror beside the unassigned drive 6,
// with no marker because it is not the mirror's own spare.
TEST(ManageSpareDrive, ASpareOfAnotherArrayIsSharedByBoth)
{
    ASSERT_NE(arrayWithDrives(kTwoArrays).get(), nullptr);
    const Core::DevicePtr mirror = arrayHolding(3);
    ASSERT_NE(mirror.get(), nullptr);
    EXPECT_EQ(offeredSpares(mirror), std::vector<std::string>{"ATTR_NAME_UNIQUE_ID: 5 6"});

    EXPECT_EQ(text(manageSpares(mirror, {5}), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // Sharing needs no change to the other array: logical drive 0 is read for the comparison, but
    // only logical drive 1 is rewritten.
    EXPECT_EQ(logicalDriveCommands(),
              afterTheComparison({command(kSenseConfiguration, 1), command(kSetConfiguration, 1)}));

    reenumerate();
    readEverything();
    // The earlier owner must keep the spare. A write that moved the drive instead of sharing it
    // would leave this set empty.
    EXPECT_EQ(spareNumbers(arrayHolding(0)), std::vector<int>{5});
    EXPECT_EQ(spareNumbers(arrayHolding(3)), std::vector<int>{5});
    EXPECT_EQ(offeredSpares(arrayHolding(3)), std::vector<std::string>{"ATTR_NAME_UNIQUE_ID: 5 (default) (current) 6"});
}

// A bad id is reported as an invalid argument with the argument's name, while a known drive in bad
// condition is reported as a failure with a reason. In both cases the arguments are judged before
// the first command, the comparison reads included.
TEST(ManageSpareDrive, RefusesBeforeAnythingIsSentAndMarksNoDrive)
{
    struct Case {
        const char *name;
        std::vector<std::string> ids;
        const char *status;
        const char *argument;
        const char *reason;
    };
    // One scene serves all the cases, since a refused request must leave nothing behind for the
    // next one to trip over.
    ASSERT_NE(arrayWithDrives(kTwoArrays).get(), nullptr);
    const Core::DevicePtr array = arrayHolding(0);
    ASSERT_NE(array.get(), nullptr);
    set(physicalDrive(5), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED);
    const std::string failed = idOf(5);
    const std::string good = idOf(6);
    // The text helper yields this string for an attribute the result does not carry, so the cases
    // can also demand that a field is missing.
    const char *absent = "(absent)";
    const Case cases[] = {
        {"an unknown id", {"NO SUCH DRIVE"}, ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, absent},
        {"a data drive of this array", {idOf(1)}, ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID, absent},
        {"a data drive of another array",
         {good, idOf(3)},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_UNIQUE_ID,
         absent},
        {"a logical drive",
         {attribute(logicalDriveDevice(1), ATTR_NAME_UNIQUE_ID)},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_UNIQUE_ID,
         absent},
        {"a failed drive",
         {failed},
         ATTR_VALUE_STATUS_FAILURE,
         absent,
         ATTR_VALUE_OPERATION_FAILURE_REASON_DRIVE_STATUS_NOT_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<const char *, std::string>> arguments;
        for (const std::string &id : c.ids)
            arguments.emplace_back(ATTR_NAME_UNIQUE_ID, id);
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result = perform(array, new Operations::WriteManageSpareDrive(), arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), c.argument);
        EXPECT_EQ(text(result, ATTR_NAME_OPERATION_FAILURE_REASON), c.reason);
        // Empty means that not even the two reads of the comparison were sent.
        EXPECT_TRUE(logicalDriveCommands().empty());
        // In the case that names drives 6 and 3, drive 6 comes first and is acceptable. It must
        // still be unassigned, so no drive may be marked until the whole list has passed.
        EXPECT_EQ(driveType(6), ATTR_VALUE_DRIVE_TYPE_UNASSIGNED);
    }
}

// Drive 4 of the first fleet, changed in the tree, judged by the operation and by the description.
TEST(ManageSpareDrive, JudgesStatusSizeAndInterfaceAsTheDescriptionDoes)
{
    struct Case {
        const char *name;
        const char *status;
        const char *blocks; // null: none
        const char *interface;
        bool predictive;
        const char *reason; // null: taken
        // Kept apart from the reason because the two can differ: a drive without a known size is
        // left out of the description, yet the operation accepts it when it is named.
        bool offered;
    };
    const char *sas = ATTR_VALUE_INTERFACE_SAS;
    const char *ok = ATTR_VALUE_STATUS_OK;
    const char *predictiveFailure = ATTR_VALUE_STATUS_PREDICTIVE_FAILURE;
    const Case cases[] = {
        {"a suitable drive", ok, "1000000", sas, false, nullptr, true},
        {"predictive failure in legacy mode", predictiveFailure, "1000000", sas, false, nullptr, true},
        {"predictive failure with predictive spare rebuild", predictiveFailure, "1000000", sas, true,
         ATTR_VALUE_OPERATION_FAILURE_REASON_DRIVE_STATUS_NOT_OK, false},
        {"queued for erase", ATTR_VALUE_STATUS_QUEUED_FOR_ERASE, "1000000", sas, false,
         ATTR_VALUE_OPERATION_FAILURE_REASON_DRIVE_STATUS_NOT_OK, false},
        {"smaller than the array's drives", ok, "100", sas, false,
         ATTR_VALUE_OPERATION_FAILURE_REASON_SPARE_DRIVE_SIZE_TOO_SMALL, false},
        {"another interface", ok, "1000000", ATTR_VALUE_INTERFACE_SATA, false,
         ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_DRIVE_TYPE, false},
        {"smaller and of another interface: the interface is told", ok, "100", ATTR_VALUE_INTERFACE_SATA, false,
         ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_DRIVE_TYPE, false},
        {"no size: taken but not offered", ok, nullptr, sas, false, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr array = arrayWithDrives(kRaid5AndRaid0);
        ASSERT_NE(array.get(), nullptr);
        // Drive 4 must start with the same interface the table uses for a match, or the cases with
        // another interface would prove nothing.
        ASSERT_EQ(text(*physicalDrive(4), ATTR_NAME_INTERFACE), sas);
        setPredictiveSpareRebuild(firstController(), c.predictive);
        set(physicalDrive(4), ATTR_NAME_STATUS, c.status);
        set(physicalDrive(4), ATTR_NAME_TOTAL_BLOCKS, c.blocks);
        set(physicalDrive(4), ATTR_NAME_INTERFACE, c.interface);

        const std::string offered = offeredSpares(array).at(0);
        // The leading space ties the match to the start of a drive number. Only drives 3, 4 and 5
        // can appear in this fleet, so no longer number such as 40 can match by accident.
        EXPECT_EQ(offered.find(" 4") != std::string::npos, c.offered) << offered;
        const Core::OperationReturn result = manageSpares(array, {4});
        EXPECT_EQ(text(result, ATTR_NAME_OPERATION_FAILURE_REASON), c.reason == nullptr ? "(absent)" : c.reason);
        // An accepted drive must lead to commands and a refused one to none, so the log is empty
        // exactly when a reason is expected.
        EXPECT_EQ(logicalDriveCommands().empty(), c.reason != nullptr);
    }
}

// The description and the operation part ways here: a drive that is already a spare stays listed,
// but naming it again puts it through the same interface check as a new one.
TEST(ManageSpareDrive, ACurrentSpareStaysOnOfferWhateverItsInterfaceButIsRefused)
{
    const Core::DevicePtr array = arrayWithDrives(kRaid5AndRaid0);
    ASSERT_NE(array.get(), nullptr);
    set(physicalDrive(3), ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SATA);
    set(physicalDrive(4), ATTR_NAME_TOTAL_BLOCKS, "100");
    set(physicalDrive(5), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_ERASE_IN_PROGRESS);

    // Drive 4 is now too small and drive 5 is being erased, which leaves the current spare as the
    // only entry.
    EXPECT_EQ(offeredSpares(array), std::vector<std::string>{"ATTR_NAME_UNIQUE_ID: 3 (default) (current)"});
    EXPECT_EQ(reasonOn(array), "available") << "the current spare alone keeps the operation offered";
    EXPECT_EQ(text(manageSpares(array, {3}), ATTR_NAME_OPERATION_FAILURE_REASON),
              ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_DRIVE_TYPE);
    EXPECT_TRUE(logicalDriveCommands().empty());
}

TEST(ManageSpareDrive, AFailedCommandKeepsWhatWasWrittenBeforeIt)
{
    const Core::DevicePtr array = arrayWithDrives(kRaid5AndRaid0);
    ASSERT_NE(array.get(), nullptr);
    // Predictive mode is what makes the write go on to the RAID 0 drive. In legacy mode there
    // would be no second set command to fail.
    setPredictiveSpareRebuild(firstController(), true);
    OstrelSim::Fault fault;
    fault.match.device = "ctl0";
    fault.match.code = kSetConfiguration;
    // The index counts matching commands from 0, so the set for logical drive 0 goes through and
    // the one for logical drive 1 fails.
    fault.match.index = 1;
    fault.scsiStatus = 2;
    fault.sense = {5, 0x24, 0};
    OstrelSim::injectFault(fault);

    const Core::OperationReturn result = manageSpares(array, {4});

    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    // Then the controller is read again, as it holds what was written.
    const std::vector<std::string> sent = logicalDriveCommands();
    // Seven commands are compared: two reads of the comparison, two read-and-write pairs and the
    // first read of the refresh that follows the failure. The minimum keeps the range inside a
    // shorter log, which then shows up as a mismatch instead of undefined behaviour.
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + std::min<std::size_t>(sent.size(), 7)),
              afterTheComparison({command(kSenseConfiguration, 0), command(kSetConfiguration, 0),
                                  command(kSenseConfiguration, 1), command(kSetConfiguration, 1),
                                  command(kSenseConfiguration, 0)}));
    readEverything();
    // The first write is not rolled back, so the tree has to show drive 4 as a spare although the
    // operation as a whole failed.
    EXPECT_EQ(driveType(4), ATTR_VALUE_DRIVE_TYPE_SPARE) << "logical drive 0 took it";
}

// This is the counterpart of the partly done write: when the very first change fails, the tree
// must keep the old set, with drive 3 as spare and drive 4 free.
TEST(ManageSpareDrive, ARefusedFirstWriteLeavesNoSpareInTheTree)
{
    struct Case {
        const char *name;
        OstrelSim::Fault fault;
    };
    const Case cases[] = {
        {"the library refuses the read",
         {.match = {.device = "ctl0", .code = kSenseConfiguration}, .libraryStatus = OSTREL_STATUS_NOT_READY}},
        {"the library refuses the write",
         {.match = {.device = "ctl0", .code = kSetConfiguration}, .libraryStatus = OSTREL_STATUS_NOT_READY}},
        {"the controller refuses the write",
         {.match = {.device = "ctl0", .code = kSetConfiguration}, .scsiStatus = 2, .sense = {5, 0x24, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr array = arrayWithDrives(kRaid5AndRaid0);
        ASSERT_NE(array.get(), nullptr);
        OstrelSim::injectFault(c.fault);

        // The exact status is left open, because the cases fail at different levels, in the
        // library or in the controller; what matters is that none reports success.
        EXPECT_NE(text(manageSpares(array, {4}), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        // Nothing was taken, so nothing reads the tree again: it must not claim the drive.
        EXPECT_EQ(driveType(4), ATTR_VALUE_DRIVE_TYPE_UNASSIGNED);
        EXPECT_EQ(driveType(3), ATTR_VALUE_DRIVE_TYPE_SPARE);
    }
}

// The scene of kRaid5AndRaid0 with an array planned on drive 5 and added under the controller;
// null when none is planned.
Core::DevicePtr plannedArrayOfDrive5()
{
    // Drive 5 is free in this fleet, neither a data drive nor a spare, so a new array can be
    // planned on it.
    if (arrayWithDrives(kRaid5AndRaid0).get() == nullptr)
        return Core::DevicePtr();
    const Core::DevicePtr controller = firstController();
    auto &facet = dynamic_cast<BMICDevice &>(*controller);
    PhysicalDriveMap data(facet);
    data.SetBit(5, true);
    Core::DevicePtr planned;
    if (!Operations::PlanNewArray(data, controller, facet, planned).IsSuccess() || planned.get() == nullptr)
        return Core::DevicePtr();
    // Until it is published the plan is a loose object; the tests need it in the tree below its
    // controller, like a discovered array.
    Core::DevicePublisher::Publish(controller.get(), planned);
    return planned;
}

// With no logical drive there is no configuration on the controller to carry a spare map. The set
// lives in the tree alone, and the write succeeds without sending anything.
TEST(ManageSpareDrive, AnArrayWithoutLogicalDrivesKeepsTheSetInTheTree)
{
    const Core::DevicePtr planned = plannedArrayOfDrive5();
    ASSERT_NE(planned.get(), nullptr);
    set(planned, ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE, "1000");
    set(planned, ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SAS);

    // Drive 5 is the array's one data drive, so it is refused as an argument, just as for an array
    // that has logical drives.
    EXPECT_EQ(text(manageSpares(planned, {5}), ATTR_NAME_ARGUMENT_NAME), ATTR_NAME_UNIQUE_ID) << "its own data drive";
    EXPECT_EQ(text(manageSpares(planned, {3, 4}), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);

    EXPECT_TRUE(logicalDriveCommands().empty());
    EXPECT_EQ(spareNumbers(planned), (std::vector<int>{3, 4}));
    EXPECT_EQ(driveType(4), ATTR_VALUE_DRIVE_TYPE_SPARE);
}

// A create that fails must not touch the spares already chosen for the plan. Two cases ask for
// something that cannot be created, and the third fails when the controller refuses the set
// command.
TEST(ManageSpareDrive, ARefusedCreateOnAPlannedArrayKeepsItsSpares)
{
    struct Case {
        const char *name;
        const char *size;
        const char *volumes;
        bool controllerRefuses;
    };
    const Case cases[] = {
        {"a size too small", "1000", "1", false},
        {"no volume", "100000", "0", false},
        {"the controller refuses the drive", "100000", "1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr planned = plannedArrayOfDrive5();
        ASSERT_NE(planned.get(), nullptr);
        planned->Perform(Core::DeviceOperationPtr(new Operations::ReadArrayInfo()));
        ASSERT_EQ(text(manageSpares(planned, {3, 4}), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        // Linked to its spares, as the next discovery links it.
        planned->Perform(Core::DeviceOperationPtr(new Operations::AssociationArrayPhysicalDrive()));
        // Checked before the create, so that the same check after it shows the link was kept and
        // not merely never made.
        ASSERT_TRUE(planned->HasAssociation(ASSOCIATION_SPARE_DRIVE));
        if (c.controllerRefuses)
            OstrelSim::injectFault(
                {.match = {.device = "ctl0", .code = kSetConfiguration}, .scsiStatus = 2, .sense = {5, 0x26, 0}});

        // RAID 0 takes no spares: a create that went ahead would give them back.
        const Core::OperationReturn result = perform(planned, new Operations::WriteCreateLogicalDrive(),
                                                     {{ATTR_NAME_RAID, ATTR_VALUE_RAID_0},
                                                      {ATTR_NAME_STRIPE_SIZE, "16"},
                                                      {ATTR_NAME_USEABLE_BLOCKS, c.size},
                                                      {ATTR_NAME_VOLUMES_TO_CREATE, c.volumes}});
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
        // The set in the array and the link to the drives are separate records of the same choice,
        // so both are checked after the failure.
        EXPECT_EQ(spareNumbers(planned), (std::vector<int>{3, 4}));
        // A refusal has the tree read again, and this scene's reading links no spares: linked again
        // as its discovery links them, the plan still names its own.
        if (c.controllerRefuses)
            planned->Perform(Core::DeviceOperationPtr(new Operations::AssociationArrayPhysicalDrive()));
        EXPECT_TRUE(planned->HasAssociation(ASSOCIATION_SPARE_DRIVE));
        EXPECT_EQ(driveType(3), ATTR_VALUE_DRIVE_TYPE_SPARE);
        EXPECT_EQ(driveType(4), ATTR_VALUE_DRIVE_TYPE_SPARE);
    }
}

// A box with RAID 5 drive 0 (spare 3) and RAID 0 drive 1 on drives 0-2 of six, discovered below
// its storage system; null when the box is not found.
Core::DevicePtr arrayOfABox()
{
    std::string drives;
    // Builds the JSON list of drives 0 to 5, with a comma before every entry but the first.
    for (int n = 0; n < 6; ++n)
        drives += (n == 0 ? "" : ", ") + std::string(R"({"number": )") + std::to_string(n) + R"(, "blocks": 1000000})";
    const Core::DevicePtr system = discoverStorageSystem(
        R"({"hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box0", "productId": "QEV2410s",
        "chassisSerialNumber": "BOX1", "serialNumber": "CTL1", "firmwareRevision": "0300", "logicalDrives": [)" +
        logicalDrive(0, "[0, 1, 2]", 3, 0, 1, R"(, "spares": [3])") + ", " + logicalDrive(1, "[0, 1, 2]", 0, 4080) +
        R"(], "physicalDrives": [)" + drives + "]}]}]}");
    if (system.get() == nullptr)
        return system;
    // Each step works on what the one before has put in the tree: drives first, then the arrays,
    // then the logical drives below each array, and the attributes last.
    discoverDrivesBelow(system);
    system->Perform(Core::DeviceOperationPtr(new Operations::DiscoverArray()));
    for (const Core::DevicePtr &array : devicesOfType(ATTR_VALUE_TYPE_ARRAY))
        array->Perform(Core::DeviceOperationPtr(new Operations::DiscoverLogicalDrive()));
    readEverything();
    const Core::DeviceList arrays = devicesOfType(ATTR_VALUE_TYPE_ARRAY);
    // Both logical drives lie on the same data drives 0-2, so the first array is the one that
    // holds them.
    return arrays.empty() ? Core::DevicePtr() : *arrays.begin();
}

// Below a storage system the spare mode is the box's: what its array controller says does not count.
TEST(ManageSpareDrive, TakesTheSpareModeOfTheStorageSystemAboveTheArray)
{
    struct Case {
        const char *name;
        bool boxPredictive;
        bool controllerPredictive;
        std::vector<std::string> commands;
    };
    // The two modes are set against each other in both cases, so a write that asked the wrong
    // device would send the other case's commands.
    const Case cases[] = {
        {"the array controller alone in predictive mode",
         false,
         true,
         {command(kSenseConfiguration, 0), command(kSetConfiguration, 0)}},
        {"the box in predictive mode",
         true,
         false,
         {command(kSenseConfiguration, 0), command(kSetConfiguration, 0), command(kSenseConfiguration, 1),
          command(kSetConfiguration, 1)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr array = arrayOfABox();
        ASSERT_NE(array.get(), nullptr);
        const Core::DevicePtr system = *devicesOfType(ATTR_VALUE_TYPE_STORAGE_SYSTEM).begin();
        setPredictiveSpareRebuild(system, c.boxPredictive);
        for (const Core::DevicePtr &controller : devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER))
            setPredictiveSpareRebuild(controller, c.controllerPredictive);

        EXPECT_EQ(text(manageSpares(array, {4}), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        // The log is read for the box, since its commands go to that device and not to the
        // controller of the other scenes.
        EXPECT_EQ(logicalDriveCommands("box0"), afterTheComparison(c.commands));
    }
}

TEST(ManageSpareDrive, TheFilterTellsTheFirstReasonInItsOrder)
{
    struct Case {
        const char *name;
        // Both parameters are the same array: the device pointer serves for attributes, the schema
        // object for the drive maps. A change touches the tree alone, which is all the filter
        // needs.
        std::function<void(const Core::DevicePtr &, Schema::Array &)> change;
        bool predictive;
        const char *reason;
    };
    // Predictive mode lifts two of the refusals, that of a single data drive and that of an array
    // without a fault-tolerant logical drive. Those changes therefore appear twice, once with a
    // reason and once as available.
    const Case cases[] = {
        {"an array in order", [](const Core::DevicePtr &, Schema::Array &) {}, false, "available"},
        {"no blocks per drive",
         [](const Core::DevicePtr &array, Schema::Array &) {
             set(array, ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE, nullptr);
         },
         false, ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN},
        {"transforming",
         [](const Core::DevicePtr &array, Schema::Array &) {
             set(array, ATTR_NAME_IS_ARRAY_TRANSFORMING, ATTR_VALUE_IS_ARRAY_TRANSFORMING_TRUE);
         },
         false, ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_IS_TRANSFORMING},
        {"one data drive", [](const Core::DevicePtr &, Schema::Array &array) { onlyDataDrive(array, 0); }, false,
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_ONE_PHYSICAL_DRIVE},
        {"one data drive with predictive spare rebuild",
         [](const Core::DevicePtr &, Schema::Array &array) { onlyDataDrive(array, 0); }, true, "available"},
        {"no fault-tolerant logical drive",
         [](const Core::DevicePtr &array, Schema::Array &) { set(array, ATTR_NAME_HAS_FAULT_TOLERANT_DRIVE, nullptr); },
         false, ATTR_VALUE_UNAVAILABLE_REASON_NEEDS_FAULT_TOLERANT_LOGICAL_DRIVE},
        {"no fault-tolerant logical drive with predictive spare rebuild",
         [](const Core::DevicePtr &array, Schema::Array &) { set(array, ATTR_NAME_HAS_FAULT_TOLERANT_DRIVE, nullptr); },
         true, "available"},
        {"a failed data drive",
         [](const Core::DevicePtr &, Schema::Array &array) { array.GetFailedDrives().SetBit(1, true); }, false,
         ATTR_VALUE_UNAVAILABLE_REASON_HAS_FAILED_DATA_DRIVE},
        {"an erasing drive",
         [](const Core::DevicePtr &array, Schema::Array &) {
             set(array, ATTR_NAME_STATUS, ATTR_VALUE_STATUS_HAS_ERASING_DRIVE);
         },
         false, ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK},
        {"no drive to offer",
         [](const Core::DevicePtr &, Schema::Array &array) {
             // Shrinking the drives would not be enough, because a current spare stays on offer
             // whatever its state. With the set cleared first, drive 3 is judged like the others
             // and all three are too small.
             array.GetSpareDrives().Clear();
             for (int n : {3, 4, 5})
                 set(physicalDrive(n), ATTR_NAME_TOTAL_BLOCKS, "100");
         },
         false, ATTR_VALUE_UNAVAILABLE_REASON_ASSIGNABLE_SPARES_NOT_AVAILABLE},
        {"a spare standing in",
         [](const Core::DevicePtr &, Schema::Array &array) { array.GetActiveSpares().SetBit(3, true); }, false,
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_ACTIVE_SPARE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr array = arrayWithDrives(kRaid5AndRaid0);
        ASSERT_NE(array.get(), nullptr);
        // The mode is set before the change, and on the controller, because these arrays have no
        // storage system above them to take it from.
        setPredictiveSpareRebuild(firstController(), c.predictive);
        c.change(array, dynamic_cast<Schema::Array &>(*array));
        EXPECT_EQ(reasonOn(array), c.reason);
    }
}

} // namespace
