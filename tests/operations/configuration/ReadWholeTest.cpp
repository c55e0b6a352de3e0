// Writes after one discovery in which one read of the controller failed: each plans only from what
// that discovery read, or sends nothing and names the read.
#include "tests/operations/configuration/ArrayCreationScene.h"
#include "tests/operations/configuration/ArrayResizeScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/ControllerConfiguration.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/operations/configuration/WholeLibraryScene.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/FaultSweep.h"
#include "tests/support/ModuleStateReset.h"

#include "operations/configuration/WriteAutoConfigureStorage.h"
#include "operations/configuration/WriteConfigureUnassignedPhysicalDrive.h"
#include "operations/configuration/WriteConfigureUnusedSpace.h"
#include "operations/configuration/WriteCreateLogicalDrive.h"
#include "operations/configuration/WriteDeleteLogicalDrive.h"
#include "operations/configuration/WriteMoveLogicalDrive.h"
#include "operations/settings/WriteDeviceBlink.h"

#include "commands/payloads/IdentifyController.h"
#include "core/Vocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/LogicalDriveCreationVocabulary.h"
#include "operations/settings/DeviceVocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace ControllerConfiguration;
using LogicalDriveFleet::logicalDrive;

constexpr uint8_t kIdentifyController = 0x11;
constexpr uint8_t kIdentifyPhysicalDrive = 0x15;

// One read of ctl0's discovery: the nth BMIC request of the opcode at the index, failed in one of the
// three ways a request fails.
struct Read {
    const char *name;
    uint8_t opcode;
    uint16_t index;
    uint32_t nth;
};

bool controllerShown()
{
    return !devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER).empty();
}

// The BMIC index of each request of the opcode that ctl0's discovery of the scene sends, in order,
// in a fault-free run.
std::vector<uint16_t> indexesOf(const std::function<void()> &scene, uint8_t opcode)
{
    std::vector<uint16_t> indexes;
    afterNextLoad([&indexes, opcode] {
        OstrelSim::setRequestTap([&indexes, opcode](const OstrelSim::LogEntry &entry) {
            if (entry.function == OstrelSim::Function::ControlObject && entry.device == "ctl0" &&
                entry.code == OSTREL_CONTROL_BMIC && entry.opcode == opcode)
                indexes.push_back(entry.bmicIndex);
        });
    });
    ModuleStateReset::restore();
    scene();
    OstrelSim::setRequestTap({});
    return indexes;
}

// The read's request counted among all of ctl0's requests of its opcode in a fault-free run of the
// scene, as a fault's match counts them.
uint32_t occurrenceOf(const std::function<void()> &scene, const Read &read)
{
    const std::vector<uint16_t> indexes = indexesOf(scene, read.opcode);
    uint32_t seen = 0;
    for (std::size_t position = 0; position < indexes.size(); ++position) {
        if (indexes[position] == read.index && seen++ == read.nth)
            return static_cast<uint32_t>(position);
    }
    ADD_FAILURE() << "the scene sends no such request";
    return 0;
}

struct Failed {
    uint8_t opcode;
    uint32_t occurrence;
    sweep::FaultKind kind;
};

// Nothing when the discovery found no controller to write to.
std::optional<WriteOutcome> run(const std::function<void()> &scene, const std::function<Core::OperationReturn()> &write,
                                const std::optional<Failed> &failed, const std::function<void()> &shown = {})
{
    ModuleStateReset::restore();
    if (failed)
        afterNextLoad([f = *failed] {
            sweep::injectAt({"ctl0", OSTREL_CONTROL_BMIC, f.opcode}, f.occurrence, f.kind);
        });
    scene();
    OstrelSim::clearFaults();
    OstrelSim::clearRequestLog();
    if (!controllerShown())
        return std::nullopt;
    if (shown)
        shown();
    WriteOutcome outcome;
    outcome.before = configuration();
    outcome.numbersBefore = logicalDriveNumbers();
    outcome.result = write();
    outcome.writes = writesSent();
    ArrayResizeScene::rediscover();
    outcome.after = configuration();
    if (!failed || text(outcome.result, ATTR_NAME_STATUS) == ATTR_VALUE_STATUS_SUCCESS)
        return outcome;
    write();
    ArrayResizeScene::rediscover();
    outcome.afterAgain = configuration();
    return outcome;
}

struct Case {
    const char *name;
    std::function<void()> scene;
    std::function<Core::OperationReturn()> write;
    std::vector<Read> reads;
    // What the tree shows after the discovery in which a read failed, asserted.
    std::function<void()> shown;
};

// Judged against the same write on the whole tree: success only with the controller as the whole
// tree's run leaves it; any other answer sends nothing, names the read that failed and no logical
// drive that was there before, and, performed again on a tree read anew, does the whole job. The
// three ways a request fails take turns over the reads.
void judge(const Case &c)
{
    SCOPED_TRACE(c.name);
    const std::optional<WriteOutcome> whole = run(c.scene, c.write, std::nullopt);
    ASSERT_TRUE(whole);
    ASSERT_EQ(text(whole->result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS) << "the scene does not show the write";
    ASSERT_NE(whole->after, whole->before);
    for (std::size_t index = 0; index < c.reads.size(); ++index) {
        const Read &read = c.reads[index];
        const auto kind = static_cast<sweep::FaultKind>(index % 3);
        SCOPED_TRACE(std::string(read.name) + ", " + sweep::kindName(kind));
        const std::optional<WriteOutcome> partial =
            run(c.scene, c.write, Failed{read.opcode, occurrenceOf(c.scene, read), kind}, c.shown);
        ASSERT_TRUE(partial) << "the controller is not found";
        if (text(partial->result, ATTR_NAME_STATUS) == ATTR_VALUE_STATUS_SUCCESS) {
            EXPECT_EQ(partial->after, whole->after);
            continue;
        }
        expectNothingDoneThenTheWholeJob(*partial, *whole);
        EXPECT_NE(text(partial->result, ATTR_NAME_REFUSED_READ), "(absent)");
    }
}

std::function<void()> creationScene(int driveCount, const std::string &logicalDrives,
                                    const std::string &controllerKeys = "")
{
    return [=] {
        ArrayCreationScene::discover(
            ArrayCreationScene::fleetWith(ArrayCreationScene::equalDrives(driveCount), logicalDrives, controllerKeys));
    };
}

Core::OperationReturn autoConfigure()
{
    return perform(firstController(), new Operations::WriteAutoConfigureStorage(),
                   {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
}

// The drive visit places no drive when one of its reads fails.
void noPhysicalDriveShown()
{
    EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_PHYSICAL_DRIVE).size(), 0u) << "the drive visit placed drives";
}

// Array 0 is published failed with no space, or without its status and space.
void array0Unread()
{
    const Core::DevicePtr array = ArrayResizeScene::arrayOf(0);
    ASSERT_NE(array.get(), nullptr);
    const std::string free = attributeOrAbsent(array, ATTR_NAME_FREE_BLOCKS);
    EXPECT_TRUE(free == "0" || free == "(absent)") << "array 0 shows " << free << " free blocks";
}

// Automatic configuration fills free space and unassigned drives from what the tree shows: a drive
// visit that placed no drive, or an array whose drives or logical drives could not be read, would
// leave them unused.
TEST(ReadWhole, AutomaticConfigurationAfterAFailedReadDoesWhatItDoesOnTheWholeTreeOrSendsNothing)
{
    using LogicalDriveFleet::kSenseConfiguration;
    using LogicalDriveFleet::kSenseStatus;
    const Case cases[] = {
        {"unassigned drives 4 and 5",
         creationScene(6, logicalDrive(0, "[0, 1]", 2, 0) + ", " + logicalDrive(1, "[0, 1]", 2, 8160) + ", " +
                              logicalDrive(2, "[2, 3]", 2, 0)),
         autoConfigure,
         {{"the drive visit's identify", kIdentifyController, 0, 5},
          {"the drive visit's configuration read of logical drive 1", kSenseConfiguration, 1, 2},
          {"the drive visit's status read of logical drive 2", kSenseStatus, 2, 1}},
         noPhysicalDriveShown},
        {"free space on both arrays",
         creationScene(4, logicalDrive(0, "[0, 1]", 2, 0) + ", " + logicalDrive(2, "[2, 3]", 2, 0)),
         autoConfigure,
         {{"array 0's identify of data drive 0", kIdentifyPhysicalDrive, 0, 4},
          {"array 0's status read of logical drive 0", kSenseStatus, 0, 2},
          {"array 0's configuration read of logical drive 0", kSenseConfiguration, 0, 3}},
         array0Unread},
    };
    for (const Case &c : cases)
        judge(c);
}

// A controller whose information read failed is published failed, its counts and limits unread:
// automatic configuration, which the whole tree's run fills every drive with, does nothing there
// and must not answer as if it had.
TEST(ReadWhole, AutomaticConfigurationAfterTheControllersInformationReadFailedSendsNothingAndSaysSo)
{
    const Case c{"the controller's information read",
                 creationScene(6, logicalDrive(0, "[0, 1]", 2, 0) + ", " + logicalDrive(2, "[2, 3]", 2, 0)),
                 autoConfigure,
                 {{"its identify", kIdentifyController, 0, 3}},
                 [] { EXPECT_FALSE(firstController()->HasAttribute(ATTR_NAME_PHYSICAL_DRIVE_COUNT)); }};
    judge(c);
}

Core::OperationReturn configureUnassignedDrives()
{
    return perform(firstController(), new Operations::WriteConfigureUnassignedPhysicalDrive(),
                   {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
}

Core::OperationReturn fillArray0()
{
    return perform(ArrayResizeScene::arrayOf(0), new Operations::WriteConfigureUnusedSpace(),
                   {{ATTR_NAME_RAID, ATTR_VALUE_RAID_0}});
}

// Drive 4 is in the tree, published failed as a drive whose identify failed is.
void drive4Unread()
{
    const Core::DevicePtr drive = ArrayResizeScene::physicalDrive(4);
    ASSERT_NE(drive.get(), nullptr);
    EXPECT_EQ(attributeOrAbsent(drive, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILED);
}

// The controller is known by its place on the bus, not by its serial number.
void controllerKnownByItsPlace()
{
    EXPECT_NE(attributeOrAbsent(firstController(), ATTR_NAME_UNIQUE_ID), "AC:SIMCTL001");
}

// Configuring unassigned drives and an array's unused space fill what the tree shows: a drive whose
// identify failed, a controller whose reads failed, an array whose drives or logical drives could not
// be read, would be left unused with a success; a controller known by its place rather than its
// serial number is another device to the next discovery, which drops what was planned on it.
TEST(ReadWhole, FillingUnassignedDrivesOrUnusedSpaceAfterAFailedReadDoesTheWholeJobOrSendsNothing)
{
    using LogicalDriveFleet::kSenseConfiguration;
    using LogicalDriveFleet::kSenseStatus;
    constexpr uint8_t kSenseSubsystemInformation = 0x66;
    const auto twoArrays = creationScene(6, logicalDrive(0, "[0, 1]", 2, 0) + ", " + logicalDrive(2, "[2, 3]", 2, 0));
    const Case cases[] = {
        {"configure unassigned drives 4 and 5, drive 4 unread",
         twoArrays,
         configureUnassignedDrives,
         {{"drive 4's identify", kIdentifyPhysicalDrive, 0, 4}},
         drive4Unread},
        {"auto-configure, drive 4 unread",
         twoArrays,
         autoConfigure,
         {{"drive 4's identify", kIdentifyPhysicalDrive, 0, 4}},
         drive4Unread},
        {"configure unassigned drives 4 and 5, the controller unread",
         twoArrays,
         configureUnassignedDrives,
         {{"the controller's identify", kIdentifyController, 0, 3}}},
        {"configure unassigned drives 4 and 5, array 0 unread",
         twoArrays,
         configureUnassignedDrives,
         {{"array 0's status read of logical drive 0", kSenseStatus, 0, 2}},
         array0Unread},
        {"configure unassigned drives 4 and 5, the controller's serial numbers unread",
         twoArrays,
         configureUnassignedDrives,
         {{"the controller's serial numbers", kSenseSubsystemInformation, 0, 1}},
         controllerKnownByItsPlace},
        {"configure array 0's unused space",
         creationScene(3, logicalDrive(0, "[0, 1, 2]", 0, 0)),
         fillArray0,
         {{"array 0's identify of data drive 1", kIdentifyPhysicalDrive, 0, 4},
          {"array 0's status read of logical drive 0", kSenseStatus, 0, 2},
          {"array 0's configuration read of logical drive 0", kSenseConfiguration, 0, 3}},
         array0Unread},
    };
    for (const Case &c : cases)
        judge(c);
}

// Each request of the opcode that ctl0's discovery of the scene sends, as a read to fail; the names
// are kept in `names`, which must outlive the reads.
std::vector<Read> everyRequestOf(const std::function<void()> &scene, uint8_t opcode, const char *what,
                                 std::vector<std::string> &names)
{
    const std::vector<uint16_t> indexes = indexesOf(scene, opcode);
    names.clear();
    names.reserve(indexes.size());
    std::vector<Read> reads;
    for (std::size_t position = 0; position < indexes.size(); ++position) {
        const auto nth = static_cast<uint32_t>(
            std::count(indexes.begin(), indexes.begin() + static_cast<std::ptrdiff_t>(position), indexes[position]));
        names.push_back(std::string(what) + " " + std::to_string(position));
        reads.push_back({names.back().c_str(), opcode, indexes[position], nth});
    }
    return reads;
}

void cageScene()
{
    WholeLibraryScene::discover(WholeLibraryScene::cageFleet());
}

// The drives of an enclosure's cage are placed by the cage's own drive visit: an enclosure the scan
// of box positions could not read, or a cage whose read failed, leaves its drives out of the tree,
// and automatic configuration would leave drives 5 to 7 unassigned with a success. Each box read
// of the discovery fails in turn.
TEST(ReadWhole, AutomaticConfigurationAfterAFailedBoxReadDoesWhatItDoesOnTheWholeTreeOrSendsNothing)
{
    constexpr uint8_t kSenseBusParameters = 0x65;
    std::vector<std::string> names;
    const std::vector<Read> reads = everyRequestOf(cageScene, kSenseBusParameters, "box read", names);
    ASSERT_FALSE(reads.empty()) << "the scene reads no box position";
    judge({"auto-configure the drives of a cage", cageScene, autoConfigure, reads});
}

// Blinking a controller lights every drive the tree shows below it: after a box read that failed,
// it lights every drive of the cage or sends nothing and names the read.
TEST(ReadWhole, BlinkingAControllerAfterAFailedBoxReadLightsEveryDriveOrNothing)
{
    constexpr uint8_t kSenseBusParameters = 0x65;
    constexpr uint8_t kSetMaintenance = 0x16;
    std::vector<std::string> names;
    const std::vector<Read> reads = everyRequestOf(cageScene, kSenseBusParameters, "box read", names);
    ASSERT_FALSE(reads.empty()) << "the scene reads no box position";
    for (std::size_t index = 0; index < reads.size(); ++index) {
        const Read &read = reads[index];
        const auto kind = static_cast<sweep::FaultKind>(index % 3);
        SCOPED_TRACE(std::string(read.name) + ", " + sweep::kindName(kind));
        const uint32_t occurrence = occurrenceOf(cageScene, read);
        ModuleStateReset::restore();
        afterNextLoad([&read, occurrence, kind] {
            sweep::injectAt({"ctl0", OSTREL_CONTROL_BMIC, read.opcode}, occurrence, kind);
        });
        cageScene();
        OstrelSim::clearFaults();
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result =
            perform(firstController(), new Operations::WriteDeviceBlink(), {{ATTR_NAME_BLINK_INTERVAL, "30"}});
        if (text(result, ATTR_NAME_STATUS) == ATTR_VALUE_STATUS_SUCCESS) {
            EXPECT_EQ(OstrelSim::controllerState("ctl0")->blinkingDrives, (std::vector<uint16_t>{0, 1, 2, 3, 5, 6, 7}));
            continue;
        }
        const std::vector<uint8_t> sent = bmicOpcodesTo("ctl0");
        EXPECT_EQ(std::count(sent.begin(), sent.end(), kSetMaintenance), 0);
        EXPECT_NE(text(result, ATTR_NAME_REFUSED_READ), "(absent)");
    }
}

Core::OperationReturn createLogicalDrive()
{
    const Core::DeviceList arrays = devicesOfType(ATTR_VALUE_TYPE_ARRAY);
    return perform(*arrays.begin(), new Operations::WriteCreateLogicalDrive(),
                   {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1},
                    {ATTR_NAME_STRIPE_SIZE, "16"},
                    {ATTR_NAME_USEABLE_BLOCKS, "32640"},
                    {ATTR_NAME_VOLUMES_TO_CREATE, "1"}});
}

// A controller built while its identify answered nothing takes the default limits, so the walk of
// its logical drives meets the limit before the controller's own count and the arrays' maps name
// no drive above it: a create planned from that tree would lay the new drive over logical drive 40.
TEST(ReadWhole, NoWritePlansFromFewerLogicalDrivesThanTheControllerCounts)
{
    const auto scene = creationScene(4,
                                     logicalDrive(0, "[0, 1]", 2, 0) + ", " + logicalDrive(40, "[0, 1]", 2, 8160) +
                                         ", " + logicalDrive(5, "[2, 3]", 2, 0),
                                     R"(, "maxLogicalDrives": 64, "maxPhysicalDrives": 256)");
    const std::optional<WriteOutcome> whole = run(scene, createLogicalDrive, std::nullopt);
    ASSERT_TRUE(whole);
    ASSERT_EQ(text(whole->result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS) << "the scene does not show the write";
    ModuleStateReset::restore();
    // The construction's identify, probe and read, answered with no limits at all.
    afterNextLoad([] { answerBmic("ctl0", kIdentifyController, _IDENTIFY_CONTROLLER{}, 2); });
    scene();
    ASSERT_EQ(logicalDriveNumbers(), (std::set<std::string>{"0", "5"})) << "the scene does not show the limits";
    OstrelSim::clearRequestLog();
    const Core::OperationReturn result = createLogicalDrive();
    EXPECT_EQ(writesSent(), std::vector<std::string>{});
    EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
    EXPECT_EQ(text(result, ATTR_NAME_REFUSED_READ), "logical drives: read failed");
}

// An array whose data drives read 0 blocks (as an identify that failed publishes them) holds no
// room for the drives behind logical drive 0 to close its gap: the delete or move of logical drive
// 0 is refused before it is sent, not after.
TEST(ReadWhole, AGapThatCannotCloseRefusesTheDeleteOrMoveBeforeAnythingIsSent)
{
    struct GapCase {
        const char *name;
        std::function<Core::OperationReturn()> write;
    };
    const GapCase cases[] = {
        {"delete logical drive 0",
         [] { return perform(LogicalDriveFleet::logicalDriveDevice(0), new Operations::WriteDeleteLogicalDrive()); }},
        {"move logical drive 0 to drives 2 and 3",
         [] {
             std::vector<std::pair<const char *, std::string>> arguments{
                 {ATTR_NAME_MOVE_TYPE, ATTR_VALUE_MOVE_TYPE_NEW_ARRAY}};
             for (int number : {2, 3})
                 arguments.emplace_back(ATTR_NAME_UNIQUE_ID, ArrayResizeScene::physicalDriveId(number));
             return perform(LogicalDriveFleet::logicalDriveDevice(0), new Operations::WriteMoveLogicalDrive(),
                            arguments);
         }},
    };
    for (const GapCase &c : cases) {
        SCOPED_TRACE(c.name);
        ModuleStateReset::restore();
        ArrayResizeScene::discoverArray(logicalDrive(0, "[0, 1]", 2, 0) + ", " + logicalDrive(1, "[0, 1]", 2, 8160), 6);
        const Core::DevicePtr controller = firstController();
        setPrivateText(controller, ATTR_NAME_UFQ_SUPPORTED, ATTR_VALUE_UFQ_SUPPORTED_TRUE);
        setPrivateText(controller, ATTR_NAME_MOVE_LUN_SUPPORTED, ATTR_VALUE_MOVE_LUN_SUPPORTED_TRUE);
        set(ArrayResizeScene::arrayOf(0), ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE, "0");
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result = c.write();
        EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
        EXPECT_EQ(writesSent(), std::vector<std::string>{});
    }
}

} // namespace
