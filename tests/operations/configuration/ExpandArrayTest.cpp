/*
 * Checks the expansion of an array onto more physical drives, from what is offered to what is
 * sent. The tests discover an array with some unassigned drives, then either perform the expansion
 * or ask for its description and its filter's reason. A successful expansion is followed by a
 * rediscovery, and the new tree is checked for data drives, sizes and free space. A refused
 * request must send no logical drive command, and one that fails at the controller must not leave
 * its plan to the next request.
 */
#include "tests/operations/configuration/ArrayResizeScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/ControllerDefaultStandIns.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/WriteDeleteArray.h"
#include "operations/configuration/WriteExpandArray.h"

#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/VirtualArray.h"
#include "platform/ostrel/include/ostrel.h"
#include "schema/Array.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;
using namespace ArrayResizeScene;

using Arguments = std::vector<std::pair<const char *, std::string>>;

// Held as std::string so that the tests can append the drive counts to them with a plus.
const std::string kOriginal = ATTR_VALUE_EXPAND_TYPE_ORIGINAL;
const std::string kAddGroups = ATTR_VALUE_EXPAND_TYPE_ADD_PARITY_GROUPS;

// Performs the expansion on array 0 as it is in the current tree. The log is cleared first, so
// logicalDriveCommands afterwards starts with this request.
Core::OperationReturn expand(const Arguments &arguments)
{
    OstrelSim::clearRequestLog();
    return perform(arrayOf(0), new Operations::WriteExpandArray(), arguments);
}

// Arguments for an expansion within the existing groups. Each drive adds another pair with the
// same attribute name, which is why the arguments are a list of pairs and not a map; their order
// is kept.
Arguments originalWith(std::initializer_list<int> drives)
{
    Arguments arguments{{ATTR_NAME_EXPAND_TYPE, kOriginal}};
    for (int drive : drives)
        arguments.emplace_back(ATTR_NAME_UNIQUE_ID, physicalDriveId(drive));
    return arguments;
}

// RAID 5 drives 0 and 1 on physical drives 0-2; drives 3 and 4 are unassigned.
Core::DevicePtr twoRaid5Drives()
{
    return discoverArray(raid5Drives(2), 5);
}

// A RAID 5 row gives one drive's share to parity, so the same data spreads over four shares on
// five drives instead of two on three. Blocks per drive therefore fall and free space grows,
// though the logical drives keep their size.
TEST(ExpandArray, TwoDrivesSpreadEveryLogicalDriveOverFiveAndTheArrayGoesAgain)
{
    ControllerDefaultStandIns::offerOnControllers();
    const Core::DevicePtr before = twoRaid5Drives();
    ASSERT_EQ(dataDriveCount(before), 3u);
    // Taken before the expansion as the values to compare with after the rediscovery.
    const uint64_t blocksPerDrive = number(logicalDriveDevice(1), ATTR_NAME_BLOCKS_PER_DRIVE);
    const uint64_t freeBlocks = number(before, ATTR_NAME_FREE_BLOCKS);

    const Core::OperationReturn result = expand(originalWith({3, 4}));
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // Drive 1's new range starts inside drive 0's old one: drive 0 goes first. Every configuration is
    // read before the first change.
    EXPECT_EQ(logicalDriveCommands(),
              (std::vector<std::string>{command(kSenseConfiguration, 0), command(kSenseConfiguration, 1),
                                        command(kChangeConfiguration, 0), command(kChangeConfiguration, 1)}));

    // The array and its drives are looked up again after this; the checks below must not use the
    // device held in before.
    rediscover();
    const Core::DevicePtr after = arrayOf(0);
    ASSERT_NE(after.get(), nullptr);
    EXPECT_EQ(dataDriveCount(after), 5u);
    EXPECT_EQ(attribute(physicalDrive(4), ATTR_NAME_DRIVE_TYPE), ATTR_VALUE_DRIVE_TYPE_DATA);
    EXPECT_LT(number(logicalDriveDevice(1), ATTR_NAME_BLOCKS_PER_DRIVE), blocksPerDrive);
    EXPECT_GT(number(after, ATTR_NAME_FREE_BLOCKS), freeBlocks);
    EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_OK);

    OstrelSim::clearRequestLog();
    // An expanded array must still be deletable as a whole, and the two added drives must return
    // to the unassigned ones together with the first three.
    EXPECT_EQ(text(perform(after, new Operations::WriteDeleteArray()), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    rediscover();
    EXPECT_TRUE(devicesOfType(ATTR_VALUE_TYPE_LOGICAL_DRIVE).empty());
    for (int drive = 0; drive < 5; ++drive)
        EXPECT_EQ(attribute(physicalDrive(drive), ATTR_NAME_DRIVE_TYPE), ATTR_VALUE_DRIVE_TYPE_UNASSIGNED) << drive;
}

// An expansion works from a plan for the array. When the controller refuses a change, that plan
// must go, or its drives would be counted into the next request.
TEST(ExpandArray, ARefusedChangeLeavesNoPlanBehindAndTheNextRequestStartsAfresh)
{
    const Core::DevicePtr array = twoRaid5Drives();
    // Fails the first change of a configuration. The later expansion uses the same command and
    // must succeed, so the fault must not outlast this request.
    failBmic("ctl0", kChangeConfiguration, {5, 0x26, 0}, 1);
    const Core::OperationReturn refused = expand(originalWith({3, 4}));
    EXPECT_EQ(text(refused, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    // The refused change is the write's last request; what follows is the tree read again.
    const std::vector<std::string> sent = logicalDriveCommands();
    // Both configurations are read before the first change, and that change, to drive 0, is the
    // one refused.
    const std::vector<std::string> own{command(kSenseConfiguration, 0), command(kSenseConfiguration, 1),
                                       command(kChangeConfiguration, 0)};
    // Has to hold before the next line, which builds a range of own.size() entries from the start
    // of sent.
    ASSERT_GE(sent.size(), own.size());
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + own.size()), own);
    // Looks through the whole log, since a change to drive 1 could also hide among the requests
    // that follow the refusal.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), command(kChangeConfiguration, 1)), 0);
    EXPECT_GT(sent.size(), own.size()) << "the tree is read again after the controller refused the change";

    // The host reads the scene's whole tree again, as the refusal asked.
    rediscover();
    const Operations::VirtualArrayPtr plan = Operations::VirtualArray::Get(arrayOf(0));
    // Three is the array's own count; five would mean that drives 3 and 4 were still planned.
    EXPECT_EQ(plan->plannedDataDrives.Count(), 3u);
    // This plan was obtained only to look at it. It is discarded so that the next expansion does
    // not start from it.
    Operations::VirtualArray::Discard(plan);

    // One drive on its own: a plan still holding the two drives would send five.
    EXPECT_EQ(text(expand(originalWith({3})), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    rediscover();
    // The three original drives and drive 3.
    EXPECT_EQ(dataDriveCount(arrayOf(0)), 4u);
}

// Each case names the status and the argument the refusal must report. One bad id is enough to
// refuse the whole request, even when it follows a good one.
TEST(ExpandArray, RefusesWhatTheDescriptionDoesNotOfferWithNothingSent)
{
    struct Case {
        const char *name;
        Arguments arguments;
        const char *status;
        const char *argument;
    };
    // The array lies on drives 0 to 2, and 3 and 4 stay fit for use. The next lines make 5, 6 and
    // 7 unfit in one way each, by interface, size and status, so each refusal has a single cause.
    discoverArray(raid5Drives(2), 8);
    set(physicalDrive(5), ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SATA);
    set(physicalDrive(6), ATTR_NAME_TOTAL_BLOCKS, "1000");
    set(physicalDrive(7), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_ERASE_IN_PROGRESS);
    // Built after the discovery because the arguments hold ids read from the discovered devices.
    const Case cases[] = {
        {"no expand type",
         {{ATTR_NAME_UNIQUE_ID, physicalDriveId(3)}},
         ATTR_VALUE_STATUS_ARGUMENT_MISSING,
         ATTR_NAME_EXPAND_TYPE},
        {"an id of no device",
         {{ATTR_NAME_EXPAND_TYPE, kOriginal}, {ATTR_NAME_UNIQUE_ID, "no-such-device"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_UNIQUE_ID},
        {"an unknown id after a good one",
         {{ATTR_NAME_EXPAND_TYPE, kOriginal}, {ATTR_NAME_UNIQUE_ID, physicalDriveId(3)}, {ATTR_NAME_UNIQUE_ID, "x"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_UNIQUE_ID},
        {"a data drive of the array", originalWith({3, 0}), ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"another interface", originalWith({5}), ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"too small", originalWith({6}), ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"being erased", originalWith({7}), ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"the array itself",
         {{ATTR_NAME_EXPAND_TYPE, kOriginal}, {ATTR_NAME_UNIQUE_ID, attribute(arrayOf(0), ATTR_NAME_UNIQUE_ID)}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_UNIQUE_ID},
        {"parity groups the array does not have",
         {{ATTR_NAME_EXPAND_TYPE, kAddGroups}, {ATTR_NAME_UNIQUE_ID, physicalDriveId(3)}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_UNIQUE_ID},
    };
    // All cases share one scene, which works because a refused request sends nothing that could
    // change it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::OperationReturn result = expand(c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), c.argument);
        EXPECT_TRUE(logicalDriveCommands().empty());
    }
}

// The request has two faults: no expand type, and too many drives. The drive maximum must win, and
// the result then names no argument.
TEST(ExpandArray, MoreDrivesThanTheArrayMayHoldFailWithTheirOwnReasonOverAMissingType)
{
    twoRaid5Drives();
    Core::DevicePtr controller = firstController();
    // With at most four drives, the array's three and the two requested make five, one too many.
    setPrivateNumber(controller, ATTR_NAME_MAX_DRIVES_PER_ARRAY, 4);
    const Core::OperationReturn result =
        expand({{ATTR_NAME_UNIQUE_ID, physicalDriveId(3)}, {ATTR_NAME_UNIQUE_ID, physicalDriveId(4)}});
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_EQ(text(result, ATTR_NAME_OPERATION_FAILURE_REASON),
              ATTR_VALUE_OPERATION_FAILURE_REASON_EXCEEDED_MAXIMUM_PHYSICAL_DRIVES_PER_ARRAY);
    EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), "(absent)");
    EXPECT_TRUE(logicalDriveCommands().empty());
}

// A triple mirror keeps three copies, so it can only grow by a multiple of three drives.
TEST(ExpandArray, TripleMirrorsTakeDrivesInThrees)
{
    discoverArray(logicalDrive(0, "[0, 1, 2]", 6, 0), 7);
    // The three numbers are the smallest count, the largest count and the step. Four drives, 3 to
    // 6, are unassigned, and the largest multiple of three among them is 3, hence 3/3/3.
    EXPECT_EQ(offeredCounts(Operations::WriteExpandArray().GetCapability(arrayOf(0)), ATTR_NAME_EXPAND_TYPE),
              std::vector<std::string>{kOriginal + "* 3/3/3"});
    // One drive is below the step, and four are available but not a multiple of it; both are
    // refused as invalid.
    EXPECT_EQ(text(expand(originalWith({3})), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_ARGUMENT_INVALID);
    EXPECT_EQ(text(expand(originalWith({3, 4, 5, 6})), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_ARGUMENT_INVALID);
    EXPECT_TRUE(logicalDriveCommands().empty());
    EXPECT_EQ(text(expand(originalWith({3, 4, 5})), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    rediscover();
    EXPECT_EQ(dataDriveCount(arrayOf(0)), 6u);
}

// RAID 50 of two parity groups on drives 0-7; drives 8-12 are unassigned.
Core::DevicePtr raid50Array()
{
    return discoverArray(logicalDrive(0, "[0, 1, 2, 3, 4, 5, 6, 7]", 3, 0, 1, R"(, "parityGroups": 2)"), 13);
}

// The counts offered follow from the RAID level and the number of parity groups, with five
// unassigned drives throughout.
TEST(ExpandArray, OffersDriveCountsInWholeGroupsOfEveryLogicalDrive)
{
    struct Case {
        const char *name;
        const char *raid;
        const char *groups;
        bool multipleParityGroups;
        std::vector<std::string> offered;
    };
    // Widening the existing groups needs one drive for each group; adding groups needs as many
    // drives as a group has now. Two groups on eight drives give steps of 2 and 4, so 2/4/2 and
    // 4/4/4 out of five drives. Eight groups would need eight drives to widen, so only adding is
    // offered. A missing or zero group count falls back to steps of one and offers no added
    // groups.
    const Case cases[] = {
        {"RAID 50 of two groups", ATTR_VALUE_RAID_50, "2", true, {kOriginal + "* 2/4/2", kAddGroups + " 4/4/4"}},
        {"no multiple parity groups", ATTR_VALUE_RAID_50, "2", false, {kOriginal + "* 2/4/2"}},
        {"RAID 60 of four groups", ATTR_VALUE_RAID_60, "4", true, {kOriginal + "* 4/4/4", kAddGroups + " 2/4/2"}},
        {"groups of one drive", ATTR_VALUE_RAID_50, "8", true, {kAddGroups + "* 1/5/1"}},
        {"RAID 50 without a group count", ATTR_VALUE_RAID_50, nullptr, true, {kOriginal + "* 1/5/1"}},
        {"RAID 50 of zero groups", ATTR_VALUE_RAID_50, "0", true, {kOriginal + "* 1/5/1"}},
        {"RAID 5", ATTR_VALUE_RAID_5, nullptr, true, {kOriginal + "* 1/5/1"}},
        {"RAID 10", ATTR_VALUE_RAID_10, nullptr, true, {kOriginal + "* 1/5/1"}},
        {"triple mirror", ATTR_VALUE_RAID_10JMV, nullptr, true, {kOriginal + "* 3/3/3"}},
    };
    // Discovered once for all cases: each case overwrites the RAID level, the group count and the
    // controller's support, so nothing remains from the one before.
    const Core::DevicePtr array = raid50Array();
    const Core::DevicePtr drive = logicalDriveDevice(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set(drive, ATTR_NAME_RAID, c.raid);
        set(drive, ATTR_NAME_PARITY_GROUP_COUNT, c.groups);
        setPrivateText(firstController(), ATTR_NAME_MPG_SUPPORTED,
                       c.multipleParityGroups ? ATTR_VALUE_MPG_SUPPORTED_TRUE : ATTR_VALUE_MPG_SUPPORTED_FALSE);
        EXPECT_EQ(offeredCounts(Operations::WriteExpandArray().GetCapability(array), ATTR_NAME_EXPAND_TYPE), c.offered);
        // The array stays available in every case, including those where only one of the two
        // expand types is offered.
        EXPECT_EQ(reasonOf(Operations::WriteExpandArray().GetFilter()->Apply(array)), "available");
    }
}

// Each case puts one obstacle in the way of an array that could otherwise grow, and the first
// shows that it could.
TEST(ExpandArray, SaysWhyAnArrayCannotGrow)
{
    struct Case {
        const char *name;
        // Applied to the freshly discovered scene; the argument is the array.
        std::function<void(const Core::DevicePtr &)> change;
        const char *reason;
    };
    const Case cases[] = {
        {"nothing in the way", [](const Core::DevicePtr &) {}, "available"},
        {"no unassigned drive of the interface",
         [](const Core::DevicePtr &) {
             // Drives 3 to 7 are all the unassigned ones, so none with the array's interface is
             // left.
             for (int drive = 3; drive < 8; ++drive)
                 set(physicalDrive(drive), ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SATA);
         },
         ATTR_VALUE_UNAVAILABLE_REASON_DRIVES_FOR_TRANSFORMATION_NOT_AVAILABLE},
        {"the array at its drive maximum",
         [](const Core::DevicePtr &) { setPrivateNumber(firstController(), ATTR_NAME_MAX_DRIVES_PER_ARRAY, 3); },
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_REACHED_MAXIMUM_PHYSICAL_DRIVES},
        {"the full stripe past the safe size",
         [](const Core::DevicePtr &) {
             // Sets the limit to 16 * 3 = 48, at which the array on three drives may not take
             // another.
             firstController()->SetPrivateAttribute(
                 Core::PrivateAttribute(ATTR_NAME_MAX_SAFE_FULL_STRIPE_SIZE, Common::Any(16ull * 3)));
         },
         ATTR_VALUE_UNAVAILABLE_REASON_MAX_PHYSICAL_DRIVE_AND_STRIPE_SIZE_REACHED},
        {"the array not OK",
         [](const Core::DevicePtr &array) {
             set(array, ATTR_NAME_STATUS, ATTR_VALUE_STATUS_LOGICAL_DRIVES_NOT_CONTIGUOUS);
         },
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK},
        {"a failed logical drive",
         [](const Core::DevicePtr &) { set(logicalDriveDevice(0), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED); },
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_FAILED_LOGICAL_DRIVE},
    };
    // Discovering for each case undoes the change made by the one before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr array = discoverArray(logicalDrive(0, "[0, 1, 2]", 3, 0), 8);
        c.change(array);
        EXPECT_EQ(reasonOf(Operations::WriteExpandArray().GetFilter()->Apply(array)), c.reason);
        // Finding the reason must not send a logical drive command.
        EXPECT_TRUE(logicalDriveCommands().empty());
    }
}

// With predictive spare rebuild on, a drive that predicts its own failure is no longer a candidate
// for the array.
TEST(ExpandArray, ADriveAboutToFailIsOfferedOnlyWhilePredictiveSpareRebuildIsOff)
{
    const Core::DevicePtr array = discoverArray(logicalDrive(0, "[0, 1, 2]", 3, 0), 5);
    set(physicalDrive(3), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE);
    // Drives 3 and 4 are the unassigned ones, and the status of drive 3 alone does not exclude it.
    EXPECT_EQ(offeredIds(Operations::WriteExpandArray().GetCapability(array), ATTR_NAME_EXPAND_TYPE,
                         ATTR_VALUE_EXPAND_TYPE_ORIGINAL),
              (std::vector<std::string>{physicalDriveId(3), physicalDriveId(4)}));
    setPrivateText(firstController(), ATTR_NAME_PREDICTIVE_SPARE_REBUILD, ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED);
    // The description is asked for again without a rediscovery, so it must follow the controller's
    // current setting; only drive 4 remains.
    EXPECT_EQ(offeredIds(Operations::WriteExpandArray().GetCapability(array), ATTR_NAME_EXPAND_TYPE,
                         ATTR_VALUE_EXPAND_TYPE_ORIGINAL),
              std::vector<std::string>{physicalDriveId(4)});
}

} // namespace
