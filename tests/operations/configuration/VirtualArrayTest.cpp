/*
 * Tests the plan that changes the logical drives of an array, from the block arithmetic up to the
 * commands a commit sends. The plain tests build plans by hand without a device and check
 * rounding, alignment, expanding, shrinking, extending, gap removal and write order. The fixture
 * tests discover a fleet on the simulated controller, take its plan from the cache, change it,
 * commit it and compare the logged commands in their exact order. Plans stay cached until they are
 * discarded or purged, and the request log collects what discovery sends too, so the fixture
 * discards its plan after a test and clears the log before the part under test.
 */
#include "tests/support/DebugLogCapture.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"

#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "commands/payloads/LogicalDriveConfig.h"
#include "core/Vocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/configuration/VirtualArray.h"
#include "operations/discovery/ReadArrayInfo.h"
#include "operations/discovery/ReadLogicalDriveInfo.h"
#include "operations/discovery/SchemaHooks.h"
#include "operations/discovery/switches/CapabilityMask.h"
#include "platform/ostrel/include/ostrel.h"
#include "schema/Array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace LogicalDriveFleet;
using ConfigurationScene::set;
using Operations::VirtualArray;
using Operations::VirtualArrayPtr;
using Operations::VirtualLogicalDrive;

// Holds one plan at a time. A test that takes a second plan must discard or purge the first
// itself, because TearDown sees only the one in plan_.
class VirtualArrayTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The pointer is still null when a test ended before it took a plan, or when it reset
        // plan_ after discarding the plan itself.
        if (plan_.get() != nullptr)
            VirtualArray::Discard(plan_);
        // The capability is static state, so a value left on would change the alignment rules for
        // whichever test runs next.
        CapabilityMask::Set(CapabilityMask::LD_ALIGNMENT, false);
    }

    VirtualArrayPtr planOf(const std::string &fleet)
    {
        Core::DevicePtr array = discoveredArray(fleet);
        // An ASSERT macro cannot be used here, since it returns without a value and this function
        // returns one. A failed discovery is therefore recorded and the code carries on.
        EXPECT_NE(array.get(), nullptr);
        plan_ = VirtualArray::Get(array);
        // Clearing comes after the plan is taken, so that the log holds only what the test itself
        // causes. The exact command lists compared below depend on this order.
        OstrelSim::clearRequestLog();
        return plan_;
    }

    // Works on whatever plan_ points to at the time, so a test that swaps the plan commits the new
    // one. A fresh result for each call keeps an earlier outcome from leaking in.
    Core::OperationReturn commit(bool heal = false)
    {
        Core::OperationReturn result;
        return plan_->Commit(result, heal);
    }

    // Shared with TearDown; a plan kept only in a local variable would stay in the cache after the
    // test.
    VirtualArrayPtr plan_;
};

// --- the arithmetic of the rules, on plans made by hand ---

TEST(VirtualLogicalDriveRules, BlocksPerDriveAreWholeStripesAndNeverDivideByZero)
{
    struct Case {
        const char *name;
        uint64_t useable;
        uint16_t stripe;
        uint16_t dataDrives;
        uint64_t expected;
    };
    // Useable blocks are cut into stripes and the stripes into rows over the data drives. For 1000
    // blocks in stripes of 128 there are 7 whole stripes and 104 blocks over: on 3 data drives
    // that is 2 full rows and a third one, 3 x 128 = 384; on 7 data drives it is exactly one row
    // plus the remainder, 128 + 104 = 232. A zero stripe or zero data drives gives 0.
    const Case cases[] = {
        {"stripes do not divide evenly: one more row", 1000, 128, 3, 384},
        {"stripes divide evenly: the remainder on top", 1000, 128, 7, 232},
        {"exact rows", 8160, 16, 2, 4080},
        {"past 32 bits", 0x300000000ull, 256, 3, 0x100000000ull},
        {"no stripe", 1000, 0, 3, 0},
        {"no data drive", 1000, 128, 0, 0},
    };
    for (const Case &c : cases) {
        // Names the table row in a failure message, as all rows share the same expectations.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VirtualLogicalDrive::BlocksPerDrive(c.useable, c.stripe, c.dataDrives), c.expected);
    }
}

TEST(VirtualLogicalDriveRules, AlignOffsetNeverAlignsMoreFinelyThanTheDrive)
{
    struct Case {
        const char *name;
        uint32_t own;
        uint64_t offset;
        uint32_t alignment;
        uint64_t expected;
        uint32_t plannedAlignment;
    };
    // Alignments are in bytes and offsets in blocks of 512 bytes. The coarser of the two
    // alignments wins: 32768 bytes are 64 blocks, so offset 100 goes up to 128, while 128 is
    // already on a step and stays. The last row has a step of 131072 blocks, which 16 bits cannot
    // hold; a truncated step would be 0.
    const Case cases[] = {
        {"the array's coarser step is taken and recorded", 4096, 100, 32768, 128, 32768},
        {"a finer array alignment keeps the drive's step", 32768, 100, 4096, 128, 32768},
        {"already on a step", 32768, 128, 4096, 128, 32768},
        {"no alignment at all", 0, 100, 0, 100, 0},
        {"a step past 16 bits still rounds", 0, 1, 64u << 20, 131072, 64u << 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VirtualLogicalDrive drive;
        drive.current.alignment = drive.planned.alignment = c.own;
        // AlignOffset changes its argument in place, so it gets a copy and the table row stays
        // constant.
        uint64_t offset = c.offset;
        drive.AlignOffset(offset, c.alignment);
        EXPECT_EQ(offset, c.expected);
        EXPECT_EQ(drive.planned.alignment, c.plannedAlignment);
    }
}

// Sets bits 0 to count - 1, so bit number count is the first free one. The expansion tests rely on
// that when they add drives.
PhysicalDriveMap drivesUpTo(uint32_t count)
{
    PhysicalDriveMap map;
    for (uint32_t n = 0; n < count; ++n)
        map.SetBit(n, true);
    return map;
}

// A plan without a device whose one drive spans the first `drives` drives.
VirtualArray handMadePlan(const char *raid, uint32_t drives, uint8_t groups = 0)
{
    VirtualArray plan{Core::DevicePtr()};
    // The plan and its logical drive must name the same physical drives, otherwise expanding or
    // shrinking would start from two different sets.
    plan.plannedDataDrives = plan.currentDataDrives = drivesUpTo(drives);
    VirtualLogicalDrive drive;
    // With 255 heads and 32 sectors a cylinder is 255 x 32 = 8160 blocks, the unit that extending
    // rounds to.
    drive.heads = 255;
    drive.sectors = 32;
    drive.current.raid = raid;
    drive.current.parityGroupCount = groups;
    drive.current.stripeSize = 128;
    drive.current.useableBlocks = 1000000;
    drive.current.dataDrives = plan.plannedDataDrives;
    // The planned state starts as a copy of the current one, so whatever differs later was changed
    // by the call under test. It must come after all fields of current are set.
    drive.planned = drive.current;
    plan.logicalDrives.push_back(drive);
    return plan;
}

TEST(VirtualArrayChanges, ExpandingAMirrorToAnOddCountTakesTheParityLevelTheControllerOffers)
{
    struct Case {
        const char *name;
        const char *raid;
        uint32_t drives;
        bool raid5;
        bool raid6;
        const char *expectedRaid;
        uint16_t expectedStripe;
        uint8_t faultTolerance;
    };
    // An odd number of drives cannot be split into pairs, so a mirror turns into a parity level if
    // one is offered and takes that level's default stripe. Four drives prefer RAID 6, which
    // tolerates 2 failures; two drives growing to three take RAID 5. With neither level the RAID
    // level and the stripe of 128 stay, and five drives hold 2 data drives, leaving 5 - 2 = 3 for
    // fault tolerance.
    const Case cases[] = {
        {"RAID 10 to five drives, RAID 6 offered", ATTR_VALUE_RAID_10, 4, true, true, ATTR_VALUE_RAID_6, 64, 2},
        {"RAID 10 to five drives, RAID 5 only", ATTR_VALUE_RAID_10, 4, true, false, ATTR_VALUE_RAID_5, 256, 1},
        {"RAID 10 to five drives, neither", ATTR_VALUE_RAID_10, 4, false, false, ATTR_VALUE_RAID_10, 128, 3},
        {"RAID 1 to three drives takes RAID 5 even with RAID 6", ATTR_VALUE_RAID_1, 2, true, true, ATTR_VALUE_RAID_5,
         256, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VirtualArray plan = handMadePlan(c.raid, c.drives);
        plan.raid5Allowed = c.raid5;
        plan.raid6Allowed = c.raid6;
        // A level that is not offered has a default stripe of 0, so a plan that took it by mistake
        // would show up in the stripe check too.
        plan.raid5DefaultStripe = c.raid5 ? 256 : 0;
        plan.raid6DefaultStripe = c.raid6 ? 64 : 0;
        PhysicalDriveMap added;
        // Bits count from 0, so bit 4 is the fifth drive next to the existing 0 to 3.
        added.SetBit(c.drives, true);
        plan.Expand(added, false, 0);
        const VirtualLogicalDrive &drive = *plan.logicalDrives.begin();
        EXPECT_EQ(std::string(drive.planned.raid.c_str()), c.expectedRaid);
        EXPECT_EQ(drive.planned.stripeSize, c.expectedStripe);
        EXPECT_EQ(drive.planned.faultToleranceDrives, c.faultTolerance);
        EXPECT_EQ(drive.planned.dataDrives.Count(), c.drives + 1);
    }
}

TEST(VirtualArrayChanges, ExpandingAndShrinkingParityGroups)
{
    struct Case {
        const char *name;
        bool expand;
        uint32_t drives;
        uint32_t changed;
        bool regroup;
        uint8_t groups;
        uint8_t faultTolerance;
    };
    // The flag lets the group count follow the drive count at three drives a group: 6 + 3 = 9
    // drives make 3 groups, and 9 - 3 = 6 make 2. RAID 50 gives up one drive per group, so the
    // fault tolerance equals the group count in both rows.
    const Case cases[] = {
        {"RAID 50 of 6 in 2 groups grows by 3 into 3 groups", true, 6, 3, true, 3, 3},
        // Nine drives do not divide into two groups: no data drive counts, all nine tolerate faults.
        {"without the flag the group count stays", true, 6, 3, false, 2, 9},
        {"RAID 50 of 9 in 3 groups loses 3 drives and a group", false, 9, 3, true, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VirtualArray plan = handMadePlan(ATTR_VALUE_RAID_50, c.drives, static_cast<uint8_t>(c.drives / 3));
        // The starting value, 2 for six drives and 3 for nine, differs from the expected one in
        // each row, so a value that was never recounted fails the test.
        plan.logicalDrives.begin()->planned.faultToleranceDrives = static_cast<uint8_t>(c.drives / 3);
        PhysicalDriveMap changed;
        // Growing adds the bits just above the existing drives; shrinking takes the lowest ones,
        // which are certain to be in the plan.
        for (uint32_t n = 0; n < c.changed; ++n)
            changed.SetBit(c.expand ? c.drives + n : n, true);
        if (c.expand)
            plan.Expand(changed, c.regroup, 0);
        else
            plan.Shrink(changed, c.regroup, 0);
        const VirtualLogicalDrive &drive = *plan.logicalDrives.begin();
        EXPECT_EQ(drive.planned.parityGroupCount, c.groups);
        EXPECT_EQ(drive.planned.faultToleranceDrives, c.faultTolerance);
    }
}

TEST(VirtualArrayChanges, ShrinkingKeepsTheFaultToleranceOfParityAndRecountsTripleMirrors)
{
    struct Case {
        const char *raid;
        uint32_t drives;
        uint8_t faultTolerance;
        uint8_t expected;
    };
    // The starting values 7 and 9 are not what a recount would give, which tells a kept value from
    // a recomputed one. Triple mirrors keep one data drive in three, so 3 drives leave 3 - 1 = 2
    // and 6 drives leave 6 - 2 = 4.
    const Case cases[] = {
        {ATTR_VALUE_RAID_5, 4, 7, 7},     // kept as it was
        {ATTR_VALUE_RAID_1JMV, 4, 9, 2},  // 3 drives: 1 carries data
        {ATTR_VALUE_RAID_10JMV, 7, 9, 4}, // 6 drives: 2 carry data
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raid);
        VirtualArray plan = handMadePlan(c.raid, c.drives);
        plan.logicalDrives.begin()->planned.faultToleranceDrives = c.faultTolerance;
        PhysicalDriveMap removed;
        removed.SetBit(c.drives - 1, true);
        plan.Shrink(removed, false, 0);
        EXPECT_EQ(plan.logicalDrives.begin()->planned.faultToleranceDrives, c.expected);
        EXPECT_EQ(plan.logicalDrives.begin()->planned.dataDrives.Count(), c.drives - 1);
    }
}

TEST(VirtualArrayChanges, ExtendingKeepsWholeCylindersWhileTheGeometryCanCarryTheSize)
{
    struct Case {
        const char *name;
        uint8_t sectors;
        uint64_t requested;
        uint64_t expected;
    };
    // The size is rounded down to whole cylinders as long as it is below 65535 of them. With 63
    // sectors a cylinder is 255 x 63 = 16065 blocks and 65535 cylinders are 1052819775; one block
    // less falls back to 65534 cylinders, 1052803710. At the limit the size is taken as requested.
    // With 32 sectors, 16319 blocks hold one whole cylinder of 8160.
    const Case cases[] = {
        {"63 sectors, one block short of the limit", 63, 1052819774, 1052803710},
        {"63 sectors, at the limit", 63, 1052819775, 1052819775},
        {"32 sectors, within one cylinder", 32, 8160 + 8159, 8160},
        {"32 sectors, past the limit", 32, 534765600, 534765600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VirtualArray plan = handMadePlan(ATTR_VALUE_RAID_5, 3);
        // Replaces the 32 sectors of the handmade plan before the call, since the cylinder size is
        // derived from them.
        plan.logicalDrives.begin()->sectors = c.sectors;
        plan.ExtendLogicalDrive(0, c.requested);
        EXPECT_EQ(plan.logicalDrives.begin()->planned.useableBlocks, c.expected);
        // Extending must also refresh the space taken on each drive, computed from the rounded
        // size and not from the requested one. Three drives in RAID 5 leave 2 data drives.
        EXPECT_EQ(plan.logicalDrives.begin()->planned.blocksPerDrive,
                  VirtualLogicalDrive::BlocksPerDrive(c.expected, 128, 2));
    }
}

// Two drives of 100 blocks with alignments of 32,768 bytes (steps of 64 blocks).
VirtualArray alignedPlan(uint64_t secondOffset)
{
    VirtualArray plan = handMadePlan(ATTR_VALUE_RAID_0, 2);
    plan.alignment = 32768;
    plan.totalBlocksPerPhysicalDrive = 100000;
    // A copy of the first drive, so both share the geometry, RAID level and physical drives and
    // differ only in number and position.
    VirtualLogicalDrive second = *plan.logicalDrives.begin();
    second.driveNumber = 1;
    // Current and planned offsets are set together, so that the drive counts as unmoved until gaps
    // are removed.
    second.current.dataOffset = second.planned.dataOffset = secondOffset;
    plan.logicalDrives.push_back(second);
    for (VirtualLogicalDrive &drive : plan.logicalDrives) {
        drive.current.alignment = drive.planned.alignment = 32768;
        drive.current.blocksPerDrive = drive.planned.blocksPerDrive = 100;
    }
    return plan;
}

TEST(VirtualArrayChanges, RemovingGapsTakesSlackShortOfOneStepForAlignment)
{
    // Set directly because these plain tests have no TearDown to restore it; the last line of the
    // test turns it off again.
    CapabilityMask::Set(CapabilityMask::LD_ALIGNMENT, true);
    struct Case {
        const char *name;
        uint64_t secondOffset;
        uint64_t expected;
    };
    // The first drive ends at block 100 and the next step of 64 is at 128. A second drive at 128
    // has only the 28 blocks that alignment needs in front of it and stays. At 192 the gap is 92
    // blocks, more than a step, so the drive moves down to 128.
    const Case cases[] = {
        {"28 blocks of slack stay", 128, 128},
        {"a gap of a whole step closes to the next step", 192, 128},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VirtualArray plan = alignedPlan(c.secondOffset);
        plan.RemoveGaps();
        auto second = plan.logicalDrives.begin();
        ++second;
        EXPECT_EQ(plan.logicalDrives.begin()->planned.dataOffset, 0u);
        EXPECT_EQ(second->planned.dataOffset, c.expected);
    }
    CapabilityMask::Set(CapabilityMask::LD_ALIGNMENT, false);
}

// Covers offset up to but not including offset + blocks, so a range may start exactly where
// another ends.
struct Range {
    uint64_t offset;
    uint64_t blocks;
};

struct Move {
    Range current;
    Range planned;
};

// A plan whose drives 0.. lie and move as given; a drive that does not move is left unchanged.
VirtualArray movingPlan(const std::vector<Move> &moves)
{
    VirtualArray plan{Core::DevicePtr()};
    uint16_t number = 0;
    for (const Move &move : moves) {
        VirtualLogicalDrive drive;
        drive.driveNumber = number++;
        drive.current.dataOffset = move.current.offset;
        drive.current.blocksPerDrive = move.current.blocks;
        // Copied before the planned range is overwritten, so that equal ranges leave the drive
        // with no change at all and out of the order.
        drive.planned = drive.current;
        drive.planned.dataOffset = move.planned.offset;
        drive.planned.blocksPerDrive = move.planned.blocks;
        plan.logicalDrives.push_back(drive);
    }
    return plan;
}

TEST(VirtualArrayOrder, NoDriveIsWrittenOverARangeStillInUse)
{
    struct Case {
        const char *name;
        std::vector<Move> moves;
        bool complete;
        std::vector<uint16_t> order;
    };
    // A drive may be written only when its planned range is clear of the ranges others still
    // occupy. In the growth row drive 0 wants blocks 0 to 199 while drive 1 still lies at 100, so
    // drive 1 goes first. After a deletion, drive 2 wants 200 to 299, which drive 1 must leave
    // first. Where planned ranges overlap, drive 2 wants 199 to 298 and collides with drive 1 both
    // before and after its move; the order then comes back empty, even though drive 1 could move.
    const Case cases[] = {
        {"growth: the last first", {{{0, 100}, {0, 200}}, {{100, 100}, {200, 100}}}, true, {1, 0}},
        {"after a middle deletion: the lower first",
         {{{0, 100}, {0, 100}}, {{200, 100}, {100, 100}}, {{300, 100}, {200, 100}}},
         true,
         {1, 2}},
        {"exactly at the end of an unchanged drive", {{{0, 100}, {0, 100}}, {{200, 100}, {100, 100}}}, true, {1}},
        {"one block into an unchanged drive", {{{0, 100}, {0, 100}}, {{200, 100}, {99, 100}}}, false, {}},
        {"planned ranges that overlap never complete",
         {{{0, 100}, {0, 100}}, {{100, 100}, {200, 100}}, {{300, 100}, {199, 100}}},
         false,
         {}},
        {"nothing changed", {{{0, 100}, {0, 100}}}, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VirtualArray plan = movingPlan(c.moves);
        bool complete = false;
        std::vector<uint16_t> order;
        for (const VirtualLogicalDrive &drive : plan.OrderChanges(complete))
            order.push_back(drive.driveNumber);
        EXPECT_EQ(complete, c.complete);
        EXPECT_EQ(order, c.order);
    }
}

// --- plans of discovered arrays, committed to the simulated controller ---

TEST_F(VirtualArrayTest, APlanTakesTheParityLevelsAndDefaultStripesTheControllerOffers)
{
    VirtualArrayPtr plan = planOf(fleetOf(raid5Drives(1)));
    EXPECT_TRUE(plan->raid5Allowed);
    EXPECT_EQ(plan->raid5DefaultStripe, 128);
    EXPECT_FALSE(plan->raid6Allowed) << "a controller without dual parity";
    // Without this the next Get would return the cached plan, built before the controller
    // attribute changed.
    VirtualArray::Discard(plan);
    set(firstController(), ATTR_NAME_IS_VKT_SUPPORTED, ATTR_VALUE_IS_VKT_SUPPORTED_TRUE);
    plan_ = VirtualArray::Get(*devicesOfType(ATTR_VALUE_TYPE_ARRAY).begin());
    EXPECT_TRUE(plan_->raid6Allowed);
    EXPECT_EQ(plan_->raid6DefaultStripe, 32);
}

TEST_F(VirtualArrayTest, APlanListsTheLogicalDrivesByTheirFullDataOffset)
{
    // 70,000 reads as 4,464 in 16 bits, which would put drive 0 before drive 1.
    VirtualArrayPtr plan =
        planOf(fleetOf(logicalDrive(0, "[0, 1, 2]", 3, 70000) + ", " + logicalDrive(1, "[0, 1, 2]", 3, 5000) + ", " +
                       logicalDrive(2, "[0, 1, 2]", 3, 0)));
    std::vector<uint16_t> numbers;
    std::vector<uint64_t> offsets;
    // Offsets 0, 5000 and 70000 leave room for the 4080 blocks each drive takes, so the layout is
    // valid and only the sorting is at stake.
    for (const VirtualLogicalDrive &drive : plan->logicalDrives) {
        numbers.push_back(drive.driveNumber);
        offsets.push_back(drive.current.dataOffset);
        EXPECT_FALSE(drive.IsModified());
        EXPECT_EQ(drive.current.dataDrives.Count(), 3u);
        EXPECT_EQ(drive.current.blocksPerDrive, 4080u);
        EXPECT_EQ(std::string(drive.current.raid.c_str()), ATTR_VALUE_RAID_5);
    }
    EXPECT_EQ(numbers, (std::vector<uint16_t>{2, 1, 0}));
    EXPECT_EQ(offsets, (std::vector<uint64_t>{0, 5000, 70000}));
    EXPECT_EQ(plan->plannedDataDrives.Count(), 3u);
    EXPECT_GT(plan->SpacePerDrive(), 0u);
}

TEST_F(VirtualArrayTest, TheCacheKeepsOnePlanPerArrayUntilItIsDiscarded)
{
    VirtualArrayPtr plan = planOf(fleetOf(raid5Drives(2)));
    // Marks the cached plan as modified; the flag then shows whether a later Get returned this
    // plan or a fresh one.
    plan->ExtendLogicalDrive(0, 16320);
    VirtualArrayPtr again = VirtualArray::Get(plan->arrayDevice);
    EXPECT_EQ(again.get(), plan.get());
    EXPECT_TRUE(again->logicalDrives.begin()->IsModified());

    VirtualArray::Discard(plan);
    plan_ = VirtualArray::Get(plan->arrayDevice);
    // The old plan is still held by the local pointer, so a new plan cannot reuse its address and
    // pass for the same one.
    EXPECT_NE(plan_.get(), plan.get());
    EXPECT_FALSE(plan_->logicalDrives.begin()->IsModified());
}

TEST_F(VirtualArrayTest, APlanOfAnArrayThatIsGoneIsPurged)
{
    VirtualArrayPtr plan = planOf(fleetOf(raid5Drives(1)));
    Core::DevicePtr array = plan->arrayDevice;
    // Detaching alone does not invalidate the device object; enumerating again does, and purging
    // goes by that validity.
    ASSERT_TRUE(OstrelSim::setAttached("ctl0/ld0", false));
    reenumerate();
    ASSERT_FALSE(array->IsValid());
    VirtualArray::PurgeStale();
    // Asks with the same stale device pointer, so a different plan can only mean that the cached
    // one was dropped.
    plan_ = VirtualArray::Get(array);
    EXPECT_NE(plan_.get(), plan.get());
}

TEST_F(VirtualArrayTest, GrowingTheFirstDriveWritesTheSecondFirstAndRediscoveryShowsTheNewLayout)
{
    planOf(fleetOf(raid5Drives(2)));
    // Twice the original 8160 blocks, or 16320 / 2 data drives = 8160 blocks per drive. The first
    // drive then ends where the second must start, so the second moves from 4080 to 8160.
    plan_->ExtendLogicalDrive(0, 16320);
    const Core::OperationReturn result = commit();
    EXPECT_TRUE(result.IsSuccess()) << result.GetAttribute(ATTR_NAME_STATUS).c_str();
    // Both configurations are read before anything is written. Drive 1 must leave block 4080
    // before drive 0 grows over it, so the change for drive 1 comes first.
    EXPECT_EQ(logicalDriveCommands(),
              (std::vector<std::string>{command(kSenseConfiguration, 0), command(kSenseConfiguration, 1),
                                        command(kChangeConfiguration, 1), command(kChangeConfiguration, 0)}));

    // Reading everything anew takes the attributes from the controller's state, so they prove what
    // was written and not merely what was planned.
    reenumerate();
    readEverything();
    EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_USEABLE_BLOCKS), "16320");
    EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_BLOCKS_PER_DRIVE), "8160");
    EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_DATA_OFFSET), "8160");
    EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_BLOCKS_PER_DRIVE), "4080");
}

// The commit's own range check, with the placement that keeps such a plan from it passed by: a
// changed drive one block short of whole stripes would be laid out by the controller over the
// drive behind it, so nothing is sent.
TEST_F(VirtualArrayTest, AChangedDriveShortOfWholeStripesIsRefusedWithNothingSent)
{
    planOf(fleetOf(raid5Drives(2)));
    plan_->ExtendLogicalDrive(0, 16320);
    VirtualLogicalDrive &grown = *plan_->logicalDrives.begin();
    // Set after extending, which would otherwise compute the right value again. The drive needs
    // 8160 blocks per physical drive and the plan now claims 8159.
    grown.planned.blocksPerDrive = grown.NeededBlocksPerDrive() - 1;

    EXPECT_FALSE(commit().IsSuccess());
    EXPECT_EQ(logicalDriveCommands(), std::vector<std::string>{});
}

TEST_F(VirtualArrayTest, DeletingAMiddleDriveMovesTheOnesAboveDownLowerFirst)
{
    planOf(fleetOf(raid5Drives(4)));
    // The controller has deleted the drive, as a delete does before it closes the gap.
    SetLogicalDriveCommand<SetLogicalDriveConfigurationTrait> remove(1, Common::copy_ptr<_LOGICAL_DRIVE_CONFIG>(), 0,
                                                                     0);
    ASSERT_TRUE(remove.execute(static_cast<Schema::Array &>(*plan_->arrayDevice)));
    // Drops the delete command just sent, leaving only the commands of the commit in the log.
    OstrelSim::clearRequestLog();
    plan_->DeleteLogicalDrive(1);
    EXPECT_TRUE(commit().IsSuccess());
    // The drives lay at 0, 4080, 8160 and 12240. Drive 3 moves to 8160, which drive 2 still
    // occupies until it has gone down to 4080, hence 2 before 3. The deleted number 1 is still
    // queried but gets no change.
    EXPECT_EQ(logicalDriveCommands(),
              (std::vector<std::string>{command(kSenseConfiguration, 0), command(kSenseConfiguration, 1),
                                        command(kSenseConfiguration, 2), command(kSenseConfiguration, 3),
                                        command(kChangeConfiguration, 2), command(kChangeConfiguration, 3)}));
    reenumerate();
    readEverything();
    EXPECT_EQ(logicalDriveAttribute(2, ATTR_NAME_DATA_OFFSET), "4080");
    EXPECT_EQ(logicalDriveAttribute(3, ATTR_NAME_DATA_OFFSET), "8160");
    EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_DATA_OFFSET), "(no drive)");
}

TEST_F(VirtualArrayTest, MigratingRaid50ToRaid60WritesTheParityGroupLayout)
{
    planOf(fleetOf(logicalDrive(0, "[0, 1, 2, 3, 4, 5, 6, 7]", 3, 0, 1, R"(, "parityGroups": 2)"), 8));
    // Confirms that the fleet text with two parity groups was read as RAID 50; without that the
    // migration would start from another level.
    ASSERT_EQ(std::string(plan_->logicalDrives.begin()->current.raid.c_str()), ATTR_VALUE_RAID_50);
    plan_->MigrateLogicalDrive(0, ATTR_VALUE_RAID_60, 2, 16, ATTR_VALUE_PARITY_SHIFT_NEVER, "");
    // Must stop the test on failure, because looking up the sent data below throws if no change
    // command went out.
    ASSERT_TRUE(commit().IsSuccess());

    const std::vector<uint8_t> sent = OstrelSim::controllerState("ctl0")->lastDataOut.at(kChangeConfiguration);
    _LOGICAL_DRIVE_CONFIG written{};
    // Copies no more than was sent. Fields beyond a short buffer stay zero from the initialisation
    // above.
    std::memcpy(&written, sent.data(), std::min(sent.size(), sizeof written));
    // The unary plus promotes each field to a plain integer, so byte fields print as numbers and
    // the macro does not bind a reference to a member of the structure.
    EXPECT_EQ(+written.wFaultToleranceMode, 5);
    EXPECT_EQ(+written.bDataDistributionMode, 7);
    EXPECT_EQ(+written.bNumberOfParityGroups, 2);
    // RAID 60 gives up two drives in each of the 2 groups, so 4 of the 8 drives hold parity.
    EXPECT_EQ(+written.wDrivesConsumedForFaultTolerance, 4);
    EXPECT_EQ(+written.wAssignedDrives, 8);
    EXPECT_EQ(+written.pbBigDriveAssignmentMap[0], 0xFF);
    EXPECT_EQ(+written.wDistribution, 16);
    EXPECT_EQ(+written.wOffsetToExtendedPhysicalDriveOrderList, 0);
    EXPECT_EQ(+written.bParityShiftFactor, 64);
    EXPECT_EQ(+written.logicalDriveParamTable.wMaxCylinders, 1);
    EXPECT_EQ(+written.qwBigBlocksInLogicalDrive, 0u);
}

TEST_F(VirtualArrayTest, HealingSetsTheFailedDriveAndChangesTheOthers)
{
    planOf(fleetOf(logicalDrive(0, "[0, 1, 2]", 3, 0) + ", " +
                   logicalDrive(1, "[0, 1, 2]", 3, 4080, 1, R"(, "status": 1)")));
    plan_->ExtendLogicalDrive(0, 16320);
    EXPECT_TRUE(commit(true).IsSuccess());
    // With healing on, the status of each drive is read just before its write: drive 1 reports
    // status 1 and gets a set command, drive 0 gets a normal change. The write order still holds,
    // as drive 1 has to make room for the growing drive 0.
    EXPECT_EQ(logicalDriveCommands(),
              (std::vector<std::string>{command(kSenseConfiguration, 0), command(kSenseConfiguration, 1),
                                        command(kSenseStatus, 1), command(kSetConfiguration, 1),
                                        command(kSenseStatus, 0), command(kChangeConfiguration, 0)}));
}

TEST_F(VirtualArrayTest, APlanTheControllerCannotCarryOutSendsNothing)
{
    struct Case {
        const char *name;
        std::function<void(VirtualArray &)> change;
        // Null means that the case checks only the failure status and the absence of commands, not
        // a log message.
        const char *logged;
    };
    const Case cases[] = {
        {"a stripe change beyond the transformation cache",
         [](VirtualArray &plan) {
             Core::DevicePtr controller = firstController();
             // Set on the controller after the plan was taken, so the commit has to read the cache
             // size at that time or later.
             controller->SetAttribute(Core::Attribute(ATTR_NAME_TRANSFORMATION_CACHE_SIZE, "100"));
             plan.MigrateLogicalDrive(0, ATTR_VALUE_RAID_5, 0, 256, "", "");
         },
         "Stripe size migration not possible due to cache size"},
        {"a stripe change from a drive that reads no stripe",
         [](VirtualArray &plan) {
             firstController()->SetAttribute(Core::Attribute(ATTR_NAME_TRANSFORMATION_CACHE_SIZE, "100"));
             // Only the current state is altered. A stripe of 0 must be refused like a cache that
             // is too small, with the same message.
             plan.logicalDrives.begin()->current.stripeSize = 0;
             plan.MigrateLogicalDrive(0, ATTR_VALUE_RAID_5, 0, 128, "", "");
         },
         "Stripe size migration not possible due to cache size"},
        {"RAID 50 without groups",
         [](VirtualArray &plan) { plan.MigrateLogicalDrive(0, ATTR_VALUE_RAID_50, 0, 16, "", ""); },
         "The parity group count is not valid for this volume"},
        {"more than the drives hold", [](VirtualArray &plan) { plan.ExtendLogicalDrive(1, 8160ull * 1000); },
         "Logical drives do not fit on array"},
        {"an offset past 32 bits on a controller without wide offsets",
         [](VirtualArray &plan) {
             // Raises the capacity well above the new offset, so that the plan is not refused
             // merely for lack of space.
             plan.totalBlocksPerPhysicalDrive = 0x200000000ull;
             auto second = plan.logicalDrives.begin();
             ++second;
             second->planned.dataOffset = 0x100000000ull;
         },
         nullptr},
        {"planned ranges that overlap",
         [](VirtualArray &plan) { plan.logicalDrives.begin()->planned.blocksPerDrive = 4081; }, nullptr},
        {"a level with no data drive for the count",
         [](VirtualArray &plan) { plan.MigrateLogicalDrive(0, ATTR_VALUE_RAID_1E, 0, 16, "", ""); },
         "Logical drive is not valid"},
    };
    // Each row discovers its fleet again, so a change made to one plan does not carry over to the
    // next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        planOf(fleetOf(raid5Drives(2)));
        // Starts after discovery and ends with the loop pass, so a message is counted only if this
        // row's change or commit logged it.
        TestSupport::DebugLogCapture log;
        c.change(*plan_);
        const Core::OperationReturn result = commit();
        EXPECT_EQ(std::string(result.GetAttribute(ATTR_NAME_STATUS).c_str()), ATTR_VALUE_STATUS_FAILURE);
        EXPECT_EQ(logicalDriveCommands(), std::vector<std::string>{});
        if (c.logged != nullptr)
            EXPECT_EQ(log.count(c.logged), 1u);
        VirtualArray::Discard(plan_);
        // Resetting the pointer keeps TearDown from discarding the last plan a second time.
        plan_ = VirtualArrayPtr();
    }
}

} // namespace
