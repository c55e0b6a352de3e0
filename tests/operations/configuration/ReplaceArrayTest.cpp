/*
 * Drives the replacement of an array, which moves its logical drives onto other physical drives,
 * against a simulated controller whose scene is built anew for each case. The checks follow the
 * operation's own path: the space needed on each target drive, the choices its capability
 * describes, the filter that decides whether it is offered, the arguments it refuses, and the
 * moves themselves. Tests change attributes in the tree after the scene is built and before the
 * operation looks at them, so that order matters. After a successful move the tree is enumerated
 * and read again, so that the checks see what the controller holds and not what was planned.
 */
#include "tests/operations/configuration/ArrayResizeScene.h"
#include "tests/operations/configuration/ArrayTransferScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/CapabilityText.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/RequiredBlocksPerDrive.h"
#include "operations/configuration/WriteReplaceArray.h"

#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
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

// Joins the drive ids in the order given with one space between them and none at the ends, as the
// description lists them; {6, 7, 8} gives the ids of drives 6, 7 and 8.
std::string ids(std::initializer_list<unsigned short> numbers)
{
    std::string text;
    for (unsigned short number : numbers)
        text += (text.empty() ? "" : " ") + driveId(number);
    return text;
}

// The new-array choice without the default's asterisk, so it fits only after an existing-array
// choice. Where a new array is the sole choice, expectedDescription writes the asterisk itself.
std::string newArrayChoice(const std::string &interfaces)
{
    return std::string(ATTR_VALUE_REPLACE_TYPE_NEW_ARRAY) + " [" + ATTR_NAME_INTERFACE + ": " + interfaces + "]";
}

// The asterisk right after the interface's name marks the default choice; the drives inside the
// brackets are already joined by ids().
std::string interfaceChoice(const char *interface, bool isDefault, const std::string &drives)
{
    return std::string(interface) + (isDefault ? "*" : "") + " [" + ATTR_NAME_UNIQUE_ID + ": " + drives + "]";
}

// Asks a fresh operation for its capability on the source array as the tree stands now, so a case
// has to make its change before this call.
std::vector<std::string> described()
{
    return describeCapability(Operations::WriteReplaceArray().GetCapability(sourceArray()));
}

std::string size(uint64_t blocks)
{
    return std::to_string(blocks);
}

// The types of drives 0 to 11 in number order. Taken before and after a refused write, two equal
// lists show that no drive was left assigned to a planned array.
std::vector<std::string> typesOfDrives()
{
    std::vector<std::string> types;
    for (unsigned short number = 0; number < 12; ++number)
        types.push_back(attribute(physicalDrive(number), ATTR_NAME_DRIVE_TYPE));
    return types;
}

// Each drive becomes a pair of its own under the same attribute name, so order and duplicates
// reach the operation as written: {9, 10, 10} passes three ids, two of them equal.
std::vector<std::pair<const char *, std::string>> newArrayOf(std::initializer_list<unsigned short> numbers)
{
    std::vector<std::pair<const char *, std::string>> arguments{
        {ATTR_NAME_REPLACE_TYPE, ATTR_VALUE_REPLACE_TYPE_NEW_ARRAY}};
    for (unsigned short number : numbers)
        arguments.emplace_back(ATTR_NAME_UNIQUE_ID, driveId(number));
    return arguments;
}

// The id is passed on unchecked, so the refusal cases can also name a drive, the source array
// itself or an id that nothing has.
std::vector<std::pair<const char *, std::string>> existing(const std::string &id)
{
    return {{ATTR_NAME_REPLACE_TYPE, ATTR_VALUE_REPLACE_TYPE_EXISTING_ARRAY}, {ATTR_NAME_UNIQUE_ID, id}};
}

// The need is the offset plus the blocks per drive of the logical drive with the highest offset,
// not the highest end of them all. Drive 0 is given 9,000 blocks from offset 0 to tell the two
// apart: with drive 1 at 4,080 and 4,080 blocks long the answer is 8,160, where the highest end
// would be 9,000.
TEST(RequiredBlocksPerDrive, IsTheEndOfTheLogicalDriveThatStartsLast)
{
    struct Case {
        const char *name;
        const char *offsetOfDrive1;
        uint64_t expected;
    };
    // In the third case the offset is 2 to the power of 32, which cut to 32 bits would be 0 and
    // give 4,080 instead of 4,294,971,376.
    const Case cases[] = {
        {"the later offset decides", "4080", 8160},
        {"an equal offset: the drive met later decides", "0", 4080},
        {"offsets compare as unsigned 64-bit", "4294967296", 4294967296ull + 4080},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        transferScene();
        set(logicalDriveDevice(0), ATTR_NAME_BLOCKS_PER_DRIVE, "9000");
        set(logicalDriveDevice(1), ATTR_NAME_DATA_OFFSET, c.offsetOfDrive1);
        EXPECT_EQ(Operations::RequiredBlocksPerDrive(sourceArray()), c.expected);
    }
    // The scene is built again to drop the attributes that the last case set.
    transferScene();
    EXPECT_EQ(Operations::RequiredBlocksPerDrive(emptyArrayOf({3, 4, 5})), 0u) << "no logical drive";
}

// The description: the empty array first when offered, then new arrays of the SATA drives 9-11
// when offered and of the SAS drives 6-8, the first choice of each class the default.
std::string expectedDescription(const Core::DevicePtr &empty, bool emptyOffered, bool sataOffered)
{
    // SATA is listed before SAS, so SAS is the default only when no SATA choice stands before it.
    const std::string sas = interfaceChoice(ATTR_VALUE_INTERFACE_SAS, !sataOffered, ids({6, 7, 8}));
    const std::string interfaces =
        sataOffered ? interfaceChoice(ATTR_VALUE_INTERFACE_SATA, true, ids({9, 10, 11})) + " " + sas : sas;
    // With no empty array to offer, the new array is the first choice and carries the asterisk.
    if (!emptyOffered)
        return std::string(ATTR_NAME_REPLACE_TYPE) + ": " + ATTR_VALUE_REPLACE_TYPE_NEW_ARRAY + "* [" +
               ATTR_NAME_INTERFACE + ": " + interfaces + "]";
    return std::string(ATTR_NAME_REPLACE_TYPE) + ": " + ATTR_VALUE_REPLACE_TYPE_EXISTING_ARRAY + "* [" +
           ATTR_NAME_UNIQUE_ID + ": " + idOf(empty) + "] " + newArrayChoice(interfaces);
}

// The capacity of an array is its total less what is reserved, per drive. The reserve here is
// 1,000, so a perDrive of 8,160 sets a total of 9,160; a check that forgot the reserve would
// accept an array that is one block short.
void setCapacity(const Core::DevicePtr &array, uint64_t perDrive)
{
    set(array, ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE, size(1000 + perDrive).c_str());
    set(array, ATTR_NAME_RIS_BLOCKS_PER_PHYSICAL_DRIVE, "1000");
}

// Each case changes one thing and states which targets remain. An array that reserves 1,001 of
// 1,000 blocks must count as having no room, although an unsigned difference would wrap to a huge
// number. Moving drive 11 to another interface leaves two SATA drives for three, and the lone
// drive makes no group either, so only the SAS choice remains. One unfit drive among 9 to 11 has
// the same effect.
TEST(ReplaceArray, OffersOnlyTargetsOfTheSameCountWithRoom)
{
    struct Case {
        const char *name;
        // Gets the empty array of drives 3 to 5, which exists by then, to alter it; cases about
        // single drives or the controller ignore it.
        std::function<void(const Core::DevicePtr &empty)> change;
        bool emptyOffered;
        bool sataOffered;
    };
    // The two logical drives take 24,480 blocks over the three drives of a target, 8,160 on each.
    const Case cases[] = {
        {"as the scene is", [](const Core::DevicePtr &) {}, true, true},
        {"an empty array with capacity equal to the need",
         [](const Core::DevicePtr &empty) { setCapacity(empty, kRequiredBlocks); }, true, true},
        {"an empty array one block per drive short",
         [](const Core::DevicePtr &empty) { setCapacity(empty, kRequiredBlocks - 1); }, false, true},
        {"an empty array reserving more than it holds",
         [](const Core::DevicePtr &empty) {
             set(empty, ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE, "1000");
             set(empty, ATTR_NAME_RIS_BLOCKS_PER_PHYSICAL_DRIVE, "1001");
         },
         false, true},
        {"an empty array whose status is not OK",
         [](const Core::DevicePtr &empty) {
             set(empty, ATTR_NAME_STATUS, ATTR_VALUE_STATUS_HAS_FAILED_PHYSICAL_DRIVE);
         },
         false, true},
        {"an interface with one drive too few",
         [](const Core::DevicePtr &) { set(physicalDrive(11), ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SAS_SSD); },
         true, false},
        {"a drive exactly large enough",
         [](const Core::DevicePtr &) { set(physicalDrive(9), ATTR_NAME_TOTAL_BLOCKS, size(kSmallestDrive).c_str()); },
         true, true},
        {"a drive one block short",
         [](const Core::DevicePtr &) {
             set(physicalDrive(9), ATTR_NAME_TOTAL_BLOCKS, size(kSmallestDrive - 1).c_str());
         },
         true, false},
        {"a drive whose erase has ended",
         [](const Core::DevicePtr &) { set(physicalDrive(10), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_ERASE_COMPLETED); },
         true, false},
        {"a predicted failure while predictive spare rebuild is off",
         [](const Core::DevicePtr &) {
             set(physicalDrive(10), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE);
         },
         true, true},
        {"a predicted failure while predictive spare rebuild is on",
         [](const Core::DevicePtr &) {
             set(physicalDrive(10), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_PREDICTIVE_FAILURE);
             // The drive's status is the same as in the case before; this controller setting alone
             // turns drive 10 from a usable target into an unusable one.
             setPrivateText(firstController(), ATTR_NAME_PREDICTIVE_SPARE_REBUILD,
                            ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED);
         },
         true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        transferScene();
        // Holding drives 3 to 5 in an array also keeps them out of the new-array choices, which is
        // why the expected SAS choice names 6 to 8 only.
        const Core::DevicePtr empty = emptyArrayOf({3, 4, 5});
        c.change(empty);
        // The comparison is with a list of exactly one text, so an additional argument in the
        // description fails it too.
        EXPECT_EQ(described(), std::vector<std::string>{expectedDescription(empty, c.emptyOffered, c.sataOffered)});
    }
}

// The filter alone is applied here and nothing is performed. A status about spares that are too
// small does not bar the replacement, since the data drives can still move, while a missing status
// does.
TEST(ReplaceArray, IsOfferedOnlyOnAnArrayWhoseDrivesCanGoSomewhere)
{
    struct Case {
        const char *name;
        std::function<void()> change;
        // The text reasonOf gives for the filter's result: "available" where the array passes,
        // otherwise the reason it is withheld.
        const char *reason;
    };
    const Case cases[] = {
        {"as the scene is", [] {}, "available"},
        {"its spares too small",
         [] { set(sourceArray(), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_SPARE_DRIVE_SIZE_TOO_SMALL); }, "available"},
        {"no status", [] { set(sourceArray(), ATTR_NAME_STATUS, nullptr); },
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_STATUS_NOT_OK},
        {"no transformation cache", [] { set(firstController(), ATTR_NAME_TRANSFORMATION_CACHE_SIZE, "0"); },
         ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO},
        {"the controller cannot transform arrays",
         [] { setPrivateText(firstController(), ATTR_NAME_UFQ_SUPPORTED, ATTR_VALUE_UFQ_SUPPORTED_FALSE); },
         ATTR_VALUE_UNAVAILABLE_REASON_UFQ_NOT_SUPPORTED},
        {"a failed logical drive", [] { set(logicalDriveDevice(1), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED); },
         ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_HAS_FAILED_LOGICAL_DRIVE},
        {"nowhere to go",
         [] {
             // Drives 3 to 11 are all those outside the source array, and no empty array exists in
             // this case. At 5,000 blocks each is below the 8,160 needed, so neither kind of
             // target is left.
             for (unsigned short number = 3; number < 12; ++number)
                 set(physicalDrive(number), ATTR_NAME_TOTAL_BLOCKS, "5000");
         },
         ATTR_VALUE_UNAVAILABLE_REASON_VALID_REPLACEMENT_ARRAY_NOT_AVAILABLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        transferScene();
        c.change();
        EXPECT_EQ(reasonOf(Operations::WriteReplaceArray().GetFilter()->Apply(sourceArray())), c.reason);
    }
    transferScene();
    // An array without logical drives has nothing to move, and is withheld with the unknown reason
    // rather than one of the specific ones.
    EXPECT_EQ(reasonOf(Operations::WriteReplaceArray().GetFilter()->Apply(emptyArrayOf({3, 4, 5}))),
              ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN)
        << "an array without logical drives";
}

// Every refusal has to come before planning and before sending: the count of arrays and the drive
// types stay as they were, and no logical drive command is logged.
TEST(ReplaceArray, RefusesWhatItDoesNotOfferBeforeTheTreeChangesOrAnythingIsSent)
{
    struct Case {
        const char *name;
        // Runs after the scene is built, and may itself alter the tree or add an array before it
        // returns the arguments.
        std::function<std::vector<std::pair<const char *, std::string>>(const Core::DevicePtr &empty)> arguments;
        const char *status;
        // For a failure this is the expected reason; for a missing or invalid argument it is the
        // name of that argument.
        const char *argumentOrReason;
    };
    const Case cases[] = {
        {"nothing named", [](const Core::DevicePtr &) { return std::vector<std::pair<const char *, std::string>>{}; },
         ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_REPLACE_TYPE},
        {"no target",
         [](const Core::DevicePtr &) {
             // The type is spelled out because a lambda cannot deduce its return type from a
             // braced list.
             return std::vector<std::pair<const char *, std::string>>{
                 {ATTR_NAME_REPLACE_TYPE, ATTR_VALUE_REPLACE_TYPE_EXISTING_ARRAY}};
         },
         ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_UNIQUE_ID},
        {"an unknown array", [](const Core::DevicePtr &) { return existing("no such id"); },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"a drive, not an array", [](const Core::DevicePtr &) { return existing(driveId(6)); },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"the source array", [](const Core::DevicePtr &) { return existing(idOf(sourceArray())); },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"an array of two drives",
         [](const Core::DevicePtr &) {
             // A second empty array, of free drives, is made for this case, so that the target
             // exists and is refused for having two drives where the source has three.
             return existing(idOf(emptyArrayOf({6, 7})));
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"an array without room",
         [](const Core::DevicePtr &empty) {
             set(empty, ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE, "3000");
             // A total of 3,000 blocks per drive is below the 8,160 needed, whatever part of it is
             // reserved.
             return existing(idOf(empty));
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"an array whose status is not OK",
         [](const Core::DevicePtr &empty) {
             set(empty, ATTR_NAME_STATUS, ATTR_VALUE_STATUS_HAS_FAILED_PHYSICAL_DRIVE);
             // The target is a valid one but for its status, and the answer is a failure with a
             // reason, not an invalid argument.
             return existing(idOf(empty));
         },
         ATTR_VALUE_STATUS_FAILURE, ATTR_VALUE_OPERATION_FAILURE_REASON_ARRAY_STATUS_NOT_OK},
        {"two drives for three",
         [](const Core::DevicePtr &) {
             return newArrayOf({9, 10});
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"four drives for three",
         [](const Core::DevicePtr &) {
             return newArrayOf({6, 7, 8, 9});
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"a drive named twice",
         [](const Core::DevicePtr &) {
             // Three ids but two drives: counting the ids alone would let this through.
             return newArrayOf({9, 10, 10});
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"interfaces mixed",
         [](const Core::DevicePtr &) {
             // The count is right and the drives are free, so what is refused is drive 8, which is
             // SAS, beside two SATA drives.
             return newArrayOf({8, 9, 10});
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"a data drive of an array",
         [](const Core::DevicePtr &) {
             // Drive 3 belongs to the empty array of the scene, so it is not free for a new one.
             return newArrayOf({3, 6, 7});
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"the source's own drives",
         [](const Core::DevicePtr &) {
             return newArrayOf({0, 1, 2});
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
        {"more drives than an array of the controller takes",
         [](const Core::DevicePtr &) {
             // The limit is lowered to 2 under three drives that are otherwise a valid choice, so
             // the answer is about the controller's limit and not about the argument.
             ArrayResizeScene::setPrivateNumber(firstController(), ATTR_NAME_MAX_DRIVES_PER_ARRAY, 2);
             return newArrayOf({9, 10, 11});
         },
         ATTR_VALUE_STATUS_FAILURE, ATTR_VALUE_OPERATION_FAILURE_REASON_EXCEEDED_MAXIMUM_PHYSICAL_DRIVES_PER_ARRAY},
        {"a drive too small",
         [](const Core::DevicePtr &) {
             set(physicalDrive(11), ATTR_NAME_TOTAL_BLOCKS, "5000");
             return newArrayOf({9, 10, 11});
         },
         ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_UNIQUE_ID},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        transferScene();
        const Core::DevicePtr empty = emptyArrayOf({3, 4, 5});
        const Core::DevicePtr controller = firstController();
        // Read before the arguments are made, because one case lowers the limit while making them;
        // read later, the lowered value would be what is put back.
        const auto limit = controller->GetPrivateAttribute(ATTR_NAME_MAX_DRIVES_PER_ARRAY).as<unsigned short>();
        const auto arguments = c.arguments(empty);
        // Counted after the arguments are made, because a case may add an array of its own, which
        // must not look like one the write left behind.
        const std::size_t arrays = devicesOfType(ATTR_VALUE_TYPE_ARRAY).size();
        const std::vector<std::string> driveTypes = typesOfDrives();
        // Requests sent while the scene was built are dropped, so that what the log holds
        // afterwards comes from the write.
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result = perform(sourceArray(), new Operations::WriteReplaceArray(), arguments);
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), c.status);
        // The status decides where the answer keeps its detail: a failure has a reason, the
        // argument statuses name an argument. The std::string makes this a comparison of text and
        // not of pointers.
        const char *detail = std::string(c.status) == ATTR_VALUE_STATUS_FAILURE ? ATTR_NAME_OPERATION_FAILURE_REASON
                                                                                : ATTR_NAME_ARGUMENT_NAME;
        EXPECT_EQ(text(result, detail), c.argumentOrReason);
        EXPECT_TRUE(logicalDriveCommands().empty());
        EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_ARRAY).size(), arrays);
        EXPECT_EQ(typesOfDrives(), driveTypes);
        // The controller outlives the scene in this process: its limit goes back.
        ArrayResizeScene::setPrivateNumber(controller, ATTR_NAME_MAX_DRIVES_PER_ARRAY, limit);
    }
}

TEST(ReplaceArray, MovesEveryLogicalDriveOntoAnEmptyArray)
{
    transferScene();
    const Core::DevicePtr empty = emptyArrayOf({3, 4, 5});

    const Core::OperationReturn result =
        perform(sourceArray(), new Operations::WriteReplaceArray(), existing(idOf(empty)));

    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    // Both configurations are read before the first change is sent, and the changes go in the
    // order of the logical drives.
    EXPECT_EQ(logicalDriveCommands(),
              (std::vector<std::string>{command(kSenseConfiguration, 0), command(kSenseConfiguration, 1),
                                        command(kChangeConfiguration, 0), command(kChangeConfiguration, 1)}));
    // From here on the checks read a tree built again from the controller, in which a plan that
    // was never carried out would not show.
    reenumerate();
    readEverything();
    EXPECT_EQ(dataDrivesOf(0), (std::vector<unsigned>{3, 4, 5}));
    EXPECT_EQ(dataDrivesOf(1), (std::vector<unsigned>{3, 4, 5}));
    // The layout is kept on the new drives: the first logical drive starts at 0 and the second
    // right behind its 4,080 blocks per drive.
    EXPECT_EQ(logicalDriveAttribute(0, ATTR_NAME_DATA_OFFSET), "0");
    EXPECT_EQ(logicalDriveAttribute(1, ATTR_NAME_DATA_OFFSET), "4080");
    // The target alone remains; the source array disappears once its last logical drive has left
    // it.
    EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_ARRAY).size(), 1u);
}

TEST(ReplaceArray, MovesEveryLogicalDriveOntoANewArrayOfTheNamedDrives)
{
    transferScene();
    // The drives are named out of order on purpose; the moved logical drives are still found on 9,
    // 10 and 11.
    const Core::OperationReturn result =
        perform(sourceArray(), new Operations::WriteReplaceArray(), newArrayOf({11, 9, 10}));

    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
    reenumerate();
    readEverything();
    EXPECT_EQ(dataDrivesOf(0), (std::vector<unsigned>{9, 10, 11}));
    EXPECT_EQ(dataDrivesOf(1), (std::vector<unsigned>{9, 10, 11}));
    EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_ARRAY).size(), 1u);
}

// A replace onto a new array that the controller refused before taking anything leaves the tree as
// it found it: no planned array holds the named drives, so the same request performed again is
// taken.
TEST(ReplaceArray, ARefusalBeforeAnyChangeLeavesNoPlanAndTheSameRequestIsTakenAgain)
{
    struct Case {
        const char *name;
        OstrelSim::Fault fault;
        // True where the refusal makes the operation ask for a new reading of the tree; such a
        // case ends after its answer is checked.
        bool readAgain;
    };
    // A refused read of the controller's configuration, or a change the controller refuses, asks for
    // the tree to be read again, which this scene of hand-made drives does not survive: the sweeps
    // and the two-host tests see what that reading finds.
    const Case cases[] = {
        {"the first change refused",
         {.match = {.device = "ctl0", .code = kChangeConfiguration}, .scsiStatus = 2, .sense = {5, 0x26, 0}},
         true},
        {"the first change refused by the library",
         {.match = {.device = "ctl0", .code = kChangeConfiguration}, .libraryStatus = 0x80000004},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        transferScene();
        const std::size_t arrays = devicesOfType(ATTR_VALUE_TYPE_ARRAY).size();
        const std::vector<std::string> types = typesOfDrives();
        // Set after the scene is built and the tree is recorded, so that only the write can meet
        // the fault.
        OstrelSim::injectFault(c.fault);

        const Core::OperationReturn failed =
            perform(sourceArray(), new Operations::WriteReplaceArray(), newArrayOf({11, 9, 10}));

        // Removed before the request is repeated, so that the second attempt is decided by the
        // state of the tree alone.
        OstrelSim::clearFaults();
        EXPECT_NE(text(failed, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        // The refusal by the controller is checked through its reason only, since the tree cannot
        // be compared or used again here.
        if (c.readAgain) {
            EXPECT_EQ(text(failed, ATTR_NAME_OPERATION_FAILURE_REASON), ATTR_VALUE_OPERATION_FAILURE_REASON_WRITE_REFUSED);
            continue;
        }
        EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_ARRAY).size(), arrays);
        EXPECT_EQ(typesOfDrives(), types);

        // Had the failed attempt left its planned array, drives 9 to 11 would count as data drives
        // of an array and this request would be refused as an invalid argument.
        const Core::OperationReturn again =
            perform(sourceArray(), new Operations::WriteReplaceArray(), newArrayOf({11, 9, 10}));
        EXPECT_EQ(text(again, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        reenumerate();
        readEverything();
        EXPECT_EQ(dataDrivesOf(0), (std::vector<unsigned>{9, 10, 11}));
    }
}

} // namespace
