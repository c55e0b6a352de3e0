/*
 * Checks the operation that replaces an array's failed physical drives with unassigned ones, on a
 * simulated controller. healScene() builds an array with failed drives and a pool of candidates; a
 * test may then alter one condition before it reads the description, applies the filter or
 * performs the operation. Refusals are judged by status, detail and an empty command log, and the
 * successful run by its exact command order and the layout found after a new discovery. The scene
 * turns on the experimental switch that the operation needs, so the tests share a fixture that
 * turns it off.
 */
#include "tests/operations/configuration/ArrayTransferScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/CapabilityText.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/WriteHealArray.h"

#include "core/DeviceAssociation.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/AssociationVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/ControllerRaidClass.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;
using namespace ArrayTransferScene;

// The array's drive 1 has failed: logical drive 0 with it, logical drive 1 recovers without it.
// The SAS drives 3-8 are unassigned, 8 the smallest and 3 the next; the experimental switch is on.
void healScene(const std::vector<unsigned short> &failed = {1})
{
    // The same list goes into both logical drives, written as the inside of a JSON array: drives 1
    // and 2 give "1, 2".
    std::string failedDrives;
    for (unsigned short number : failed)
        failedDrives += (failedDrives.empty() ? "" : ", ") + std::to_string(number);
    transferScene(R"(, "status": 1, "failedDrives": [)" + failedDrives + "]",
                  R"(, "status": 3, "failedDrives": [)" + failedDrives + "]");
    // Marks the physical drives and the array as failed on the discovered devices too, since the
    // operation's filter goes by these attributes.
    for (unsigned short number : failed)
        set(physicalDrive(number), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED);
    set(sourceArray(), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_HAS_FAILED_PHYSICAL_DRIVE);
    set(physicalDrive(8), ATTR_NAME_TOTAL_BLOCKS, "500000");
    set(physicalDrive(3), ATTR_NAME_TOTAL_BLOCKS, "600000");
    CapabilityMask::Set(CapabilityMask::EXPERIMENTAL, true);
}

// The experimental switch is process-wide: each test leaves it off again.
class HealArray : public ::testing::Test {
protected:
    // Runs even when a failed assertion ends the test early, which a reset at the end of the test
    // body would not.
    void TearDown() override { CapabilityMask::Set(CapabilityMask::EXPERIMENTAL, false); }
};

// The tests check the result for null before they read its attributes.
Core::CapabilityPtr driveClass()
{
    return Operations::capabilityChildWith(Operations::WriteHealArray().GetCapability(sourceArray()),
                                           ATTR_NAME_ATTRIBUTE_NAME, ATTR_NAME_UNIQUE_ID);
}

// Spells the expected description: the attribute's name and a colon, then the drive ids in order,
// the first ones with an asterisk. With {8, 3} and one marked, drive 8's id carries the asterisk
// and drive 3's does not.
std::string offering(const std::vector<unsigned short> &numbers, std::size_t marked)
{
    std::string text = std::string(ATTR_NAME_UNIQUE_ID) + ":";
    for (std::size_t i = 0; i < numbers.size(); ++i)
        text += " " + driveId(numbers[i]) + (i < marked ? "*" : "");
    return text;
}

TEST_F(HealArray, OffersSuitableUnassignedDrivesSmallestFirstAsManyMarkedAsHaveFailed)
{
    struct Case {
        const char *name;
        std::vector<unsigned short> failed;
        std::function<void()> change;
        const char *cardinality;
        std::vector<unsigned short> offered;
    };
    // Drive 8 has 500,000 blocks and drive 3 has 600,000, so they lead, and the rest follow by
    // number. In the third case drive 5 is one block short and drops out, while drive 7 has
    // exactly the smallest size allowed and moves to the front. Drive 6, with a predicted failure,
    // stays in that list but leaves it in the last case.
    const Case cases[] = {
        {"one failed drive", {1}, [] {}, ATTR_VALUE_CARDINALITY_SINGLE, {8, 3, 4, 5, 6, 7}},
        {"two failed drives", {1, 2}, [] {}, ATTR_VALUE_CARDINALITY_MULTIPLE, {8, 3, 4, 5, 6, 7}},
        {"unsuitable drives left out",
         {1},
         [] {
             set(physicalDrive(4), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED);
             set(physicalDrive(5), ATTR_NAME_TOTAL_BLOCKS, std::to_string(kSmallestDrive - 1).c_str());
             set(physicalDrive(6), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE);
             set(physicalDrive(7), ATTR_NAME_TOTAL_BLOCKS, std::to_string(kSmallestDrive).c_str());
         },
         ATTR_VALUE_CARDINALITY_SINGLE,
         {7, 8, 3, 6}},
        {"a predicted failure while predictive spare rebuild is on",
         {1},
         [] {
             set(physicalDrive(6), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE);
             // Only this setting differs from the case before as far as drive 6 is concerned: a
             // predicted failure alone does not rule a drive out.
             setPrivateText(firstController(), ATTR_NAME_PREDICTIVE_SPARE_REBUILD,
                            ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED);
         },
         ATTR_VALUE_CARDINALITY_SINGLE,
         {8, 3, 4, 5, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        healScene(c.failed);
        // Has to follow healScene(), which discovers the devices and sets the attributes that the
        // change overrides.
        c.change();
        const Core::CapabilityPtr offered = driveClass();
        ASSERT_NE(offered.get(), nullptr);
        EXPECT_EQ(text(*offered, ATTR_NAME_CARDINALITY), c.cardinality);
        // Minimum and maximum are both the number of failed drives, so a request can neither leave
        // one unreplaced nor bring an extra drive.
        EXPECT_EQ(text(*offered, ATTR_NAME_CARDINALITY_MULTIPLE_MINIMUM), std::to_string(c.failed.size()));
        EXPECT_EQ(text(*offered, ATTR_NAME_CARDINALITY_MULTIPLE_MAXIMUM), std::to_string(c.failed.size()));
        EXPECT_EQ(describeCapability(Operations::WriteHealArray().GetCapability(sourceArray())),
                  std::vector<std::string>{offering(c.offered, c.failed.size())});
    }
}

TEST_F(HealArray, IsOfferedOnlyOnAFailedArrayWithoutSparesWhileTheExperimentalSwitchIsOn)
{
    struct Case {
        const char *name;
        std::function<void()> change;
        const char *reason;
    };
    // Each case departs from a working scene in one respect, so the reason returned can be traced
    // to that change alone.
    const Case cases[] = {
        {"as the scene is", [] {}, "available"},
        {"the experimental switch off", [] { CapabilityMask::Set(CapabilityMask::EXPERIMENTAL, false); },
         ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED},
        {"the array OK", [] { set(sourceArray(), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK); },
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_OK},
        {"spares",
         [] {
             // Drive 5 is attached as a spare on the discovered device only; nothing is configured
             // on the controller.
             Core::DeviceAssociationPtr spares(new Core::DeviceAssociation(ASSOCIATION_SPARE_DRIVE));
             spares->AddDevice(physicalDrive(5));
             sourceArray()->AddAssociation(spares);
         },
         ATTR_VALUE_UNAVAILABLE_REASON_HAS_SPARES},
        {"no failed drive", [] { set(physicalDrive(1), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK); },
         ATTR_VALUE_UNAVAILABLE_REASON_NO_FAILED_DRIVES},
        {"fewer suitable drives than failed ones",
         [] {
             // Drives 3 to 8 are all the candidates there are, and the array is SAS, so changing
             // their interface leaves none for the one failed drive.
             for (unsigned short number = 3; number < 9; ++number)
                 set(physicalDrive(number), ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SATA);
         },
         ATTR_VALUE_UNAVAILABLE_REASON_DRIVES_FOR_TRANSFORMATION_NOT_AVAILABLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Building the scene again also turns the experimental switch back on after the case that
        // turned it off.
        healScene();
        c.change();
        EXPECT_EQ(reasonOf(Operations::WriteHealArray().GetFilter()->Apply(sourceArray())), c.reason);
    }
}

TEST_F(HealArray, RefusesWhatItDoesNotOfferWithNothingSent)
{
    struct Case {
        const char *name;
        std::vector<unsigned short> failed;
        // A function rather than a list, because drive ids exist only once the scene is
        // discovered, and some cases alter the scene before they name their drives.
        std::function<std::vector<std::pair<const char *, std::string>>()> arguments;
        const char *status;
        // Holds the argument's name when the argument is invalid and the failure reason when the
        // operation fails.
        const char *detail;
    };
    const Case cases[] = {
        {"an unknown drive",
         {1},
         [] {
             // Written out by hand because namedDrives() goes by drive number and this id belongs
             // to no drive.
             return std::vector<std::pair<const char *, std::string>>{{ATTR_NAME_UNIQUE_ID, "no such id"}};
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_UNIQUE_ID},
        {"a drive of another interface",
         {1},
         [] { return namedDrives({9}); },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_UNIQUE_ID},
        {"a data drive of the array",
         {1},
         [] { return namedDrives({2}); },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_UNIQUE_ID},
        {"the failed drive itself",
         {1},
         [] { return namedDrives({1}); },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_UNIQUE_ID},
        {"a data drive of another array",
         {1},
         [] {
             // Puts drive 6 into a second array, so it is no longer unassigned although its
             // interface and size would suit.
             emptyArrayOf({6, 7, 8});
             return namedDrives({6});
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         ATTR_NAME_UNIQUE_ID},
        {"a drive too small",
         {1},
         [] {
             set(physicalDrive(5), ATTR_NAME_TOTAL_BLOCKS, std::to_string(kSmallestDrive - 1).c_str());
             // One block below the smallest size is answered as a failure with a reason of its
             // own, not as an invalid argument like the drives above.
             return namedDrives({5});
         },
         ATTR_VALUE_STATUS_FAILURE,
         ATTR_VALUE_OPERATION_FAILURE_REASON_DRIVE_SIZE_TOO_SMALL},
        {"one drive for two",
         {1, 2},
         [] { return namedDrives({5}); },
         ATTR_VALUE_STATUS_FAILURE,
         ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_NUMBER_OF_DISKS},
        {"a drive named twice for two",
         {1, 2},
         [] {
             // Two arguments match the count of failed drives but name only one replacement, so a
             // repeated drive must not pass for a second one.
             return namedDrives({5, 5});
         },
         ATTR_VALUE_STATUS_FAILURE,
         ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_NUMBER_OF_DISKS},
        {"two drives for one",
         {1},
         [] {
             return namedDrives({5, 6});
         },
         ATTR_VALUE_STATUS_FAILURE,
         ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_NUMBER_OF_DISKS},
        {"a logical drive still OK",
         {1},
         [] {
             set(logicalDriveDevice(1), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK);
             // Both logical drives must be affected by the failure; one that is still OK stops the
             // whole operation.
             return namedDrives({5});
         },
         ATTR_VALUE_STATUS_FAILURE,
         ATTR_VALUE_OPERATION_FAILURE_REASON_HAS_OK_VOLUMES},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        healScene(c.failed);
        // Called after the scene is built and before the log is cleared, so that whatever it sends
        // is not taken for the operation's commands.
        const auto arguments = c.arguments();
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result = perform(sourceArray(), new Operations::WriteHealArray(), arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(detailOf(result), c.detail);
        EXPECT_TRUE(logicalDriveCommands().empty());
    }
    // The last case once more, to check that the answer also carries the unavailable reason beside
    // the failure reason.
    healScene();
    set(logicalDriveDevice(1), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK);
    EXPECT_EQ(
        text(perform(sourceArray(), new Operations::WriteHealArray(), namedDrives({5})), ATTR_NAME_UNAVAILABLE_REASON),
        ATTR_VALUE_UNAVAILABLE_REASON_HAS_OK_VOLUMES);
}

TEST_F(HealArray, SetsAFailedLogicalDriveAnewAndChangesTheOthers)
{
    healScene();
    const Core::OperationReturn result = perform(sourceArray(), new Operations::WriteHealArray(), namedDrives({8}));

    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // Both configurations are read before either is written. Each drive's status is then read just
    // before its write and decides the command: logical drive 0 has failed and is set anew, while
    // logical drive 1 is recovering and is only changed.
    EXPECT_EQ(logicalDriveCommands(),
              (std::vector<std::string>{command(kSenseConfiguration, 0), command(kSenseConfiguration, 1),
                                        command(kSenseStatus, 0), command(kSetConfiguration, 0),
                                        command(kSenseStatus, 1), command(kChangeConfiguration, 1)}));
    reenumerate();
    readEverything();
    // Drive 8 has taken the place of failed drive 1 in both logical drives, since they share the
    // array's physical drives.
    EXPECT_EQ(dataDrivesOf(0), (std::vector<unsigned>{0, 2, 8}));
    EXPECT_EQ(dataDrivesOf(1), (std::vector<unsigned>{0, 2, 8}));
    EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_OK);
    // The second logical drive still starts at block 4,080, so the replacement has not moved it.
    EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_DATA_OFFSET), "4080");
}

} // namespace
