/*
 * Checks when creating an array or a logical drive is offered, and how a new array is planned
 * within the controller's limits. The fixture discovers one controller, and the tests then build
 * arrays and drives below it by hand and set the attributes the filters read. Each filter is
 * applied directly to a device, and its reason is compared, with "available" meaning that the
 * operation is offered. Tests that loop over a table call SetUp again for each case, which fetches
 * the controller anew, so devices must be added after that call.
 */
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/FilterConfigureUnusedSpace.h"
#include "operations/configuration/FilterCreateArray.h"
#include "operations/configuration/FilterCreateLogicalDrive.h"
#include "operations/configuration/PlanNewArray.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "commands/LogicalDriveMap.h"
#include "commands/PhysicalDriveMap.h"
#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "schema/Array.h"
#include "schema/LogicalDrive.h"
#include "schema/PhysicalDrive.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;

// A private attribute holds a Common::Any, so it can carry a typed number or nothing at all, where
// the attributes given through set are text.
void setPrivate(const Core::DevicePtr &device, const char *name, const Common::Any &value)
{
    device->SetPrivateAttribute(Core::PrivateAttribute(name, value));
}

// One discovered controller (at most three logical drives) with arrays, logical drives and
// physical drives put below it by hand, as discovery would leave them.
class ConfigurationFilters : public ::testing::Test {
protected:
    // Run by the test framework and again by the table tests, so it must bring the scene back to
    // its starting state each time.
    void SetUp() override
    {
        attachDiscovery();
        // The limit of three logical drives is what the cases below count up to, for arrays as
        // well as for logical drives.
        loadFleet(simctl001With(R"(, "maxLogicalDrives": 3)"));
        reenumerate();
        controller_ = firstController();
        ASSERT_NE(controller_.get(), nullptr);
        // A status other than OK is itself a reason to refuse, so it would hide the reasons the
        // tests look for.
        ASSERT_EQ(controller_->GetAttribute(ATTR_NAME_STATUS), ATTR_VALUE_STATUS_OK);
    }
    // The mask is static and outlives the fixture, so the bit that one test turns on has to be
    // turned off here.
    void TearDown() override { CapabilityMask::Set(CapabilityMask::LD_ALIGNMENT, false); }

    // The cast to a reference throws if the controller is of another kind. The result refers to
    // the current controller_, so it has to be asked for again after SetUp.
    BMICDevice &facet() { return dynamic_cast<BMICDevice &>(*controller_); }

    // The type and status are plain attributes set by hand; the device record is empty, as no such
    // drive exists in the simulated fleet.
    Core::DevicePtr addDrive(unsigned short number, const char *driveType, const char *status)
    {
        Core::DevicePtr drive(new Schema::PhysicalDrive(OstrelDeviceRecord(), number, 0));
        controller_->AddChildDevice(drive);
        set(drive, ATTR_NAME_DRIVE_TYPE, driveType);
        set(drive, ATTR_NAME_STATUS, status);
        return drive;
    }

    // An array read in order, over the drives, with the free space and next offset given.
    Core::DevicePtr addArray(unsigned short number, std::initializer_list<unsigned> drives, uint64_t freeBlocks,
                             uint64_t nextOffset = 0)
    {
        // Marks the given drives as data drives. They are bare numbers: no physical drive device
        // has to exist for them.
        PhysicalDriveMap data(facet());
        for (unsigned drive : drives)
            data.SetBit(drive, true);
        const PhysicalDriveMap none(facet());
        // The logical drive map stays empty even when addLogicalDrive puts drives below the array
        // later, so the limits tested here are reached through child devices and not through this
        // map.
        Core::DevicePtr array(new Schema::Array(number, LogicalDriveMap(facet()), data, none, none, none, none,
                                                Schema::Array::LogicalDriveRecordList()));
        controller_->AddChildDevice(array);
        set(array, ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK);
        set(array, ATTR_NAME_FREE_BLOCKS, std::to_string(freeBlocks).c_str());
        set(array, ATTR_NAME_NEXT_DATA_OFFSET, std::to_string(nextOffset).c_str());
        return array;
    }

    // Adds the drive as a child only; the array's free space and next offset keep the values given
    // to addArray.
    void addLogicalDrive(const Core::DevicePtr &array, unsigned short number)
    {
        array->AddChildDevice(Core::DevicePtr(new Schema::LogicalDrive(number, OstrelDeviceRecord(), false, "")));
    }

    // Replaced by each SetUp, so arrays and drives added earlier belong to the previous
    // controller.
    Core::DevicePtr controller_;
};

// Refusal comes either from a limit or from the lack of a usable unassigned drive. The limit of
// three holds for arrays and logical drives alike and gives the same reason for both.
TEST_F(ConfigurationFilters, CreatingAnArrayNeedsRoomForOneAndAnUnassignedDrive)
{
    // The arrays and logicalDrives counts are what exists before the filter is asked; driveStatus
    // is that of the single unassigned drive.
    struct Case {
        const char *name;
        unsigned arrays;
        unsigned logicalDrives;
        const char *driveStatus;
        bool predictiveSpareRebuild;
        const char *reason;
    };
    const Case cases[] = {
        {"room and a drive in order", 1, 1, ATTR_VALUE_STATUS_OK, false, "available"},
        // Fewer arrays than the limit, but as many logical drives as it allows.
        {"the logical-drive limit reached", 1, 3, ATTR_VALUE_STATUS_OK, false,
         ATTR_VALUE_UNAVAILABLE_REASON_MAX_ARRAY_COUNT_REACHED},
        {"the array limit reached", 3, 0, ATTR_VALUE_STATUS_OK, false,
         ATTR_VALUE_UNAVAILABLE_REASON_MAX_ARRAY_COUNT_REACHED},
        {"a drive in predictive failure", 0, 0, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE, false, "available"},
        {"the same drive kept for a predictive spare rebuild", 0, 0, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE, true,
         ATTR_VALUE_UNAVAILABLE_REASON_UNASSIGNED_DRIVES_FOR_CREATION_NOT_AVAILABLE},
        {"a failed drive", 0, 0, "ATTR_VALUE_STATUS_FAILED", false,
         ATTR_VALUE_UNAVAILABLE_REASON_UNASSIGNED_DRIVES_FOR_CREATION_NOT_AVAILABLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // A healthy drive that already holds data is present in all cases. It does not help: with
        // the unassigned drive failed, creation is still refused.
        addDrive(0, ATTR_VALUE_DRIVE_TYPE_DATA, ATTR_VALUE_STATUS_OK);
        addDrive(1, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED, c.driveStatus);
        for (unsigned n = 0; n < c.arrays; ++n) {
            Core::DevicePtr array = addArray(static_cast<unsigned short>(n), {n}, 0);
            // All logical drives go below array 0, so one array with three of them reaches the
            // limit while the array count is still 1.
            for (unsigned d = 0; n == 0 && d < c.logicalDrives; ++d)
                addLogicalDrive(array, static_cast<unsigned short>(d));
        }
        // This setting decides about a drive in predictive failure: the drive counts as usable
        // when the setting is off and is held back when it is on.
        setPrivate(
            controller_, ATTR_NAME_PREDICTIVE_SPARE_REBUILD,
            Common::Any(Common::string(c.predictiveSpareRebuild ? ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED
                                                                : "ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_DISABLED")));
        EXPECT_EQ(reasonOf(Operations::FilterCreateArray().Apply(controller_)), c.reason);
    }
}

// HBA mode is asked before the location, and the location before the controller's status.
TEST_F(ConfigurationFilters, CreatingAnArrayAsksHbaModeLocationAndStatusInThatOrder)
{
    // A usable drive is there from the start, so the refusals below come from the controller
    // alone. All three obstacles are set together and then removed one by one, each removal
    // uncovering the next reason.
    addDrive(1, ATTR_VALUE_DRIVE_TYPE_UNASSIGNED, ATTR_VALUE_STATUS_OK);
    set(controller_, ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_FAILED");
    set(controller_, ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE);
    set(controller_, ATTR_NAME_HBA_MODE_ENABLED, ATTR_VALUE_HBA_MODE_ENABLED_TRUE);
    EXPECT_EQ(reasonOf(Operations::FilterCreateArray().Apply(controller_)),
              ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_IN_HBA_MODE);
    set(controller_, ATTR_NAME_HBA_MODE_ENABLED, "");
    // An empty HBA mode attribute counts as not being in HBA mode.
    EXPECT_EQ(reasonOf(Operations::FilterCreateArray().Apply(controller_)),
              ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
    set(controller_, ATTR_NAME_LOCATION, "");
    EXPECT_EQ(reasonOf(Operations::FilterCreateArray().Apply(controller_)),
              ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK);
}

// The next offset must fit the controller's fields, and the free space, less what is kept for
// alignment, must yield a large enough drive.
TEST_F(ConfigurationFilters, ANewLogicalDriveNeedsAnAddressableOffsetAndACylinderGroupOfSpace)
{
    // Free space, offset and alignment are in blocks; wideDrives says whether the controller
    // supports physical drives above 2 TiB, which lifts the 32-bit bound on the offset.
    struct Case {
        const char *name;
        uint64_t freeBlocks;
        uint64_t nextOffset;
        bool wideDrives;
        uint64_t alignmentBlocks;
        const char *reason;
    };
    // Two data drives with the older controllers' 16-block stripes: 32,132 free blocks give
    // 2 x 16,064 + 2 = 32,130 blocks, two cylinders of 63 sectors; one block less rounds to one.
    const Case cases[] = {
        {"two cylinders exactly", 32132, 0, false, 0, "available"},
        {"one block short", 32131, 0, false, 0, ATTR_VALUE_UNAVAILABLE_REASON_SPACE_FOR_CREATION_NOT_AVAILABLE},
        {"the last 32-bit offset", 1 << 20, 0xFFFFFFFF, false, 0, "available"},
        {"past the 32-bit offsets", 1 << 20, 0x100000000, false, 0,
         ATTR_VALUE_UNAVAILABLE_REASON_MAX_CREATEABLE_OFFSET_REACHED},
        {"past them on a controller with wide fields", 1 << 20, 0x100000000, true, 0, "available"},
        {"all the free space kept for alignment", 1 << 20, 0, false, 1 << 20,
         ATTR_VALUE_UNAVAILABLE_REASON_SPACE_FOR_CREATION_NOT_AVAILABLE},
    };
    // Lets the blocks kept for alignment count. In the last case 1,048,576 free blocks less
    // 1,048,576 kept leave none.
    CapabilityMask::Set(CapabilityMask::LD_ALIGNMENT, true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // No stripe limits reported: the default of older controllers.
        answerBmic("ctl0", 0x11, identifyReply());
        set(controller_, ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_HALQUIN);
        // The offset 0x100000000 is one past the largest 32-bit value, 0xFFFFFFFF; it is refused
        // or accepted by this attribute alone.
        setPrivate(
            controller_, ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED,
            Common::Any(Common::string(c.wideDrives ? ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE
                                                    : ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_FALSE)));
        // The array must have exactly two data drives, since the block counts in the table are
        // worked out for two.
        Core::DevicePtr array = addArray(0, {0, 1}, c.freeBlocks, c.nextOffset);
        set(array, ATTR_NAME_TOTAL_BLOCKS_FOR_ALIGNMENT, std::to_string(c.alignmentBlocks).c_str());
        EXPECT_EQ(reasonOf(Operations::FilterCreateLogicalDrive().Apply(array)), c.reason);
    }
}

// Passing true to the filter drops the check of the logical drive limit but keeps those on the
// array itself.
TEST_F(ConfigurationFilters, TheLogicalDriveLimitHoldsOnlyForNewDrives)
{
    // Three logical drives fill the controller's limit, while 1,048,576 free blocks leave ample
    // space, so the limit is the one obstacle.
    Core::DevicePtr array = addArray(0, {0, 1}, 1 << 20);
    for (unsigned short n = 0; n < 3; ++n)
        addLogicalDrive(array, n);
    EXPECT_EQ(reasonOf(Operations::FilterCreateLogicalDrive().Apply(array)),
              ATTR_VALUE_UNAVAILABLE_REASON_MAX_LOGICAL_DRIVE_COUNT_REACHED);
    // The same array in the same state; only the constructor argument differs from the check
    // above.
    EXPECT_EQ(reasonOf(Operations::FilterCreateLogicalDrive(true).Apply(array)), "available");

    set(array, ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_FAILED");
    EXPECT_EQ(reasonOf(Operations::FilterCreateLogicalDrive(true).Apply(array)),
              ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK);
    set(array, ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK);
    set(array, ATTR_NAME_FREE_BLOCKS, "");
    // The status is OK again here, so the refusal comes from the empty free-block count, which is
    // reported as an array status that is not OK.
    EXPECT_EQ(reasonOf(Operations::FilterCreateLogicalDrive(true).Apply(array)),
              ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK);
}

// Asked of a controller, the filter looks for one array with room; asked of an array, it answers
// for that array alone.
TEST_F(ConfigurationFilters, UnusedSpaceIsOfferedWhileAnyArrayHasRoom)
{
    // A controller with no array at all has no unused space to configure.
    EXPECT_EQ(reasonOf(Operations::FilterConfigureUnusedSpace().Apply(controller_)),
              ATTR_VALUE_UNAVAILABLE_REASON_SPACE_FOR_CREATION_NOT_AVAILABLE);
    // The full array comes first on purpose: the controller is still offered the operation because
    // of the second one, and the last check depends on this order.
    Core::DevicePtr full = addArray(0, {0, 1}, 0);
    Core::DevicePtr roomy = addArray(1, {2, 3}, 1 << 20);
    EXPECT_EQ(reasonOf(Operations::FilterConfigureUnusedSpace().Apply(controller_)), "available");
    EXPECT_EQ(reasonOf(Operations::FilterConfigureUnusedSpace().Apply(full)),
              ATTR_VALUE_UNAVAILABLE_REASON_SPACE_FOR_CREATION_NOT_AVAILABLE);
    // With both full, the second array's reason is the answer.
    set(roomy, ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_FAILED");
    // The first array would answer that space is lacking, so this reason can only come from the
    // second.
    EXPECT_EQ(reasonOf(Operations::FilterConfigureUnusedSpace().Apply(controller_)),
              ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK);
}

// Planning builds an array device without sending it anywhere; the drives chosen may equal the
// limit but not exceed it.
TEST_F(ConfigurationFilters, PlansAnArrayWithinTheControllersDrivesPerArray)
{
    // An empty limit stands for one that was not read, and an empty number means that no array is
    // planned.
    struct Case {
        const char *name;
        std::initializer_list<unsigned> drives;
        Common::Any limit;
        const char *status;
        const char *number;
    };
    // With no limit read, even one drive is refused. Choosing no drive succeeds although the limit
    // is missing there too, and plans nothing.
    const Case cases[] = {
        {"the limit exactly", {1, 2, 3}, Common::Any(static_cast<unsigned short>(3)), ATTR_VALUE_STATUS_SUCCESS, "2"},
        {"one drive too many",
         {1, 2, 3, 4},
         Common::Any(static_cast<unsigned short>(3)),
         ATTR_VALUE_STATUS_FAILURE,
         ""},
        {"no limit read", {1}, Common::Any(), ATTR_VALUE_STATUS_FAILURE, ""},
        {"no drive", {}, Common::Any(), ATTR_VALUE_STATUS_SUCCESS, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Arrays 0 and 1 take the first two numbers, so the plan is expected to get 2. Their
        // drives, 5 and 6, are outside the chosen ones.
        addArray(0, {5}, 0);
        addArray(1, {6}, 0);
        setPrivate(controller_, ATTR_NAME_MAX_DRIVES_PER_ARRAY, c.limit);
        PhysicalDriveMap chosen(facet());
        for (unsigned drive : c.drives)
            chosen.SetBit(drive, true);
        Core::DevicePtr planned;
        // The plan comes back through the last argument, which stays null when the call fails or
        // there is nothing to plan.
        const Core::OperationReturn result = Operations::PlanNewArray(chosen, controller_, facet(), planned);
        EXPECT_STREQ(result.GetAttribute(ATTR_NAME_STATUS).c_str(), c.status);
        EXPECT_STREQ(result.GetAttribute(ATTR_NAME_ARRAY_NUMBER).c_str(), c.number);
        const bool failed = std::string(c.status) == ATTR_VALUE_STATUS_FAILURE;
        // A limit that was not read gives the same failure reason as one that was exceeded.
        EXPECT_STREQ(result.GetAttribute(ATTR_NAME_OPERATION_FAILURE_REASON).c_str(),
                     failed ? ATTR_VALUE_OPERATION_FAILURE_REASON_EXCEEDED_MAXIMUM_PHYSICAL_DRIVES_PER_ARRAY : "");
        // An array must come back exactly when a number is reported; the success without drives
        // has neither.
        ASSERT_EQ(planned.get() != nullptr, *c.number != '\0');
        if (planned.get() == nullptr)
            continue;
        auto &array = dynamic_cast<Schema::Array &>(*planned);
        EXPECT_TRUE(array.GetDataDrives() == chosen);
        EXPECT_EQ(array.GetLogicalDrives().Count(), 0u);
        // The plan holds the chosen drives and no logical drive, and is not yet below the
        // controller: adding it to the tree is left to the caller.
        EXPECT_EQ(planned->GetParent().get(), nullptr);
    }
}

} // namespace
