/*
 * Performs the logical drive extend operation against a simulated controller and checks what it
 * offers, what it answers and which commands it sends. A test discovers a fleet, then reads the
 * operation's capability and filter or performs it through extend(), and judges the outcome by the
 * status attributes and the simulator's request log. Where the new layout matters, the test
 * enumerates again and reads everything, so that the sizes it compares come from the controller
 * and not from devices discovered before the change. The log, injected faults and the alignment
 * switch outlive a single case, so helpers and loops reset them around the requests under test.
 */
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/FaultSweep.h"

#include "operations/configuration/WriteExtendLogicalDrive.h"

#include "commands/payloads/LogicalDriveConfig.h"
#include "core/Capability.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/discovery/switches/CapabilityMask.h"
#include "platform/ostrel/include/ostrel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;

// Two RAID 5 drives on drives 0-2, discovered, with controllers ready for transformations.
Core::DevicePtr twoDriveArray()
{
    // A drive of 8,160 blocks in RAID 5 on three physical drives takes 4,080 on each, so drive 1
    // begins at block 4,080. The sizes and offsets expected in the tests follow from this layout.
    const Core::DevicePtr array = discoveredArray(fleetOf(raid5Drives(2)));
    set(firstController(), ATTR_NAME_TRANSFORMATION_CACHE_SIZE, "8");
    set(firstController(), ATTR_NAME_CACHE_STATUS, ATTR_VALUE_CACHE_STATUS_OK);
    // Drops the commands of the discovery, so that a log read after this holds only what the
    // operation sends.
    OstrelSim::clearRequestLog();
    return array;
}

// The USEABLE_BLOCKS argument class that the operation offers on the drive; null when none.
Core::CapabilityPtr sizeClass(int drive)
{
    Core::CapabilityPtr capability = Operations::WriteExtendLogicalDrive().GetCapability(logicalDriveDevice(drive));
    for (Core::CapabilityList::iterator child = capability->BeginChildren(); child != capability->EndChildren();
         ++child)
        if ((*child)->HasAttributeValue(ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_USEABLE_BLOCKS))
            return *child;
    // Callers have to check for this null before they read the limits of the class.
    return Core::CapabilityPtr();
}

// Zero stands for a drive that is offered no size, so a test can assert on the number without
// handling a null class.
uint64_t largestOf(int drive)
{
    const Core::CapabilityPtr size = sizeClass(drive);
    return size.get() == nullptr ? 0 : std::stoull(text(*size, ATTR_NAME_MAXIMUM_VALUE));
}

Core::OperationReturn extend(int drive, const std::string &size)
{
    // What the log holds after this is the work of this one request, without the discovery or an
    // earlier extend.
    OstrelSim::clearRequestLog();
    return perform(logicalDriveDevice(drive), new Operations::WriteExtendLogicalDrive(),
                   {{ATTR_NAME_USEABLE_BLOCKS, size}});
}

// Drive 0's useable blocks after extending it to the size and discovering again.
std::string grownTo(const std::string &size)
{
    // Starts from a fresh array on each call, so that the results of two calls can be compared.
    // Without it, a second and smaller request would meet a drive that has already grown past it.
    twoDriveArray();
    EXPECT_EQ(text(extend(0, size), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    reenumerate();
    readEverything();
    return logicalDriveAttribute(0, ATTR_NAME_USEABLE_BLOCKS);
}

TEST(ExtendLogicalDrive, OffersTheSizesFromTheCurrentToTheLargest)
{
    ASSERT_NE(twoDriveArray().get(), nullptr);
    const Core::CapabilityPtr size = sizeClass(1);
    ASSERT_NE(size.get(), nullptr);
    // The lower bound is the size the drive has now, so asking for no growth is within the range.
    EXPECT_EQ(text(*size, ATTR_NAME_MINIMUM_VALUE), "8160");
    const uint64_t largest = std::stoull(text(*size, ATTR_NAME_MAXIMUM_VALUE));
    // The free space of two drives of 1,000,000 blocks past the two logical drives, in whole
    // 8,160-block cylinders and 16-block stripes on each drive.
    EXPECT_GT(largest, 1900000u);
    // Drive 0 holds 4,080 blocks of each physical drive, which leaves at most 995,920 there and
    // 1,991,840 over the two drives' worth of data.
    EXPECT_LE(largest, 2u * (1000000 - 4080));
    EXPECT_EQ(largest % 8160, 0u);
}

TEST(ExtendLogicalDrive, ADriveThatCannotGrowIsNotOffered)
{
    const Core::DevicePtr array = twoDriveArray();
    ASSERT_NE(array.get(), nullptr);
    set(array, ATTR_NAME_FREE_BLOCKS, "0");
    // With no free blocks the description carries no size class at all, rather than a range that
    // holds only the current size. The filter gives the reason.
    EXPECT_EQ(sizeClass(1).get(), nullptr);
    EXPECT_EQ(reasonOf(Operations::WriteExtendLogicalDrive().GetFilter()->Apply(logicalDriveDevice(1))),
              ATTR_VALUE_UNAVAILABLE_REASON_SPACE_FOR_TRANSFORMATION_NOT_AVAILABLE);
}

TEST(ExtendLogicalDrive, RefusesASizeItDoesNotOfferWithNothingSent)
{
    // The given flag tells a request without the argument from one whose argument is bad: the
    // first is answered as missing, the second as invalid.
    struct Case {
        const char *name;
        bool given;
        std::string size;
        const char *status;
    };
    ASSERT_NE(twoDriveArray().get(), nullptr);
    // The bound is taken from the operation itself, so the last case stays exactly one block
    // beyond it however the rounding to cylinders falls.
    const uint64_t largest = largestOf(1);
    ASSERT_NE(largest, 0u);
    const Case cases[] = {
        {"no size", false, "", ATTR_VALUE_STATUS_ARGUMENT_MISSING},
        {"not a number", true, "big", ATTR_VALUE_STATUS_ARGUMENT_INVALID},
        {"smaller than now", true, "4000", ATTR_VALUE_STATUS_ARGUMENT_INVALID},
        {"zero", true, "0", ATTR_VALUE_STATUS_ARGUMENT_INVALID},
        {"above the largest", true, std::to_string(largest + 1), ATTR_VALUE_STATUS_ARGUMENT_INVALID},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result =
            c.given ? extend(1, c.size) : perform(logicalDriveDevice(1), new Operations::WriteExtendLogicalDrive());
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), ATTR_NAME_USEABLE_BLOCKS);
        // A refusal has to come before the first logical drive command, since a sequence stopped
        // halfway could leave the drives partly moved.
        EXPECT_TRUE(logicalDriveCommands().empty());
    }
}

TEST(ExtendLogicalDrive, MovesTheFollowingDriveUpFirstAndRescans)
{
    ASSERT_NE(twoDriveArray().get(), nullptr);

    // 16,320 blocks need 8,160 on each physical drive, where drive 1 starts at 4,080. Drive 1
    // therefore has to make way before drive 0 can grow.
    EXPECT_EQ(text(extend(0, "16320"), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);

    std::vector<std::string> changes;
    // Keeps the configuration changes and leaves out other logical drive commands. The colon in
    // the prefix stops a longer code that begins with the same digits from matching.
    for (const std::string &entry : logicalDriveCommands())
        if (entry.rfind(std::to_string(kChangeConfiguration) + ":", 0) == 0)
            changes.push_back(entry);
    // The order matters: growing drive 0 first would lay its new blocks over those drive 1 still
    // holds.
    EXPECT_EQ(changes, (std::vector<std::string>{command(kChangeConfiguration, 1), command(kChangeConfiguration, 0)}));
    bool rescanned = false;
    // The rescan request is not a logical drive command, so it is looked for in the full log; its
    // position there is not checked.
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog())
        rescanned =
            rescanned || (entry.function == OstrelSim::Function::SetObjectInfo && entry.code == OSTREL_SET_RESCAN);
    EXPECT_TRUE(rescanned);
    reenumerate();
    readEverything();
    EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_USEABLE_BLOCKS), "16320");
    EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_DATA_OFFSET), "8160");
}

TEST(ExtendLogicalDrive, ARequestInTheLargestSizesUnitTakesTheLargest)
{
    ASSERT_NE(twoDriveArray().get(), nullptr);
    const uint64_t largest = largestOf(0);
    // Were the largest size a multiple of 2,048, the unit's start would be the largest itself and
    // the comparison would prove nothing.
    ASSERT_GT(largest % 2048, 0u) << "the unit's start must lie below the largest size";
    // Rounds down to the 2,048-block unit: a largest size of 1,991,040, for example, gives 972
    // units, or 1,990,656 blocks.
    const uint64_t unitStart = largest - largest % 2048;

    const std::string atLargest = grownTo(std::to_string(largest));
    EXPECT_EQ(grownTo(std::to_string(unitStart)), atLargest);
    // A size one cylinder below the unit's start has to end up smaller, which shows that the
    // operation does not simply raise every request to the largest.
    EXPECT_NE(grownTo(std::to_string(unitStart - 8160)), atLargest);
}

// Logical drive 0 of the blocks at 255 heads and the sectors given, its geometry's cylinders
// capped at 65,535, on drives 0-2 of the physical size given; RAID 5 or RAID 0 on drive 0 alone.
// Discovered, with the controller ready for transformations.
Core::DevicePtr driveOf(uint64_t blocks, int sectors, bool raid5, uint64_t physicalBlocks = 1000000)
{
    // Only whole cylinders count: 10,000 blocks at 32 sectors make one cylinder of 8,160, and the
    // other 1,840 blocks lie outside the geometry.
    const uint64_t cylinders = std::min<uint64_t>(blocks / (255ull * sectors), 65535);
    std::string physical;
    for (int n = 0; n < 3; ++n)
        physical += (n == 0 ? "" : ", ") + std::string(R"({"number": )") + std::to_string(n) + R"(, "blocks": )" +
                    std::to_string(physicalBlocks) + "}";
    const Core::DevicePtr array = discoveredArray(simctl001With(
        R"(, "logicalDrives": [{"number": 0, "blocks": )" + std::to_string(blocks) + R"(, "faultTolerance": )" +
        (raid5 ? "3" : "0") + R"(, "drives": )" + (raid5 ? "[0, 1, 2]" : "[0]") +
        R"(, "layout": {"stripeSize": 16, "dataOffset": 0, "heads": 255, "sectors": )" + std::to_string(sectors) +
        R"(, "cylinders": )" + std::to_string(cylinders) + R"(}}], "physicalDrives": [)" + physical + "]"));
    set(firstController(), ATTR_NAME_TRANSFORMATION_CACHE_SIZE, "8");
    set(firstController(), ATTR_NAME_CACHE_STATUS, ATTR_VALUE_CACHE_STATUS_OK);
    return array;
}

// A request to grow answers success only where the written configuration carries more blocks
// than the drive has: whole cylinders below the limit can bring it back to the current size or
// below, and nothing may be sent then. The current size itself, which the description offers,
// still answers success.
TEST(ExtendLogicalDrive, NeverWritesASizeThatWholeCylindersRoundBelowTheCurrent)
{
    struct Case {
        uint64_t blocks;
        int sectors;
        const char *size;
        const char *status;
        const char *after;
    };
    // A cylinder is 8,160 blocks at 32 sectors and 16,065 at 63. From 10,000 blocks, 16,319 rounds
    // down to 8,160 and is refused, while 16,320 makes two whole cylinders. From 32,130, 48,194
    // rounds back to 32,130 and is refused, while 48,195 makes three.
    const Case cases[] = {
        {10000, 32, "10001", ATTR_VALUE_STATUS_ARGUMENT_INVALID, "10000"},
        {10000, 32, "16319", ATTR_VALUE_STATUS_ARGUMENT_INVALID, "10000"},
        {10000, 32, "16320", ATTR_VALUE_STATUS_SUCCESS, "16320"},
        {16320, 32, "16321", ATTR_VALUE_STATUS_ARGUMENT_INVALID, "16320"},
        {16320, 32, "24479", ATTR_VALUE_STATUS_ARGUMENT_INVALID, "16320"},
        {16320, 32, "16320", ATTR_VALUE_STATUS_SUCCESS, "16320"},
        {16320, 32, "24480", ATTR_VALUE_STATUS_SUCCESS, "24480"},
        {32130, 63, "32131", ATTR_VALUE_STATUS_ARGUMENT_INVALID, "32130"},
        {32130, 63, "48194", ATTR_VALUE_STATUS_ARGUMENT_INVALID, "32130"},
        {32130, 63, "48195", ATTR_VALUE_STATUS_SUCCESS, "48195"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.blocks) + " at " + std::to_string(c.sectors) + " sectors to " + c.size);
        ASSERT_NE(driveOf(c.blocks, c.sectors, true).get(), nullptr);
        // Makes sure the drive was read with its exact size, including one such as 10,000 that is
        // not a whole number of cylinders; the case means nothing otherwise.
        ASSERT_EQ(logicalDriveAttribute(0, ATTR_NAME_USEABLE_BLOCKS), std::to_string(c.blocks));
        const Core::OperationReturn result = extend(0, c.size);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        if (std::string(c.status) != ATTR_VALUE_STATUS_SUCCESS) {
            EXPECT_EQ(text(result, ATTR_NAME_ARGUMENT_NAME), ATTR_NAME_USEABLE_BLOCKS);
            EXPECT_TRUE(logicalDriveCommands().empty());
        }
        // Done after refusals too, to show that the controller still has the old size.
        reenumerate();
        readEverything();
        EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_USEABLE_BLOCKS), c.after);
    }
}

// At and just above the 65,535-cylinder limit the cylinder fields carry the limit only: a larger
// size travels whole in the 64-bit field, so the drive grows by the one block asked for.
TEST(ExtendLogicalDrive, GrowsADriveAtTheCylinderLimitByTheBlocksAskedFor)
{
    struct Case {
        uint64_t blocks;
        int sectors;
    };
    // 65,535 cylinders are 534,765,600 blocks at 32 sectors and 1,052,819,775 at 63. Each geometry
    // is tried exactly at that size and one block above it.
    const Case cases[] = {
        {534765600, 32},
        {534765601, 32},
        {1052819775, 63},
        {1052819776, 63},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.blocks) + " at " + std::to_string(c.sectors) + " sectors");
        // The RAID 0 drive lies on one physical drive, which must hold over 1,052,819,775 blocks,
        // so the default of 1,000,000 would not do.
        ASSERT_NE(driveOf(c.blocks, c.sectors, false, 1200000000).get(), nullptr);
        ASSERT_EQ(logicalDriveAttribute(0, ATTR_NAME_USEABLE_BLOCKS), std::to_string(c.blocks));
        const Core::OperationReturn result = extend(0, std::to_string(c.blocks + 1));
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        const std::vector<uint8_t> data = lastDataOut("ctl0", kChangeConfiguration);
        // Starts zeroed, and the copy is bounded by the shorter of the two sizes. A short or
        // absent payload thus leaves fields at zero, and the checks below fail instead of reading
        // past the data.
        _LOGICAL_DRIVE_CONFIG written{};
        std::memcpy(&written, data.data(), std::min(data.size(), sizeof written));
        // The unary plus hands the macro a copied value, because the macro takes its arguments by
        // reference and a field of a packed structure cannot be bound to one.
        EXPECT_EQ(+written.logicalDriveParamTable.wMaxCylinders, 65535);
        EXPECT_EQ(+written.qwBigBlocksInLogicalDrive, c.blocks + 1);
        reenumerate();
        readEverything();
        EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_USEABLE_BLOCKS), std::to_string(c.blocks + 1));
    }
}

TEST(ExtendLogicalDrive, IsOfferedOnlyOnAnArrayInOrder)
{
    struct Case {
        const char *name;
        bool alignment;
        const char *unaligned;
        const char *drive0Status;
        const char *arrayStatus;
        const char *reason;
    };
    const Case cases[] = {
        {"an array in order", false, nullptr, nullptr, ATTR_VALUE_STATUS_OK, "available"},
        {"unaligned drives while alignment is on", true, ATTR_VALUE_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES_TRUE, nullptr,
         ATTR_VALUE_STATUS_OK, ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES},
        {"unaligned drives while alignment is off", false, ATTR_VALUE_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES_TRUE, nullptr,
         ATTR_VALUE_STATUS_OK, "available"},
        {"the drive is being erased", false, nullptr, ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, ATTR_VALUE_STATUS_OK,
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_IS_ERASING},
        {"a failed drive on the array", false, nullptr, ATTR_VALUE_STATUS_FAILED, ATTR_VALUE_STATUS_OK,
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_FAILED_LOGICAL_DRIVE},
        {"an array not in order", false, nullptr, nullptr, ATTR_VALUE_STATUS_FAILED,
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr array = twoDriveArray();
        ASSERT_NE(array.get(), nullptr);
        // Unaligned drives count against the array only while this switch is on, so the same array
        // attribute is tried under both settings.
        CapabilityMask::Set(CapabilityMask::LD_ALIGNMENT, c.alignment);
        set(array, ATTR_NAME_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES, c.unaligned);
        set(array, ATTR_NAME_STATUS, c.arrayStatus);
        // The erase case asks about drive 0, the drive being erased. The others ask about drive 1,
        // so the failed case shows that a failure elsewhere on the array is enough to withhold the
        // operation.
        const int checked =
            c.drive0Status == nullptr || std::string(c.drive0Status) == ATTR_VALUE_STATUS_FAILED ? 1 : 0;
        if (c.drive0Status != nullptr)
            set(logicalDriveDevice(0), ATTR_NAME_STATUS, c.drive0Status);
        EXPECT_EQ(reasonOf(Operations::WriteExtendLogicalDrive().GetFilter()->Apply(logicalDriveDevice(checked))),
                  c.reason);
        // The switch is not part of the scene, so it would stay on for the tests that follow.
        CapabilityMask::Set(CapabilityMask::LD_ALIGNMENT, false);
    }
}

} // namespace

namespace {

// The largest size a drive may grow to depends on the controller's largest stripe, which its
// identify gives: refused, in each of the three ways, it sizes nothing. The description offers no
// size and names the read, and the extend sends nothing and names it.
TEST(ExtendLogicalDrive, ARefusedIdentifySizesNothing)
{
    const sweep::FaultKind kinds[] = {sweep::FaultKind::LibraryError, sweep::FaultKind::CheckCondition,
                                      sweep::FaultKind::CommandStatus};
    for (sweep::FaultKind kind : kinds) {
        SCOPED_TRACE(sweep::kindName(kind));
        ASSERT_NE(twoDriveArray().get(), nullptr);
        // Set only after the discovery has succeeded, so the refusal meets the identify sent for
        // the description and not one of the discovery's own.
        sweep::injectAt({"ctl0", OSTREL_CONTROL_BMIC, 0x11}, 0, kind);
        const Core::CapabilityPtr description =
            Operations::WriteExtendLogicalDrive().GetCapability(logicalDriveDevice(0));
        EXPECT_EQ(offeredArguments(description), std::vector<std::string>{});
        EXPECT_EQ(text(*description, ATTR_NAME_REFUSED_READ).rfind("BMIC 0x11", 0), 0u);

        // The fault is set again for the extend, which has to meet the refusal itself and not rely
        // on what the description found.
        sweep::injectAt({"ctl0", OSTREL_CONTROL_BMIC, 0x11}, 0, kind);
        const Core::OperationReturn result = extend(0, "16320");

        // Cleared before the checks, so that no fault is left over for the discovery of the next
        // kind.
        OstrelSim::clearFaults();
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
        EXPECT_EQ(text(result, ATTR_NAME_REFUSED_READ).rfind("BMIC 0x11", 0), 0u)
            << text(result, ATTR_NAME_REFUSED_READ);
        // Only configuration changes are ruled out here; commands that merely read may still have
        // been sent before the refusal.
        for (const std::string &sent : logicalDriveCommands())
            EXPECT_NE(sent.rfind(std::to_string(kChangeConfiguration) + ":", 0), 0u) << sent;
    }
}

} // namespace
