#include "tests/operations/configuration/ArrayCreationScene.h"
#include "tests/operations/configuration/ArrayResizeScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/operations/configuration/SpareScene.h"
#include "tests/operations/configuration/SplitJoinScene.h"
#include "tests/operations/configuration/WholeLibraryScene.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/WriteFaultSweep.h"
#include "tests/support/ModuleStateReset.h"

#include "operations/configuration/WriteAutoConfigureStorage.h"
#include "operations/configuration/WriteConfigureUnassignedPhysicalDrive.h"
#include "operations/configuration/WriteConfigureUnusedSpace.h"
#include "operations/configuration/WriteCreateArray.h"
#include "operations/configuration/WriteCreateLogicalDrive.h"
#include "operations/configuration/WriteDeleteLogicalDrive.h"
#include "operations/configuration/WriteExpandArray.h"
#include "operations/configuration/WriteExtendLogicalDrive.h"
#include "operations/configuration/WriteJoinArray.h"
#include "operations/configuration/WriteManageAdvancedControllerParameters.h"
#include "operations/configuration/WriteReenableLogicalDrive.h"
#include "operations/configuration/WriteRenumberLogicalDrive.h"
#include "operations/configuration/WriteSetSpareMode.h"

#include "core/DeviceOperationCreator.h"
#include "core/DeviceOperationRegistry.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "foundation/RecordingClock.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/SpareVocabulary.h"
#include "operations/configuration/SplitJoinVocabulary.h"
#include "operations/discovery/ReadArrayInfo.h"
#include "operations/discovery/ReadLogicalDriveInfo.h"
#include "operations/discovery/ReadPhysicalDriveInfo.h"
#include "operations/discovery/SchemaHooks.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/Array.h"
#include "schema/LogicalDrive.h"
#include "schema/PhysicalDrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;

// Reenumerations read arrays, logical and physical drives again, as a host that attaches the reads
// has them read: the tree then holds what a fresh discovery finds.
template <class Operation, class Type>
void attachRead(const char *type, const char *name)
{
    Core::OperationList *list = DeviceOperationRegistry<Type>::GetOperationList();
    Core::registerTypeRegistry(type, list);
    Core::registerOperationCreator(type, new DeviceOperationCreator<Operation>());
    if (!holdsOperation(*list, name))
        Core::attachOperation(type, name);
}

void attachReads()
{
    attachRead<Operations::ReadArrayInfo, Schema::Array>(ATTR_VALUE_TYPE_ARRAY, OPERATION_READ_ARRAY_INFO);
    attachRead<Operations::ReadLogicalDriveInfo, Schema::LogicalDrive>(ATTR_VALUE_TYPE_LOGICAL_DRIVE,
                                                                       OPERATION_READ_LOGICAL_DRIVE_INFO);
    attachRead<Operations::ReadPhysicalDriveInfo, Schema::PhysicalDrive>(ATTR_VALUE_TYPE_PHYSICAL_DRIVE,
                                                                         OPERATION_READ_PHYSICAL_DRIVE_INFO);
}

Core::DevicePtr arrayScene(const std::string &logicalDrives, int driveCount)
{
    ModuleStateReset::restore();
    ArrayResizeScene::attachPhysicalDrives();
    attachReads();
    return ArrayResizeScene::discoverArray(logicalDrives, driveCount);
}

// RAID 0 drive 0 with spare 4 and RAID 5 drive 1 with spare 3, on a controller that supports
// predictive spare rebuild, in legacy mode.
void spareModeScene()
{
    ModuleStateReset::restore();
    ArrayResizeScene::attachPhysicalDrives();
    attachReads();
    SpareScene::arrayWithDrives(fleetOf(logicalDrive(0, "[0, 1, 2]", 0, 0, 1, R"(, "spares": [4])") + ", " +
                                            logicalDrive(1, "[0, 1, 2]", 3, 4080, 1, R"(, "spares": [3])"),
                                        6, R"(, "raid": {"predictiveSpareRebuild": true})"));
    const Core::DevicePtr controller = firstController();
    setPrivateText(controller, ATTR_NAME_PREDICTIVE_SPARE_REBUILD_SUPPORTED,
                   ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_SUPPORTED_TRUE);
    SpareScene::setPredictiveSpareRebuild(controller, false);
}

// A controller that offers the online delay, with one mirrored logical drive.
void advancedParametersScene()
{
    ModuleStateReset::restore();
    Operations::InstallSchemaHooks();
    attachDiscovery();
    loadFleet(R"({"controllers": [{"name": "ctl0", "board": "YARVO_T",
        "pci": {"bus": 3, "device": 0, "function": 0}, "serialNumber": "SIMCTL001", "mnpDelay": 30,
        "physicalDrives": [{"number": 0}, {"number": 1}],
        "logicalDrives": [{"number": 0, "drives": [0, 1], "faultTolerance": 2}]}]})");
    reenumerate();
}

// A write operation that the controller refuses part-way leaves the controller changed: the tree
// shows it as a fresh discovery does, whichever request was refused, and whatever the answer.
TEST(ConfigurationWriteSweep, AfterAFaultAtAnyRequestTheTreeIsWhatAFreshDiscoveryFinds)
{
    Common::RecordingClock clock;
    const sweep::WriteCase cases[] = {
        {"advanced parameters: elevator sort off and a delay of 45", advancedParametersScene,
         [] {
             return perform(
                 firstController(), new Operations::WriteManageAdvancedControllerParameters(),
                 {{ATTR_NAME_ELEVATOR_SORT, ATTR_VALUE_ELEVATOR_SORT_DISABLED}, {ATTR_NAME_MNP_DELAY, "45"}});
         }},
        {"create a RAID 5 logical drive", [] { arrayScene(raid5Drives(2), 3); },
         [] {
             return perform(ArrayResizeScene::arrayOf(0), new Operations::WriteCreateLogicalDrive(),
                            {{ATTR_NAME_RAID, ATTR_VALUE_RAID_5},
                             {ATTR_NAME_STRIPE_SIZE, "16"},
                             {ATTR_NAME_USEABLE_BLOCKS, "100000"}});
         }},
        {"delete drive 1 of four", [] { arrayScene(raid5Drives(4), 3); },
         [] { return perform(logicalDriveDevice(1), new Operations::WriteDeleteLogicalDrive()); }},
        {"extend drive 0 to 16,320 blocks", [] { arrayScene(raid5Drives(4), 3); },
         [] {
             return perform(logicalDriveDevice(0), new Operations::WriteExtendLogicalDrive(),
                            {{ATTR_NAME_USEABLE_BLOCKS, "16320"}});
         }},
        {"expand with drives 3 and 4", [] { arrayScene(raid5Drives(2), 5); },
         [] {
             return perform(ArrayResizeScene::arrayOf(0), new Operations::WriteExpandArray(),
                            {{ATTR_NAME_EXPAND_TYPE, ATTR_VALUE_EXPAND_TYPE_ORIGINAL},
                             {ATTR_NAME_UNIQUE_ID, ArrayResizeScene::physicalDriveId(3)},
                             {ATTR_NAME_UNIQUE_ID, ArrayResizeScene::physicalDriveId(4)}});
         }},
        {"spare mode to predictive spare rebuild", spareModeScene,
         [] {
             return perform(firstController(), new Operations::WriteSetSpareMode(),
                            {{ATTR_NAME_SPARE_MODE, ATTR_VALUE_SPARE_MODE_PREDICTIVE_SPARE_REBUILD}});
         }},
    };
    for (const sweep::WriteCase &c : cases)
        sweep::sweepWrite(c, reenumerate);
}

// ctl0 with the drives, and the logical drives on them, discovered with every array, logical and
// physical drive read and the operations that make and fill arrays offered.
void creationScene(const std::vector<ArrayCreationScene::Drive> &drives, const std::string &logicalDrives = "")
{
    ModuleStateReset::restore();
    ArrayCreationScene::discover(ArrayCreationScene::fleetWith(drives, logicalDrives));
}

Core::DevicePtr firstArray()
{
    const Core::DeviceList arrays = devicesOfType(ATTR_VALUE_TYPE_ARRAY);
    return arrays.empty() ? Core::DevicePtr() : *arrays.begin();
}

// A success only with the controller as a run without faults leaves it, whichever request was
// refused and however; any other answer with the tree as a fresh discovery finds it.
// The reads that automatic configuration plans from: the controller's and each drive's identity.
bool planningRead(const sweep::RequestKey &request)
{
    const uint8_t opcode = std::get<2>(request);
    return opcode == 0x11 || opcode == 0x15;
}

// The controller's own IDENTIFY CONTROLLER, which a write reads its counts and limits from.
bool controllerIdentify(const sweep::RequestKey &request)
{
    return std::get<2>(request) == 0x11;
}

// RAID 0 over three drives of 3,000,000,000 blocks: three logical drives fill it.
const sweep::WriteCase kFillUnusedSpace{"configure unused space with RAID 0",
                                        [] {
                                            creationScene(ArrayCreationScene::equalDrives(3, 3000000000ull),
                                                          logicalDrive(0, "[0, 1, 2]", 0, 0));
                                        },
                                        [] {
                                            return perform(firstArray(), new Operations::WriteConfigureUnusedSpace(),
                                                           {{ATTR_NAME_RAID, ATTR_VALUE_RAID_0}});
                                        }};

// Six equal drives for RAID 1: three mirrored arrays, each filled.
const sweep::WriteCase kAutoConfigure{"auto-configure six drives with RAID 1",
                                      [] { creationScene(ArrayCreationScene::equalDrives(6)); },
                                      [] {
                                          return perform(ArrayCreationScene::controller(),
                                                         new Operations::WriteAutoConfigureStorage(),
                                                         {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
                                      }};

// Each operation's planning reads have a case of their own, so that a spread run by hand still
// meets them; the sweeps of every index are cases apart, so that ctest runs them side by side.
TEST(ConfigurationWriteSweep, ConfigureUnusedSpaceAnswersTruly)
{
    Common::RecordingClock clock;
    sweep::sweepAnswers(kFillUnusedSpace, reenumerate);
}

TEST(ConfigurationWriteSweep, ConfigureUnusedSpaceAnswersTrulyAfterAnyPlanningRead)
{
    Common::RecordingClock clock;
    sweep::sweepAnswers(kFillUnusedSpace, reenumerate, 8, planningRead);
}

TEST(ConfigurationWriteSweep, AutoConfigureAnswersTruly)
{
    Common::RecordingClock clock;
    sweep::sweepAnswers(kAutoConfigure, reenumerate);
}

TEST(ConfigurationWriteSweep, AutoConfigureAnswersTrulyAfterAnyPlanningRead)
{
    Common::RecordingClock clock;
    sweep::sweepAnswers(kAutoConfigure, reenumerate, 8, planningRead);
}

TEST(ConfigurationWriteSweep, ConfigureUnassignedDrivesAnswersTruly)
{
    Common::RecordingClock clock;
    // Six equal drives for RAID 1: three mirrored arrays planned.
    sweep::sweepAnswers({"configure unassigned drives with RAID 1",
                         [] { creationScene(ArrayCreationScene::equalDrives(6)); },
                         [] {
                             return perform(ArrayCreationScene::controller(),
                                            new Operations::WriteConfigureUnassignedPhysicalDrive(),
                                            {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
                         }},
                        reenumerate);
}

TEST(ConfigurationWriteSweep, ReenableAnswersTruly)
{
    Common::RecordingClock clock;
    // Logical drive 3 of four, whose expansion failed, in service again.
    const std::string drives = raid5Drives(3) + ", " +
                               logicalDrive(3, "[0, 1, 2]", 3, 4080ull * 3, 1, R"(, "state": {"expandFailure": 1})");
    sweep::sweepAnswers({"re-enable drive 3 after a failed expansion", [drives] { arrayScene(drives, 3); },
                         [] { return perform(logicalDriveDevice(3), new Operations::WriteReenableLogicalDrive()); }},
                        reenumerate);
}

// Whether ctl0 holds its background activity paused, which no discovery reads.
std::string pausedOrNot()
{
    return OstrelSim::controllerState("ctl0")->backgroundActivityPaused ? "paused" : "running";
}

TEST(ConfigurationWriteSweep, JoinAnswersTruly)
{
    using namespace SplitJoinScene;
    Common::RecordingClock clock;
    // The halves of a split, two pairs, joined and exposed inside a pause of background activity.
    const std::string halves = mirrorDrive(0, "[0, 1]", 0, 0, 11, 22) + ", " +
                               mirrorDrive(1, "[0, 1]", 0, 4080, 33, 44) + ", " + mirrorDrive(2, "[2, 3]", 0, 0, 22, 11) +
                               ", " + mirrorDrive(3, "[2, 3]", 0, 4080, 44, 33);
    sweep::sweepAnswers({"join the halves of a split",
                         [halves] {
                             ModuleStateReset::restore();
                             ArrayResizeScene::attachPhysicalDrives();
                             attachReads();
                             discover(halves, 4);
                         },
                         [] {
                             return perform(arrayHolding(0), new Operations::WriteJoinArray(),
                                            {{ATTR_NAME_UNIQUE_ID, idOf(arrayHolding(2))},
                                             {ATTR_NAME_EXPOSE_JOIN_VOLUME, ATTR_VALUE_EXPOSE_JOIN_VOLUME_TRUE}});
                         },
                         pausedOrNot},
                        reenumerate);
}

// ctl0 of 64 logical and 256 physical drives: logical drives 0 and 40 on drives 0 and 1, 5 on 2
// and 3, and drives 130 and 131 unassigned, above the limits that a controller is given before its
// own are read.
void manyDrivesScene()
{
    WholeLibraryScene::discover(simctl001With(
        R"(, "maxLogicalDrives": 64, "maxPhysicalDrives": 256, "logicalDrives": [)" + logicalDrive(0, "[0, 1]", 2, 0) +
        ", " + logicalDrive(40, "[0, 1]", 2, 8160) + ", " + logicalDrive(5, "[2, 3]", 2, 0) +
        R"(], "physicalDrives": [)" + LogicalDriveFleet::physicalDrives(4) +
        R"(, {"number": 130, "blocks": 1000000}, {"number": 131, "blocks": 1000000}])"));
}

void cageScene()
{
    WholeLibraryScene::discover(WholeLibraryScene::cageFleet());
}

// Storage system BOX1 behind hba0: mirrored logical drive 0 on drives 0 and 1 of four.
void storageSystemScene()
{
    WholeLibraryScene::discover(R"({"hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box0",
        "serialNumber": "CTL1", "productId": "QEV2410s", "chassisSerialNumber": "BOX1", "logicalDrives": [)" +
                                logicalDrive(0, "[0, 1]", 2, 0) + R"(], "physicalDrives": [)" +
                                LogicalDriveFleet::physicalDrives(4) + "]}]}]}");
}

Core::DevicePtr storageSystem()
{
    return deviceWith(ATTR_VALUE_TYPE_STORAGE_SYSTEM, ATTR_NAME_CHASSIS_SERIAL_NUMBER, "BOX1");
}

// The box's physical drive of that number, named for a write.
std::pair<const char *, std::string> boxDrive(const char *number)
{
    for (const Core::DevicePtr &drive : devicesOfType(ATTR_VALUE_TYPE_PHYSICAL_DRIVE))
        if (attribute(drive, ATTR_NAME_DEVICE_NUMBER) == number)
            return {ATTR_NAME_UNIQUE_ID, attribute(drive, ATTR_NAME_UNIQUE_ID)};
    return {ATTR_NAME_UNIQUE_ID, ""};
}

// Whether a write on a scene sends configuration records, which a success after a fault must send
// alike, or only plans arrays in the tree.
enum class Sends { Records, Nothing };

// A write on a scene that the smaller ones above do not hold, planned after every single fault of
// its discovery. The faults of the write's own requests, which these scenes would only repeat at a
// high price, are left to the smaller scenes.
void sweepLargerScene(const sweep::WriteCase &c, const std::function<void()> &shown, Sends sends = Sends::Nothing)
{
    Common::RecordingClock clock;
    c.scene();
    ASSERT_NO_FATAL_FAILURE(shown());
    const sweep::Snapshot before = sweep::snapshot();
    const sweep::Performed performed = sweep::performRecording(c);
    ASSERT_TRUE(performed.succeeded) << c.name;
    ASSERT_EQ(performed.records.empty(), sends == Sends::Nothing) << c.name << ": the records sent do not show the write";
    ArrayResizeScene::rediscover();
    ASSERT_NE(sweep::snapshot(), before) << c.name << ": the scene does not show the write";
    sweep::sweepPlanning(c, ArrayResizeScene::rediscover);
}

Core::OperationReturn autoConfigureFirstController()
{
    return perform(firstController(), new Operations::WriteAutoConfigureStorage(),
                   {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
}

// More logical and physical drives than a controller is given before its own limits are read.
TEST(ConfigurationWriteSweep, AutoConfigureOfMoreDrivesThanTheFirstLimitsAnswersTruly)
{
    sweepLargerScene(
        {"auto-configure a controller of 64 logical drives with RAID 1", manyDrivesScene, autoConfigureFirstController},
        [] {
            ASSERT_NE(LogicalDriveFleet::logicalDriveDevice(40).get(), nullptr);
            ASSERT_NE(ArrayResizeScene::physicalDrive(131).get(), nullptr);
        },
        Sends::Records);
}

Core::OperationReturn deleteLogicalDrive(int number)
{
    return perform(logicalDriveDevice(number), new Operations::WriteDeleteLogicalDrive());
}

// The same controller with no logical drive above 31: only its own identify shows the drives above
// 127, and a renumbering above 31 is within its limits.
TEST(ConfigurationWriteSweep, RenumberOnAControllerOfMoreDrivesThanTheFirstLimitsAnswersTruly)
{
    sweepLargerScene(
        {"renumber logical drive 5 to 40 on a controller of 256 drives",
         [] { WholeLibraryScene::discover(WholeLibraryScene::largeControllerFleet()); },
         [] {
             return perform(logicalDriveDevice(5), new Operations::WriteRenumberLogicalDrive(),
                            {{ATTR_NAME_DRIVE_NUMBER, "40"}});
         }},
        [] { ASSERT_NE(ArrayResizeScene::physicalDrive(131).get(), nullptr); }, Sends::Records);
}

// Discovered as a host's attach discovers it, in one pass, so that no later read makes up for the
// failed one.
TEST(ConfigurationWriteSweep, RenumberAfterAFaultOfTheDiscoveryAndOneOfTheWriteAnswersTruly)
{
    Common::RecordingClock clock;
    sweep::sweepDiscoveryThenWrite(
        {"renumber logical drive 5 to 40 on a controller of 256 drives read once",
         [] { WholeLibraryScene::discoverOnce(WholeLibraryScene::largeControllerFleet()); },
         [] {
             return perform(logicalDriveDevice(5), new Operations::WriteRenumberLogicalDrive(),
                            {{ATTR_NAME_DRIVE_NUMBER, "40"}});
         }},
        ArrayResizeScene::rediscover);
}

void largeControllerReadOnce()
{
    WholeLibraryScene::discoverOnce(WholeLibraryScene::largeControllerFleet());
}

// The same discovery, failed once, then the writes that make arrays and logical drives. Its 116
// requests leave 43 trees of their own, and each write is failed at some thirty of its requests
// after each: a write runs after every third or fourth of those trees (each shard taking its share
// of the discovery's requests), which still meets the failed reads of each stage of the discovery.
// Automatic configuration begins with configure unassigned drives, so those two share a step.
constexpr std::size_t kEveryThirdTree = 3;
constexpr std::size_t kEveryFourthTree = 4;

// The create's signature step writes the new drive's first block only where its read answered: the
// records compared leave the block out.
TEST(ConfigurationWriteSweep, CreateAfterAFaultOfTheDiscoveryAndOneOfTheWriteAnswersTruly)
{
    Common::RecordingClock clock;
    sweep::sweepDiscoveryThenWrite({"create a mirrored logical drive beside logical drive 5 read once",
                                    largeControllerReadOnce,
                                    [] {
                                        return perform(ArrayResizeScene::arrayOf(5),
                                                       new Operations::WriteCreateLogicalDrive(),
                                                       {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1},
                                                        {ATTR_NAME_STRIPE_SIZE, "16"},
                                                        {ATTR_NAME_USEABLE_BLOCKS, "100000"}});
                                    }},
                                   ArrayResizeScene::rediscover, 6, kEveryThirdTree);
}

TEST(ConfigurationWriteSweep, AutoConfigureAfterAFaultOfTheDiscoveryAndOneOfTheWriteAnswersTruly)
{
    Common::RecordingClock clock;
    sweep::sweepDiscoveryThenWrite({"auto-configure a controller of 256 drives read once with RAID 1",
                                    largeControllerReadOnce, autoConfigureFirstController},
                                   ArrayResizeScene::rediscover, 6, kEveryFourthTree);
}

TEST(ConfigurationWriteSweep, ConfigureUnassignedDrivesAfterAFaultOfTheDiscoveryAndOneOfTheWriteAnswersTruly)
{
    Common::RecordingClock clock;
    sweep::sweepDiscoveryThenWrite({"configure the unassigned drives of a controller of 256 drives read once",
                                    largeControllerReadOnce,
                                    [] {
                                        return perform(firstController(),
                                                       new Operations::WriteConfigureUnassignedPhysicalDrive(),
                                                       {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
                                    }},
                                   ArrayResizeScene::rediscover, 6, kEveryFourthTree);
}

TEST(ConfigurationWriteSweep, DeleteOnAControllerOfMoreDrivesThanTheFirstLimitsAnswersTruly)
{
    sweepLargerScene({"delete logical drive 5 on a controller of 256 drives",
                      [] { WholeLibraryScene::discover(WholeLibraryScene::largeControllerFleet()); },
                      [] { return deleteLogicalDrive(5); }},
                     [] { ASSERT_NE(ArrayResizeScene::physicalDrive(131).get(), nullptr); }, Sends::Records);
}

TEST(ConfigurationWriteSweep, AutoConfigureOfDrivesInACageAnswersTruly)
{
    sweepLargerScene(
        {"auto-configure the drives of a cage with RAID 1", cageScene, autoConfigureFirstController},
        [] {
            ASSERT_EQ(devicesOfType(ATTR_VALUE_TYPE_DRIVE_CAGE).size(), 1u);
            const Core::DevicePtr drive = ArrayResizeScene::physicalDrive(7);
            ASSERT_NE(drive.get(), nullptr);
            ASSERT_EQ(drive->GetParent()->GetAttribute(ATTR_NAME_TYPE), Common::string(ATTR_VALUE_TYPE_DRIVE_CAGE));
        },
        Sends::Records);
}

TEST(ConfigurationWriteSweep, AutoConfigureOfDrivesInACageReadOnceAnswersTruly)
{
    sweepLargerScene(
        {"auto-configure the drives of a cage read once with RAID 1",
         [] { WholeLibraryScene::discoverOnce(WholeLibraryScene::cageFleet()); }, autoConfigureFirstController},
        [] { ASSERT_EQ(devicesOfType(ATTR_VALUE_TYPE_DRIVE_CAGE).size(), 1u); }, Sends::Records);
}

// The cage discovered by the one pass of a host's attach, and the controller's identify refused at
// each time the write sends it: the controller is then as a host's next reenumeration finds it, not
// left unreachable with its arrays gone. The faults of the discovery are swept on the scene above.
TEST(ConfigurationWriteSweep, AutoConfigureOfDrivesInACageReadOnceAnswersTrulyAfterItsOwnIdentify)
{
    Common::RecordingClock clock;
    sweep::sweepAnswers({"auto-configure the drives of a cage read once with RAID 1",
                         [] { WholeLibraryScene::discoverOnce(WholeLibraryScene::cageFleet()); },
                         autoConfigureFirstController},
                        reenumerate, 6, controllerIdentify);
}

TEST(ConfigurationWriteSweep, CreateArrayOnAStorageSystemAnswersTruly)
{
    sweepLargerScene(
        {"create an array of the storage system's drives 2 and 3", storageSystemScene,
         [] {
             return perform(storageSystem(), new Operations::WriteCreateArray(), {boxDrive("2"), boxDrive("3")});
         }},
        [] { ASSERT_NE(storageSystem().get(), nullptr); });
}

// Deleting the first of two logical drives on an array closes the gap it leaves.
TEST(ConfigurationWriteSweep, DeleteOnAStorageSystemWithAnEnclosureAnswersTruly)
{
    sweepLargerScene({"delete logical drive 0 of a storage system with an enclosure",
                      [] { WholeLibraryScene::discover(WholeLibraryScene::enclosureBoxFleet()); },
                      [] { return deleteLogicalDrive(0); }},
                     [] { ASSERT_EQ(devicesOfType(ATTR_VALUE_TYPE_STORAGE_ENCLOSURE).size(), 1u); }, Sends::Records);
}

bool anyRequest(const sweep::RequestKey &)
{
    return true;
}

Core::OperationReturn expandArrayOfLogicalDrive0WithDrives2And3()
{
    return perform(ArrayResizeScene::arrayOf(0), new Operations::WriteExpandArray(),
                   {{ATTR_NAME_EXPAND_TYPE, ATTR_VALUE_EXPAND_TYPE_ORIGINAL},
                    {ATTR_NAME_UNIQUE_ID, ArrayResizeScene::physicalDriveId(2)},
                    {ATTR_NAME_UNIQUE_ID, ArrayResizeScene::physicalDriveId(3)}});
}

// A box that took the change of a write that then failed is read again, whichever of the box's
// paths the write went through. Each request of the write fails here; the faults of the discovery
// it plans from are the sweeps of these scenes around it.
TEST(ConfigurationWriteSweep, WritesOnAStorageSystemAnswerTrulyAfterAnyFaultOfTheirOwnRequests)
{
    Common::RecordingClock clock;
    const sweep::WriteCase cases[] = {
        {"delete logical drive 0 of a storage system with an enclosure",
         [] { WholeLibraryScene::discover(WholeLibraryScene::enclosureBoxFleet()); },
         [] { return deleteLogicalDrive(0); }},
        {"expand the array of logical drive 0 of a box of two controllers with drives 2 and 3",
         [] { WholeLibraryScene::discover(WholeLibraryScene::pairedBoxFleet()); },
         expandArrayOfLogicalDrive0WithDrives2And3},
    };
    for (const sweep::WriteCase &c : cases)
        sweep::sweepAnswers(c, ArrayResizeScene::rediscover, 6, anyRequest);
}

TEST(ConfigurationWriteSweep, ExpandOnABoxOfTwoControllersAnswersTruly)
{
    sweepLargerScene({"expand the array of logical drive 0 of a box of two controllers with drives 2 and 3",
                      [] { WholeLibraryScene::discover(WholeLibraryScene::pairedBoxFleet()); },
                      expandArrayOfLogicalDrive0WithDrives2And3},
                     [] { ASSERT_NE(storageSystem().get(), nullptr); }, Sends::Records);
}

} // namespace
