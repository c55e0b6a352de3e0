/*
 * Exercises the operation that takes physical drives out of an array and lays its logical drives
 * out on the rest. shrinkable discovers an array on a controller able to change capacity, and
 * shrink performs the operation on the array of logical drive 0 with a fresh request log. Some
 * tests read the offered removal counts or the filter's reason from the tree, after altering
 * attributes there; others perform the shrink and look at the commands sent. A refusal must leave
 * the command list empty, while a success is confirmed after a new discovery.
 */
#include "tests/operations/configuration/ArrayResizeScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/WriteShrinkArray.h"

#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "schema/Array.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;
using namespace ArrayResizeScene;

using Arguments = std::vector<std::pair<const char *, std::string>>;

// A std::string and not a const char pointer, so that expected texts can be built with +, as in
// kOriginal + "* 1/6/1".
const std::string kOriginal = ATTR_VALUE_SHRINK_TYPE_ORIGINAL;
const std::string kRemoveGroups = ATTR_VALUE_SHRINK_TYPE_REMOVE_PARITY_GROUPS;

// The array of logical drive 0, discovered, on a controller that can change an array's capacity.
Core::DevicePtr shrinkable(const std::string &logicalDrives, int driveCount)
{
    const Core::DevicePtr array = discoverArray(logicalDrives, driveCount);
    // Without this the filter answers that UFQ is not supported, so a test that wants that reason
    // has to turn it off after calling this function.
    setPrivateText(firstController(), ATTR_NAME_UFQ_SUPPORTED, ATTR_VALUE_UFQ_SUPPORTED_TRUE);
    return array;
}

Arguments originalWithout(std::initializer_list<int> drives)
{
    Arguments arguments{{ATTR_NAME_SHRINK_TYPE, kOriginal}};
    // The same key is added once per drive, which is why Arguments is a vector of pairs and not a
    // map.
    for (int drive : drives)
        arguments.emplace_back(ATTR_NAME_UNIQUE_ID, physicalDriveId(drive));
    return arguments;
}

// Looks the array up at the time of the call, so it also works after a rediscovery. Clearing the
// log first means that logicalDriveCommands afterwards tells of this shrink alone.
Core::OperationReturn shrink(const Arguments &arguments)
{
    OstrelSim::clearRequestLog();
    return perform(arrayOf(0), new Operations::WriteShrinkArray(), arguments);
}

TEST(ShrinkArray, TakesADriveOutAndLaysTheLogicalDriveOutOnTheRest)
{
    shrinkable(logicalDrive(0, "[0, 1, 2, 3]", 3, 0), 5);
    ASSERT_EQ(dataDriveCount(arrayOf(0)), 4u);
    // Read before the shrink, since the rediscovery below replaces the value it is compared with.
    const uint64_t blocksPerDrive = number(logicalDriveDevice(0), ATTR_NAME_BLOCKS_PER_DRIVE);

    const Core::OperationReturn result = shrink(originalWithout({3}));
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_EQ(logicalDriveCommands(),
              (std::vector<std::string>{command(kSenseConfiguration, 0), command(kChangeConfiguration, 0)}));

    // The simulated controller is read again, so the checks below do not rest on the tree as it
    // was before the shrink.
    rediscover();
    EXPECT_EQ(dataDriveCount(arrayOf(0)), 3u);
    EXPECT_EQ(attribute(physicalDrive(3), ATTR_NAME_DRIVE_TYPE), ATTR_VALUE_DRIVE_TYPE_UNASSIGNED);
    // RAID 5 gives one drive's worth of space to parity. The same data was spread over 4 - 1 = 3
    // drives' worth and now over 3 - 1 = 2, so the share per drive grows by about half.
    EXPECT_GT(number(logicalDriveDevice(0), ATTR_NAME_BLOCKS_PER_DRIVE), blocksPerDrive);
}

// The middle number of an offer is the largest removal from the nine drives. RAID 5 needs three,
// so 9 - 3 = 6; RAID 6 needs four, so 5. Mirrors go in whole sets: steps of two for RAID 10, of
// three for the triple mirror. RAID 50 in three groups of three may lose one group, since two must
// stay. Without a usable group count, RAID 50 and RAID 60 are offered the same counts as RAID 5
// and RAID 6.
TEST(ShrinkArray, OffersRemovalsInTheStepsOfEveryLogicalDrive)
{
    struct Case {
        const char *name;
        const char *raid;
        const char *groups;
        bool multipleParityGroups;
        std::vector<std::string> offered;
    };
    const std::string minimumReached =
        std::string("unavailable: ") + ATTR_VALUE_UNAVAILABLE_REASON_MINIMUM_PHYSICAL_DRIVES_REACHED;
    const Case cases[] = {
        {"RAID 50 of three groups", ATTR_VALUE_RAID_50, "3", true, {kRemoveGroups + "* 3/3/3"}},
        {"no multiple parity groups", ATTR_VALUE_RAID_50, "3", false, {minimumReached}},
        {"RAID 50 without a group count", ATTR_VALUE_RAID_50, nullptr, true, {kOriginal + "* 1/6/1"}},
        {"RAID 60 of zero groups", ATTR_VALUE_RAID_60, "0", true, {kOriginal + "* 1/5/1"}},
        {"RAID 5", ATTR_VALUE_RAID_5, nullptr, false, {kOriginal + "* 1/6/1"}},
        {"RAID 6", ATTR_VALUE_RAID_6, nullptr, false, {kOriginal + "* 1/5/1"}},
        {"RAID 10", ATTR_VALUE_RAID_10, nullptr, false, {kOriginal + "* 2/6/2"}},
        {"triple mirror", ATTR_VALUE_RAID_1JMV, nullptr, false, {kOriginal + "* 3/6/3"}},
        {"RAID 1E", ATTR_VALUE_RAID_1E, nullptr, false, {minimumReached}},
    };
    const Core::DevicePtr array =
        shrinkable(logicalDrive(0, "[0, 1, 2, 3, 4, 5, 6, 7, 8]", 3, 0, 1, R"(, "parityGroups": 3)"), 9);
    // A single discovered drive serves all cases: its RAID level is rewritten in the tree, and the
    // array keeps its nine drives.
    const Core::DevicePtr drive = logicalDriveDevice(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set(drive, ATTR_NAME_RAID, c.raid);
        set(drive, ATTR_NAME_PARITY_GROUP_COUNT, c.groups);
        // Level, group count and controller support are set in every round, so nothing carries
        // over from the case before.
        setPrivateText(firstController(), ATTR_NAME_MPG_SUPPORTED,
                       c.multipleParityGroups ? ATTR_VALUE_MPG_SUPPORTED_TRUE : ATTR_VALUE_MPG_SUPPORTED_FALSE);
        EXPECT_EQ(offeredCounts(Operations::WriteShrinkArray().GetCapability(array), ATTR_NAME_SHRINK_TYPE), c.offered);
    }
}

// Besides the RAID level's minimum, the blocks in use limit a shrink: the drives left must hold
// the total blocks of the logical drives. The sizes are planted in the tree, so a rediscovery in
// the middle of this test would lose them.
TEST(ShrinkArray, KeepsAsManyDrivesAsTheLogicalDrivesFill)
{
    const Core::DevicePtr array = shrinkable(logicalDrive(0, "[0, 1, 2, 3, 4, 5, 6, 7, 8]", 3, 0), 9);
    // The blocks one drive can give to logical drives: its total less the RIS blocks.
    const uint64_t space = number(array, ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE) -
                           number(array, ATTR_NAME_RIS_BLOCKS_PER_PHYSICAL_DRIVE);
    const Core::DevicePtr drive = logicalDriveDevice(0);
    set(drive, ATTR_NAME_TOTAL_BLOCKS, std::to_string(space * 7).c_str());
    // Seven drives' worth is in use, so seven of the nine drives must stay and one or two may go.
    EXPECT_EQ(offeredCounts(Operations::WriteShrinkArray().GetCapability(array), ATTR_NAME_SHRINK_TYPE),
              std::vector<std::string>{kOriginal + "* 1/2/1"});
    set(drive, ATTR_NAME_TOTAL_BLOCKS, std::to_string(space * 8 + 1).c_str());
    // One block more than eight drives hold needs the ninth, so no drive can be spared.
    EXPECT_EQ(reasonOf(Operations::WriteShrinkArray().GetFilter()->Apply(array)),
              ATTR_VALUE_UNAVAILABLE_REASON_MINIMUM_PHYSICAL_DRIVES_REACHED);
    // The named count passes; the space left does not.
    const Core::OperationReturn result = shrink(originalWithout({8}));
    EXPECT_EQ(text(result, ATTR_NAME_OPERATION_FAILURE_REASON),
              ATTR_VALUE_OPERATION_FAILURE_REASON_NOT_ENOUGH_SPACE_ON_PHYSICAL_DRIVE);
    EXPECT_TRUE(logicalDriveCommands().empty());
}

TEST(ShrinkArray, SaysWhyAnArrayCannotShrink)
{
    struct Case {
        const char *name;
        const char *drives;
        std::function<void(const Core::DevicePtr &)> change;
        const char *reason;
    };
    const Case cases[] = {
        {"nothing in the way", "[0, 1, 2, 3]", [](const Core::DevicePtr &) {}, "available"},
        {"RAID 5 on three drives", "[0, 1, 2]", [](const Core::DevicePtr &) {},
         ATTR_VALUE_UNAVAILABLE_REASON_MINIMUM_PHYSICAL_DRIVES_REACHED},
        {"no capacity change", "[0, 1, 2, 3]",
         [](const Core::DevicePtr &) {
             // Undoes what shrinkable has just set, on the controller and not on the array.
             setPrivateText(firstController(), ATTR_NAME_UFQ_SUPPORTED, ATTR_VALUE_UFQ_SUPPORTED_FALSE);
         },
         ATTR_VALUE_UNAVAILABLE_REASON_UFQ_NOT_SUPPORTED},
        {"the array not OK", "[0, 1, 2, 3]",
         [](const Core::DevicePtr &array) {
             set(array, ATTR_NAME_STATUS, ATTR_VALUE_STATUS_LOGICAL_DRIVES_NOT_CONTIGUOUS);
         },
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK},
        {"a failed logical drive", "[0, 1, 2, 3]",
         [](const Core::DevicePtr &) { set(logicalDriveDevice(0), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED); },
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_FAILED_LOGICAL_DRIVE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Discovered anew for each case, because the changes stay in the tree and would give the
        // next case a second reason.
        const Core::DevicePtr array = shrinkable(logicalDrive(0, c.drives, 3, 0), 5);
        c.change(array);
        EXPECT_EQ(reasonOf(Operations::WriteShrinkArray().GetFilter()->Apply(array)), c.reason);
    }
}

// RAID 10 on drives 0-5 with drive 6 as its spare; drive 7 is unassigned.
void mirroredWithSpare()
{
    shrinkable(logicalDrive(0, "[0, 1, 2, 3, 4, 5]", 2, 0, 1, R"(, "spares": [6])"), 8);
}

// The array has six data drives in mirrored pairs, so two or four may go. One or three would split
// a pair, and five would leave a single drive. Wrong drives are reported as an invalid argument,
// wrong counts as a failure with a reason.
TEST(ShrinkArray, RefusesWrongDrivesAndCountsWithNothingSent)
{
    struct Case {
        const char *name;
        Arguments arguments;
        const char *status;
        const char *argument;
        const char *reason;
    };
    // Comes before the table, whose arguments carry the ids of this fleet's drives. One discovery
    // is enough for all cases, as a refused shrink sends no logical drive command.
    mirroredWithSpare();
    const Case cases[] = {
        {"no shrink type",
         {{ATTR_NAME_UNIQUE_ID, physicalDriveId(4)}, {ATTR_NAME_UNIQUE_ID, physicalDriveId(5)}},
         ATTR_VALUE_STATUS_ARGUMENT_MISSING,
         ATTR_NAME_SHRINK_TYPE,
         "(absent)"},
        {"an id of no device",
         {{ATTR_NAME_SHRINK_TYPE, kOriginal}, {ATTR_NAME_UNIQUE_ID, "no-such-device"}},
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_UNIQUE_ID,
         "(absent)"},
        {"an unassigned drive", originalWithout({5, 7}), ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID,
         "(absent)"},
        {"the array's spare", originalWithout({5, 6}), ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID,
         "(absent)"},
        {"one drive of a mirror", originalWithout({5}), ATTR_VALUE_STATUS_FAILURE, "(absent)",
         ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_NUMBER_OF_DISKS},
        {"three drives", originalWithout({3, 4, 5}), ATTR_VALUE_STATUS_FAILURE, "(absent)",
         ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_NUMBER_OF_DISKS},
        {"five drives", originalWithout({0, 1, 2, 3, 4}), ATTR_VALUE_STATUS_FAILURE, "(absent)",
         ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_NUMBER_OF_DISKS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::OperationReturn result = shrink(c.arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), c.argument);
        EXPECT_EQ(text(result, ATTR_NAME_OPERATION_FAILURE_REASON), c.reason);
        EXPECT_TRUE(logicalDriveCommands().empty());
    }
}

// The spare must be at least as large as the smallest data drive that stays. Drive 0 has 999,997
// blocks against the spare's 999,998, so the spare fits for as long as drive 0 is in the array.
TEST(ShrinkArray, ASpareSmallerThanTheDrivesLeftFailsWhateverCameBefore)
{
    mirroredWithSpare();
    set(physicalDrive(6), ATTR_NAME_TOTAL_BLOCKS, "999998");
    set(physicalDrive(0), ATTR_NAME_TOTAL_BLOCKS, "999997");
    // Without drive 0 every drive left is larger than the spare, also when the type is missing.
    for (const Arguments &arguments : {originalWithout({0, 3}), Arguments{{ATTR_NAME_UNIQUE_ID, physicalDriveId(0)},
                                                                          {ATTR_NAME_UNIQUE_ID, physicalDriveId(3)}}}) {
        const Core::OperationReturn result = shrink(arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
        EXPECT_EQ(text(result, ATTR_NAME_OPERATION_FAILURE_REASON),
                  ATTR_VALUE_OPERATION_FAILURE_REASON_SPARE_DRIVE_SIZE_TOO_SMALL);
        // No argument is named even when the shrink type is missing: the spare's size is reported
        // ahead of the argument.
        EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), "(absent)");
        EXPECT_TRUE(logicalDriveCommands().empty());
    }
    // Drive 0 stays this time, so the same spare is large enough, and 6 - 2 = 4 data drives
    // remain.
    EXPECT_EQ(text(shrink(originalWithout({4, 5})), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    rediscover();
    EXPECT_EQ(dataDriveCount(arrayOf(0)), 4u);
}

} // namespace
