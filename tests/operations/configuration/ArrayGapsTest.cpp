/*
 * Checks two operations that lay an array's logical drives out again: one closes gaps between
 * them, the other aligns them. For each operation, a table test alters one attribute of a fresh
 * array per row and compares the reason its filter gives, without performing anything. The other
 * tests perform the operation against the simulated controller and look at the commands logged
 * and, after a rediscovery, at the offsets read back. Rows work on attributes in the device tree,
 * so a change has to follow the discovery that would otherwise set them.
 */
#include "tests/operations/configuration/ArrayResizeScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/WriteAlignLogicalDrives.h"
#include "operations/configuration/WriteRemoveArrayGaps.h"

#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/discovery/switches/CapabilityMask.h"
#include "platform/ostrel/include/ostrel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;
using namespace ArrayResizeScene;

// RAID 5 drives 0 and 1 on physical drives 0-2 with one cylinder of room between them.
Core::DevicePtr arrayWithAGap()
{
    // Offsets count blocks on each member drive. Drive 0 covers blocks 0 to 4079 and drive 1
    // starts at 8160, so the 4080 blocks from 4080 to 8159 are free. Closing the gap therefore has
    // to bring drive 1 to 4080.
    return discoverArray(logicalDrive(0, "[0, 1, 2]", 3, 0) + ", " + logicalDrive(1, "[0, 1, 2]", 3, 8160), 3);
}

using Change = std::function<void(const Core::DevicePtr &)>;

// For rows that test the array just as the scene leaves it; the loops call the change
// unconditionally, so an empty std::function would throw there.
void nothing(const Core::DevicePtr &)
{
}

// Each row but the first spoils a single condition, so the expected reason can come from that
// condition alone.
TEST(RemoveArrayGaps, IsOfferedOnlyOnAnArrayWithGaps)
{
    struct Case {
        const char *name;
        Change change;
        const char *reason;
    };
    // The gap is known from the array's status, not from offsets: setting the status to OK is
    // enough to get the "no gaps" reason, although drive 1 still sits at 8160.
    const Case cases[] = {
        {"a gap", nothing, "available"},
        {"no gap", [](const Core::DevicePtr &array) { set(array, ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK); },
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_NO_GAPS},
        {"another status", [](const Core::DevicePtr &array) { set(array, ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED); },
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK},
        {"a failed logical drive",
         [](const Core::DevicePtr &) { set(logicalDriveDevice(1), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED); },
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_FAILED_LOGICAL_DRIVE},
        {"no transformation cache",
         [](const Core::DevicePtr &) { set(firstController(), ATTR_NAME_TRANSFORMATION_CACHE_SIZE, "0"); },
         ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new discovery for each row keeps the change of one row from reaching the next.
        const Core::DevicePtr array = arrayWithAGap();
        // Proves that discovery itself reports the gap. Without this, the rows that leave the
        // status alone would rest on an unchecked start.
        ASSERT_EQ(attribute(array, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_LOGICAL_DRIVES_NOT_CONTIGUOUS);
        c.change(array);
        EXPECT_EQ(reasonOf(Operations::WriteRemoveArrayGaps().GetFilter()->Apply(array)), c.reason);
    }
}

TEST(RemoveArrayGaps, MovesOnlyTheDriveAfterTheGap)
{
    // The returned array is not kept, because arrayOf(0) finds it through logical drive 0 when it
    // is needed.
    arrayWithAGap();
    const Core::OperationReturn result = perform(arrayOf(0), new Operations::WriteRemoveArrayGaps());
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // Every logical drive's configuration is read before the first change, which goes from it.
    EXPECT_EQ(logicalDriveCommands(),
              (std::vector<std::string>{command(kSenseConfiguration, 0), command(kSenseConfiguration, 1),
                                        command(kChangeConfiguration, 1)}));
    // The new offset is checked on a tree read again from the controller, which shows that the
    // change arrived there and not just in the planned devices.
    rediscover();
    EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_DATA_OFFSET), "4080");
    EXPECT_EQ(attribute(arrayOf(0), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_OK);

    // Nothing left to move: the plan is committed and sends nothing.
    OstrelSim::clearRequestLog();
    // The array is looked up again because the rediscovery came in between. With drive 1 at 4080,
    // directly behind drive 0, the operation succeeds without a command.
    EXPECT_EQ(text(perform(arrayOf(0), new Operations::WriteRemoveArrayGaps()), ATTR_NAME_STATUS),
              ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_TRUE(logicalDriveCommands().empty());
}

TEST(RemoveArrayGaps, ARefusedChangeIsTheResult)
{
    arrayWithAGap();
    // Set up after the discovery and for the change command alone, so the configurations can still
    // be read and the operation gets as far as the write.
    failBmic("ctl0", kChangeConfiguration, {5, 0x26, 0}, 1);
    const Core::OperationReturn result = perform(arrayOf(0), new Operations::WriteRemoveArrayGaps());
    EXPECT_NE(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    rediscover();
    // The refused write must leave the controller's layout as it was, so drive 1 is still at 8160
    // when read back.
    EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_DATA_OFFSET), "8160");
}

// Drive alignment on, and the array read as one with unaligned drives and room to align them.
void unalignedArray(const Core::DevicePtr &array)
{
    // The mask is set through a static call and does not belong to the array, so it outlives a
    // row. Turning it on here undoes what the "alignment off" row did before the next row runs.
    CapabilityMask::Set(CapabilityMask::LD_ALIGNMENT, true);
    set(array, ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK);
    set(array, ATTR_NAME_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES, ATTR_VALUE_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES_TRUE);
    set(array, ATTR_NAME_FREE_BLOCKS, "5000");
    set(array, ATTR_NAME_TOTAL_BLOCKS_FOR_ALIGNMENT, "5000");
}

TEST(AlignLogicalDrives, IsOfferedOnlyWhileAlignmentIsOnForUnalignedDrivesThatFit)
{
    struct Case {
        const char *name;
        Change change;
        const char *reason;
    };
    // Room is tested at its limit: 5000 free blocks for 5000 needed is enough, while 5000 for 5001
    // is not.
    const Case cases[] = {
        {"as much room as aligning needs", nothing, "available"},
        {"alignment off", [](const Core::DevicePtr &) { CapabilityMask::Set(CapabilityMask::LD_ALIGNMENT, false); },
         ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE},
        {"aligned drives",
         [](const Core::DevicePtr &array) { set(array, ATTR_NAME_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES, nullptr); },
         ATTR_VALUE_UNAVAILABLE_REASON_NO_UNALIGNED_LOGICAL_DRIVES},
        {"one block short",
         [](const Core::DevicePtr &array) { set(array, ATTR_NAME_TOTAL_BLOCKS_FOR_ALIGNMENT, "5001"); },
         ATTR_VALUE_UNAVAILABLE_REASON_NO_ENOUGH_SPACE_FOR_ALIGNMENT},
        {"no free blocks read", [](const Core::DevicePtr &array) { set(array, ATTR_NAME_FREE_BLOCKS, nullptr); },
         ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN},
        {"a gap",
         [](const Core::DevicePtr &array) {
             set(array, ATTR_NAME_STATUS, ATTR_VALUE_STATUS_LOGICAL_DRIVES_NOT_CONTIGUOUS);
         },
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK},
        {"a failed logical drive",
         [](const Core::DevicePtr &) { set(logicalDriveDevice(0), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED); },
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_FAILED_LOGICAL_DRIVE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Core::DevicePtr array = arrayWithAGap();
        // Has to come before the row's change, which overrides one of these values. The "a gap"
        // row, for example, puts back the status that this call has just set to OK.
        unalignedArray(array);
        c.change(array);
        EXPECT_EQ(reasonOf(Operations::WriteAlignLogicalDrives().GetFilter()->Apply(array)), c.reason);
    }
}

TEST(AlignLogicalDrives, ADriveLayoutAlreadyInPlaceIsCommittedWithNothingSent)
{
    // Uses the drives as discovered, without unalignedArray, so the planned layout equals the
    // present one and there is no change to send.
    discoverArray(raid5Drives(2), 3);
    const Core::OperationReturn result = perform(arrayOf(0), new Operations::WriteAlignLogicalDrives());
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    EXPECT_TRUE(logicalDriveCommands().empty());
}

} // namespace
