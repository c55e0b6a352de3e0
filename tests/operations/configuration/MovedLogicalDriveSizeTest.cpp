#include "tests/operations/configuration/ArrayResizeScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"

#include "operations/configuration/WriteDeleteLogicalDrive.h"
#include "operations/configuration/WriteExpandArray.h"
#include "operations/configuration/WriteExtendLogicalDrive.h"
#include "operations/configuration/WriteManageSpareDrive.h"
#include "operations/configuration/WriteMigrateLogicalDrive.h"
#include "operations/configuration/WriteMoveLogicalDrive.h"
#include "operations/configuration/WriteShrinkArray.h"

#include "commands/payloads/LogicalDriveConfig.h"
#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "foundation/Any.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;
using ArrayResizeScene::physicalDriveId;

// How the controller reports logical drive 2, the one every operation below moves without
// resizing it.
struct Moved {
    const char *name;
    uint64_t blocks;
    int heads;
    int cylinders;
    bool bigSize;
};

const Moved k64Heads{"64 heads x 32 sectors x 5 cylinders", 10240, 64, 5, false};
const Moved kPartCylinder{"10,000 blocks in the 64-bit field, its table one cylinder", 10000, 255, 1, true};
const Moved kWholeCylinders{"two whole cylinders", 16320, 255, 2, false};
const Moved kPastTheLimit{"one block past 65,535 cylinders", 534765601, 255, 65535, true};
// A size the configuration cannot carry back: the table holds 8,160 blocks of the 10,000.
const Moved kTableShort{"10,000 blocks with a table of one cylinder only", 10000, 255, 1, false};

std::string movedDrive(const Moved &moved)
{
    return R"({"number": 2, "blocks": )" + std::to_string(moved.blocks) +
           R"(, "faultTolerance": 3, "drives": [0, 1, 2, 3], "layout": {"stripeSize": 16, "dataOffset": 5440,)" +
           R"( "heads": )" + std::to_string(moved.heads) + R"(, "sectors": 32, "cylinders": )" +
           std::to_string(moved.cylinders) + (moved.bigSize ? R"(, "bigDrive": true)" : "") + "}}";
}

// The logical drives over physical drives 0-8 of 600,000,000 blocks each, discovered with the
// controller offering every transformation; the request log starts empty.
void discoverDrives(const std::string &logicalDrives)
{
    ArrayResizeScene::attachPhysicalDrives();
    std::string physical;
    for (int n = 0; n < 9; ++n)
        physical +=
            (n == 0 ? "" : ", ") + std::string(R"({"number": )") + std::to_string(n) + R"(, "blocks": 600000000})";
    discoveredArray(
        simctl001With(R"(, "logicalDrives": [)" + logicalDrives + R"(], "physicalDrives": [)" + physical + "]"));
    ArrayResizeScene::rediscover();
    const Core::DevicePtr controller = firstController();
    for (const char *name : {ATTR_NAME_MOVE_LUN_SUPPORTED, ATTR_NAME_UFQ_SUPPORTED})
        Core::AttributePublisher::Publish(
            *controller, Core::PrivateAttribute(name, Common::Any(std::string(name) == ATTR_NAME_UFQ_SUPPORTED
                                                                      ? ATTR_VALUE_UFQ_SUPPORTED_TRUE
                                                                      : ATTR_VALUE_MOVE_LUN_SUPPORTED_TRUE)));
    set(controller, ATTR_NAME_IS_VKT_SUPPORTED, ATTR_VALUE_IS_VKT_SUPPORTED_TRUE);
    set(controller, ATTR_NAME_TRANSFORMATION_CACHE_SIZE, "1048576");
    set(controller, ATTR_NAME_CACHE_STATUS, ATTR_VALUE_CACHE_STATUS_OK);
    OstrelSim::clearRequestLog();
}

// Array A: RAID 5 drives 0 and 1 of 8,160 blocks (2,720 on each of physical drives 0-3) and the
// moved drive 2 behind them; array B: drive 3 on physical drives 5-8. Physical drive 4 is
// unassigned.
void discoverScene(const Moved &moved)
{
    discoverDrives(logicalDrive(0, "[0, 1, 2, 3]", 3, 0) + ", " + logicalDrive(1, "[0, 1, 2, 3]", 3, 2720) + ", " +
                   movedDrive(moved) + ", " + logicalDrive(3, "[5, 6, 7, 8]", 3, 0));
}

using Arguments = std::vector<std::pair<const char *, std::string>>;

// An operation that moves drive 2, and where it puts it: its planned data offset.
struct Operation {
    const char *name;
    std::function<Core::OperationReturn()> perform;
    uint64_t offset;
};

const Operation kOperations[] = {
    {"extend drive 0 to 16,320 blocks",
     [] {
         return perform(logicalDriveDevice(0), new Operations::WriteExtendLogicalDrive(),
                        {{ATTR_NAME_USEABLE_BLOCKS, "16320"}});
     },
     8160},
    {"delete drive 1", [] { return perform(logicalDriveDevice(1), new Operations::WriteDeleteLogicalDrive()); }, 2720},
    {"expand the array by drive 4",
     [] {
         return perform(
             ArrayResizeScene::arrayOf(0), new Operations::WriteExpandArray(),
             {{ATTR_NAME_EXPAND_TYPE, ATTR_VALUE_EXPAND_TYPE_ORIGINAL}, {ATTR_NAME_UNIQUE_ID, physicalDriveId(4)}});
     },
     4096},
    {"shrink the array by drive 3",
     [] {
         return perform(
             ArrayResizeScene::arrayOf(0), new Operations::WriteShrinkArray(),
             {{ATTR_NAME_SHRINK_TYPE, ATTR_VALUE_SHRINK_TYPE_ORIGINAL}, {ATTR_NAME_UNIQUE_ID, physicalDriveId(3)}});
     },
     8160},
    {"migrate drive 0 to RAID 6",
     [] {
         return perform(logicalDriveDevice(0), new Operations::WriteMigrateLogicalDrive(),
                        {{ATTR_NAME_RAID, ATTR_VALUE_RAID_6}, {ATTR_NAME_STRIPE_SIZE, "16"}});
     },
     6800},
    {"move drive 1 to array B",
     [] {
         return perform(logicalDriveDevice(1), new Operations::WriteMoveLogicalDrive(),
                        {{ATTR_NAME_MOVE_TYPE, ATTR_VALUE_MOVE_TYPE_EXISTING_ARRAY},
                         {ATTR_NAME_UNIQUE_ID, attribute(logicalDriveDevice(3)->GetParent(), ATTR_NAME_UNIQUE_ID)}});
     },
     2720},
};

bool writesConfiguration()
{
    for (const std::string &sent : logicalDriveCommands())
        if (sent.rfind(std::to_string(kChangeConfiguration) + ":", 0) == 0 ||
            sent.rfind(std::to_string(kSetConfiguration) + ":", 0) == 0)
            return true;
    return false;
}

// Every operation that lays the drives of an array out again moves drive 2 to where its plan puts
// it and leaves its size as the controller reported it, whatever geometry that size has.
TEST(MovedLogicalDriveSize, EveryOperationThatMovesADriveKeepsItsSize)
{
    for (const Operation &operation : kOperations) {
        for (const Moved &moved : {k64Heads, kPartCylinder, kWholeCylinders, kPastTheLimit}) {
            SCOPED_TRACE(std::string(operation.name) + ", drive 2 " + moved.name);
            discoverScene(moved);
            ASSERT_EQ(logicalDriveAttribute(2, ATTR_NAME_USEABLE_BLOCKS), std::to_string(moved.blocks));

            EXPECT_EQ(text(operation.perform(), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);

            ArrayResizeScene::rediscover();
            EXPECT_EQ(logicalDriveAttribute(2, ATTR_NAME_USEABLE_BLOCKS), std::to_string(moved.blocks));
            EXPECT_EQ(logicalDriveAttribute(2, ATTR_NAME_DATA_OFFSET), std::to_string(operation.offset));
            EXPECT_EQ(logicalDriveAttribute(2, ATTR_NAME_HEADS), std::to_string(moved.heads));
            EXPECT_EQ(logicalDriveAttribute(3, ATTR_NAME_USEABLE_BLOCKS), "8160");
        }
    }
}

// A drive whose written configuration would carry fewer blocks than it reports stops every such
// operation before anything is sent.
TEST(MovedLogicalDriveSize, AnOperationThatWouldCostADriveBlocksSendsNothing)
{
    for (const Operation &operation : kOperations) {
        SCOPED_TRACE(operation.name);
        discoverScene(kTableShort);
        const std::vector<std::string> before = {logicalDriveAttribute(0, ATTR_NAME_USEABLE_BLOCKS),
                                                 logicalDriveAttribute(1, ATTR_NAME_DATA_OFFSET),
                                                 logicalDriveAttribute(2, ATTR_NAME_DATA_OFFSET)};

        EXPECT_EQ(text(operation.perform(), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
        EXPECT_FALSE(writesConfiguration());

        ArrayResizeScene::rediscover();
        EXPECT_EQ(logicalDriveAttribute(2, ATTR_NAME_USEABLE_BLOCKS), "10000");
        EXPECT_EQ((std::vector<std::string>{logicalDriveAttribute(0, ATTR_NAME_USEABLE_BLOCKS),
                                            logicalDriveAttribute(1, ATTR_NAME_DATA_OFFSET),
                                            logicalDriveAttribute(2, ATTR_NAME_DATA_OFFSET)}),
                  before);
    }
}

// The tree is what the plan is made from; the configuration read just before the first change is
// what the controller will read back. One whose geometry carries less than the tree showed is not
// the drive the plan was made from: the commit stops before any change.
TEST(MovedLogicalDriveSize, ASensedGeometryThatCarriesLessStopsTheCommitBeforeTheChange)
{
    discoverScene(k64Heads);
    _LOGICAL_DRIVE_CONFIG sensed{};
    sensed.wAssignedDrives = 4;
    sensed.wFaultToleranceMode = 3;
    sensed.wDistribution = 16;
    sensed.dwDataOffset = 5440;
    sensed.dwBlocksOnVolume = 10240;
    sensed.logicalDriveParamTable.bMaxHeads = 255;
    sensed.logicalDriveParamTable.bSectorsPerTrack = 32;
    sensed.logicalDriveParamTable.wMaxCylinders = 1;
    std::vector<uint8_t> reply(sizeof sensed);
    std::memcpy(reply.data(), &sensed, sizeof sensed);
    OstrelSim::scriptReply({.match = {.device = "ctl0", .code = kSenseConfiguration, .index = 2}, .data = reply});

    const Core::OperationReturn result = kOperations[0].perform();
    OstrelSim::clearScripts();

    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_EQ(text(result, ATTR_NAME_CHANGED_CONFIGURATION).rfind("logical drive 2: ", 0), 0u);
    EXPECT_FALSE(writesConfiguration());
    ArrayResizeScene::rediscover();
    EXPECT_EQ(logicalDriveAttribute(2, ATTR_NAME_USEABLE_BLOCKS), "10240");
    EXPECT_EQ(logicalDriveAttribute(2, ATTR_NAME_DATA_OFFSET), "5440");
}

// A stack of four RAID 5 drives on physical drives 0-3 (three data drives, stripe 16), each
// directly behind the one before: 8,160 blocks (2,720 per drive), 10,240 (64 x 32 x 5), 10,000
// (in the 64-bit size) and 8,160. The controller lays a drive it is sent out in whole stripes:
// 3,424 and 3,344 blocks per drive for drives 1 and 2, where the blocks over the data drives are
// 3,413 and 3,333.
struct Stack {
    const char *name;
    uint64_t perDrive1; // as drive 1 reports it, and drive 2 is packed behind it
    uint64_t perDrive2;
    bool tableShort; // drive 2's configuration carries one cylinder, 8,160 of its 10,000 blocks
};

const Stack kShortFootprints{"packed after short footprints", 3413, 3333, false};
const Stack kWholeStripes{"packed after whole stripes", 3424, 3344, false};
const Stack kShortTable{"packed after whole stripes, drive 2's table one cylinder", 3424, 3344, true};

std::string stackDrive(int number, uint64_t blocks, uint64_t offset, uint64_t perDrive, int heads, int cylinders,
                       bool bigSize)
{
    return R"({"number": )" + std::to_string(number) + R"(, "blocks": )" + std::to_string(blocks) +
           R"(, "faultTolerance": 3, "drives": [0, 1, 2, 3], "layout": {"stripeSize": 16, "dataOffset": )" +
           std::to_string(offset) + R"(, "blocksPerDrive": )" + std::to_string(perDrive) + R"(, "heads": )" +
           std::to_string(heads) + R"(, "sectors": 32, "cylinders": )" + std::to_string(cylinders) +
           (bigSize ? R"(, "bigDrive": true)" : "") + "}}";
}

void discoverStack(const Stack &stack)
{
    const uint64_t second = 2720 + stack.perDrive1;
    discoverDrives(stackDrive(0, 8160, 0, 2720, 255, 1, false) + ", " +
                   stackDrive(1, 10240, 2720, stack.perDrive1, 64, 5, false) + ", " +
                   stackDrive(2, 10000, second, stack.perDrive2, 255, 1, !stack.tableShort) + ", " +
                   stackDrive(3, 8160, second + stack.perDrive2, 2720, 255, 1, false));
}

// Each logical drive as "number: offset +blocks".
std::vector<std::string> stackLayout()
{
    std::vector<std::string> layout;
    for (int number = 0; number < 4; ++number)
        layout.push_back(std::to_string(number) + ": " + logicalDriveAttribute(number, ATTR_NAME_DATA_OFFSET) + " +" +
                         logicalDriveAttribute(number, ATTR_NAME_USEABLE_BLOCKS));
    return layout;
}

// Every operation that writes the stack's configurations either puts every drive where it planned
// it, each at its size, or fails before its first configuration write: never half done, never a
// block short.
TEST(MovedLogicalDriveSize, AStackOfDrivesEndsWherePlannedOrUntouched)
{
    const std::vector<std::string> kept;
    struct Case {
        const char *name;
        std::function<Core::OperationReturn()> perform;
        // After success, by stack; empty where the operation fails with nothing sent.
        std::vector<std::string> shortFootprints;
        std::vector<std::string> wholeStripes;
    };
    const Case cases[] = {
        {"extend drive 0 to 16,320 blocks",
         kOperations[0].perform,
         {"0: 0 +16320", "1: 5440 +10240", "2: 8864 +10000", "3: 12208 +8160"},
         {"0: 0 +16320", "1: 5440 +10240", "2: 8864 +10000", "3: 12208 +8160"}},
        {"delete drive 1",
         kOperations[1].perform,
         {"0: 0 +8160", "1: (no drive) +(no drive)", "2: 2720 +10000", "3: 6064 +8160"},
         {"0: 0 +8160", "1: (no drive) +(no drive)", "2: 2720 +10000", "3: 6064 +8160"}},
        {"migrate drive 0 to RAID 6",
         kOperations[4].perform,
         {"0: 0 +8160", "1: 4080 +10240", "2: 7504 +10000", "3: 10848 +8160"},
         {"0: 0 +8160", "1: 4080 +10240", "2: 7504 +10000", "3: 10848 +8160"}},
        // Rewrites every drive where it is: drive 1, laid out in whole stripes, would reach into
        // drive 2 where that is packed after its short footprint.
        {"spares of the array, none named",
         [] { return perform(ArrayResizeScene::arrayOf(0), new Operations::WriteManageSpareDrive()); },
         kept,
         {"0: 0 +8160", "1: 2720 +10240", "2: 6144 +10000", "3: 9488 +8160"}},
    };
    for (const Case &c : cases) {
        for (const Stack &stack : {kShortFootprints, kWholeStripes, kShortTable}) {
            SCOPED_TRACE(std::string(c.name) + ", " + stack.name);
            discoverStack(stack);
            const std::vector<std::string> before = stackLayout();
            const std::vector<std::string> &planned =
                stack.tableShort ? kept : (stack.perDrive1 == 3424 ? c.wholeStripes : c.shortFootprints);

            const Core::OperationReturn result = c.perform();

            EXPECT_EQ(text(result, ATTR_NAME_STATUS),
                      planned.empty() ? ATTR_VALUE_STATUS_FAILURE : ATTR_VALUE_STATUS_SUCCESS);
            if (planned.empty())
                EXPECT_FALSE(writesConfiguration());
            ArrayResizeScene::rediscover();
            EXPECT_EQ(stackLayout(), planned.empty() ? before : planned);
        }
    }
}

} // namespace
