/*
 * Checks the move of an array onto other physical drives: which drives are offered, when the move
 * is unavailable, which requests fail and where the logical drives lie afterwards. transferScene
 * builds the tree with the source array on drives 0 to 2; a case may then alter drives or the
 * controller before the operation is asked. Two of the tables hold functions rather than values,
 * because devices and their ids can be looked up only once the scene stands. Accepted moves are
 * followed by a new discovery, so the layout is read back from the simulator.
 */
#include "tests/operations/configuration/ArrayTransferScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/CapabilityText.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/WriteMoveArray.h"

#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;
using namespace ArrayTransferScene;

// The description offering the drives, the array's own three marked default; none offered
// without a drive.
std::vector<std::string> offering(const std::vector<unsigned short> &numbers)
{
    // No offer at all is described by no lines, not by a heading without ids.
    if (numbers.empty())
        return {};
    std::string text = std::string(ATTR_NAME_UNIQUE_ID) + ":";
    // The numbers must come in the order of the offer, since the text is compared whole. {0, 1, 2,
    // 5} gives the ids of 0, 1 and 2 with a star and that of 5 without.
    for (unsigned short number : numbers)
        text += " " + driveId(number) + (number < 3 ? "*" : "");
    return {text};
}

TEST(MoveArray, OffersItsOwnDrivesAndSuitableUnassignedDrivesOfItsInterface)
{
    struct Case {
        const char *name;
        std::function<void()> change;
        std::vector<unsigned short> offered;
    };
    // The size limit is inclusive: drive 4 is kept at kSmallestDrive blocks and dropped at one
    // block less.
    const Case cases[] = {
        {"as the scene is", [] {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"a drive exactly large enough",
         [] { set(physicalDrive(4), ATTR_NAME_TOTAL_BLOCKS, std::to_string(kSmallestDrive).c_str()); },
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"a drive one block short",
         [] { set(physicalDrive(4), ATTR_NAME_TOTAL_BLOCKS, std::to_string(kSmallestDrive - 1).c_str()); },
         {0, 1, 2, 3, 5, 6, 7, 8}},
        {"a drive whose erase has ended",
         [] { set(physicalDrive(5), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_ERASE_COMPLETED); },
         {0, 1, 2, 3, 4, 6, 7, 8}},
        {"a drive of no valid size, which the move does not test",
         [] { set(physicalDrive(5), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_SIZE_NOT_VALID); },
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"a predicted failure, predictive spare rebuild off",
         [] { set(physicalDrive(5), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE); },
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"a predicted failure, predictive spare rebuild on",
         [] {
             set(physicalDrive(5), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE);
             // A predicted failure on drive 5 counts against it only while this controller setting
             // is on, as the row before shows.
             setPrivateText(firstController(), ATTR_NAME_PREDICTIVE_SPARE_REBUILD,
                            ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED);
         },
         {0, 1, 2, 3, 4, 6, 7, 8}},
        {"data drives of another array",
         [] {
             emptyArrayOf({3, 4, 5});
         },
         {0, 1, 2, 6, 7, 8}},
        {"no unassigned drive left",
         [] {
             // Drives 3 to 8 are taken and drive 9 is of another interface, so just the array's
             // own three are left. That makes the offer empty, not a list of those three.
             emptyArrayOf({3, 4, 5, 6, 7, 8});
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        transferScene();
        c.change();
        EXPECT_EQ(describeCapability(Operations::WriteMoveArray().GetCapability(sourceArray())), offering(c.offered));
    }
}

TEST(MoveArray, IsNotOfferedWithoutADriveToMoveTo)
{
    transferScene();
    EXPECT_EQ(reasonOf(Operations::WriteMoveArray().GetFilter()->Apply(sourceArray())), "available");
    emptyArrayOf({3, 4, 5, 6, 7, 8});
    EXPECT_EQ(reasonOf(Operations::WriteMoveArray().GetFilter()->Apply(sourceArray())),
              ATTR_VALUE_UNAVAILABLE_REASON_DRIVES_FOR_TRANSFORMATION_NOT_AVAILABLE);
    // The changes build up over the three checks. Drives are still lacking here, yet the reason
    // given is now the controller's, so its support is decided before the drives.
    setPrivateText(firstController(), ATTR_NAME_UFQ_SUPPORTED, ATTR_VALUE_UFQ_SUPPORTED_FALSE);
    EXPECT_EQ(reasonOf(Operations::WriteMoveArray().GetFilter()->Apply(sourceArray())),
              ATTR_VALUE_UNAVAILABLE_REASON_UFQ_NOT_SUPPORTED);
}

TEST(MoveArray, RefusesADriveItDoesNotOfferOrTheWrongCountWithNothingSent)
{
    struct Case {
        const char *name;
        std::function<std::vector<std::pair<const char *, std::string>>()> arguments;
        const char *status;
        const char *detail;
    };
    // There are two kinds of refusal. A device that may not be named makes the argument invalid,
    // while a drive too small or a wrong count is a failure with a reason. The detail is the
    // argument's name in the first kind and the reason in the second.
    const Case cases[] = {
        {"an unknown drive",
         [] {
             return std::vector<std::pair<const char *, std::string>>{{ATTR_NAME_UNIQUE_ID, "no such id"}};
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"an array, not a drive",
         [] {
             // Two drives and the array make three ids, so the count is right and the kind of
             // device is what gets refused.
             auto arguments = namedDrives({0, 1});
             arguments.emplace_back(ATTR_NAME_UNIQUE_ID, idOf(sourceArray()));
             return arguments;
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"a drive of another interface",
         [] {
             return namedDrives({0, 1, 9});
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"a data drive of another array",
         [] {
             emptyArrayOf({6, 7, 8});
             return namedDrives({0, 1, 6});
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"a drive whose erase has ended",
         [] {
             set(physicalDrive(6), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_ERASE_COMPLETED);
             return namedDrives({0, 1, 6});
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"a new drive too small",
         [] {
             set(physicalDrive(6), ATTR_NAME_TOTAL_BLOCKS, std::to_string(kSmallestDrive - 1).c_str());
             return namedDrives({0, 1, 6});
         },
         ATTR_VALUE_STATUS_FAILURE, ATTR_VALUE_OPERATION_FAILURE_REASON_DRIVE_SIZE_TOO_SMALL},
        {"no drive", [] { return namedDrives({}); }, ATTR_VALUE_STATUS_FAILURE,
         ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_NUMBER_OF_DISKS},
        {"two drives for three",
         [] {
             return namedDrives({0, 6});
         },
         ATTR_VALUE_STATUS_FAILURE, ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_NUMBER_OF_DISKS},
        {"a drive named twice",
         [] {
             // Three ids but two distinct drives: the repeat does not count as a third.
             return namedDrives({0, 6, 6});
         },
         ATTR_VALUE_STATUS_FAILURE, ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_NUMBER_OF_DISKS},
        {"four drives for three",
         [] {
             return namedDrives({0, 1, 6, 7});
         },
         ATTR_VALUE_STATUS_FAILURE, ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_NUMBER_OF_DISKS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        transferScene();
        // The arguments are built after the scene, whose devices they look up and sometimes alter,
        // and before the log is cleared, so the log covers the write alone.
        const auto arguments = c.arguments();
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result = perform(sourceArray(), new Operations::WriteMoveArray(), arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        EXPECT_EQ(detailOf(result), c.detail);
        EXPECT_TRUE(logicalDriveCommands().empty());
    }
}

TEST(MoveArray, LaysTheLogicalDrivesOutOnTheNamedDrives)
{
    struct Case {
        const char *name;
        std::vector<unsigned short> named;
        std::vector<unsigned> expected;
    };
    // The drives are named out of order and expected in ascending order: the order of the
    // arguments does not matter to the result.
    const Case cases[] = {
        {"one drive exchanged", {0, 6, 2}, {0, 2, 6}},
        {"every drive exchanged", {8, 7, 6}, {6, 7, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        transferScene();
        std::vector<std::pair<const char *, std::string>> arguments;
        for (unsigned short number : c.named)
            arguments.emplace_back(ATTR_NAME_UNIQUE_ID, driveId(number));
        const Core::OperationReturn result = perform(sourceArray(), new Operations::WriteMoveArray(), arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        // Both configurations are read before the first one is changed, and the changes go in
        // order of logical drive number.
        EXPECT_EQ(logicalDriveCommands(),
                  (std::vector<std::string>{command(kSenseConfiguration, 0), command(kSenseConfiguration, 1),
                                            command(kChangeConfiguration, 0), command(kChangeConfiguration, 1)}));
        reenumerate();
        readEverything();
        EXPECT_EQ(dataDrivesOf(0), c.expected);
        EXPECT_EQ(dataDrivesOf(1), c.expected);
        // Logical drive 1 has to lie behind logical drive 0 on the new drives, not at offset 0.
        EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_DATA_OFFSET), "4080");
    }
}

} // namespace
