#include "tests/operations/configuration/ArrayCreationScene.h"
#include "tests/operations/configuration/ArrayResizeScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/ControllerConfiguration.h"
#include "tests/operations/configuration/ControllerDefaultStandIns.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/operations/configuration/SpareScene.h"
#include "tests/operations/configuration/SplitJoinScene.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/FaultSweep.h"
#include "tests/support/ModuleStateReset.h"

#include "operations/configuration/WriteAutoConfigureStorage.h"
#include "operations/configuration/WriteClearConfiguration.h"
#include "operations/configuration/WriteConfigureUnassignedPhysicalDrive.h"
#include "operations/configuration/WriteConfigureUnusedSpace.h"
#include "operations/configuration/WriteCreateArray.h"
#include "operations/configuration/WriteCreateLogicalDrive.h"
#include "operations/configuration/WriteDeleteArray.h"
#include "operations/configuration/WriteDeleteLogicalDrive.h"
#include "operations/configuration/WriteExpandArray.h"
#include "operations/configuration/WriteExtendLogicalDrive.h"
#include "operations/configuration/WriteHealArray.h"
#include "operations/configuration/WriteJoinArray.h"
#include "operations/configuration/WriteManageArrayAccelerator.h"
#include "operations/configuration/WriteManageSpareDrive.h"
#include "operations/configuration/WriteMigrateLogicalDrive.h"
#include "operations/configuration/WriteMoveArray.h"
#include "operations/configuration/WriteMoveLogicalDrive.h"
#include "operations/configuration/WriteRemoveArrayGaps.h"
#include "operations/configuration/WriteReplaceArray.h"
#include "operations/configuration/WriteSetSpareMode.h"
#include "operations/configuration/WriteShrinkArray.h"
#include "operations/configuration/WriteSplitArray.h"

#include "commands/FieldMaps.h"
#include "commands/LogicalDriveCommand.h"
#include "commands/ReadCommandTraits.h"
#include "core/DeviceAssociation.h"
#include "core/DeviceOperationCreator.h"
#include "core/DeviceOperationRegistry.h"
#include "core/OperationRegistration.h"
#include "core/Vocabulary.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/AssociationVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/DriveVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/ArrayResizeVocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/configuration/ConfigurationVocabulary.h"
#include "operations/configuration/LogicalDriveCreationVocabulary.h"
#include "operations/configuration/SpareVocabulary.h"
#include "operations/configuration/SplitJoinVocabulary.h"
#include "operations/discovery/DiscoverArray.h"
#include "operations/discovery/DiscoverLogicalDrive.h"
#include "operations/discovery/ReadArrayInfo.h"
#include "operations/discovery/ReadLogicalDriveInfo.h"
#include "operations/discovery/ReadStorageSystemInfo.h"
#include "operations/discovery/switches/CapabilityMask.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/Array.h"
#include "schema/LogicalDrive.h"
#include "schema/StorageSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ConfigurationScene;
using namespace LogicalDriveFleet;
using namespace ControllerConfiguration;

using Arguments = std::vector<std::pair<const char *, std::string>>;

// The logical drive whose library record the scenes refuse goes by this name in the fleet.
const std::string kHidden = R"(, "name": "ctl0/hidden")";

// A library record that the library refuses to give, whichever call asks for it, until the faults
// are cleared.
struct Refused {
    const char *device;
    uint32_t record;
};
constexpr Refused kHiddenRecord{"ctl0/hidden", OSTREL_INFO_LOGICAL_DRIVE};

OstrelSim::Fault refusal(const Refused &refused)
{
    OstrelSim::Fault fault;
    fault.match.function = OstrelSim::Function::GetObjectInfo;
    fault.match.device = refused.device;
    fault.match.code = refused.record;
    fault.libraryStatus = OSTREL_STATUS_INVALID_HANDLE;
    fault.times = OstrelSim::kAlways;
    return fault;
}

Core::DevicePtr arrayWithDrive(int number)
{
    for (const Core::DevicePtr &device : devicesOfType(ATTR_VALUE_TYPE_ARRAY)) {
        auto *array = dynamic_cast<Schema::Array *>(device.get());
        if (array != nullptr && array->GetDataDrives().IsSet(number))
            return device;
    }
    return Core::DevicePtr();
}

Arguments drivesNamed(std::initializer_list<int> numbers, Arguments arguments = {})
{
    for (int number : numbers)
        arguments.emplace_back(ATTR_NAME_UNIQUE_ID, ArrayResizeScene::physicalDriveId(number));
    return arguments;
}

// Mirrored logical drives 0 and 1 of 8,160 blocks, one after the other on drives 0 and 1.
std::string twoMirrored(const std::string &keys0 = "", const std::string &keys1 = kHidden)
{
    return logicalDrive(0, "[0, 1]", 2, 0, 1, keys0) + ", " + logicalDrive(1, "[0, 1]", 2, 8160, 1, keys1);
}

// The fleet's logical drives over six physical drives, discovered and read, on a controller that
// transforms arrays, changes their capacity and moves logical drives; then what the case sets up.
std::function<void()> resizeScene(const std::string &logicalDrives, const std::function<void()> &then = {})
{
    return [=] {
        ArrayResizeScene::discoverArray(logicalDrives, 6);
        // An array that a write plans is read as discovery reads one.
        Core::registerTypeRegistry(ATTR_VALUE_TYPE_ARRAY, DeviceOperationRegistry<Schema::Array>::GetOperationList());
        Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY, new DeviceOperationCreator<Operations::ReadArrayInfo>());
        Core::attachOperation(ATTR_VALUE_TYPE_ARRAY, OPERATION_READ_ARRAY_INFO);
        const Core::DevicePtr controller = firstController();
        setPrivateText(controller, ATTR_NAME_UFQ_SUPPORTED, ATTR_VALUE_UFQ_SUPPORTED_TRUE);
        setPrivateText(controller, ATTR_NAME_MOVE_LUN_SUPPORTED, ATTR_VALUE_MOVE_LUN_SUPPORTED_TRUE);
        if (then)
            then();
        OstrelSim::clearRequestLog();
    };
}

// The scene on a controller that offers settings with defaults, which clearing its last array takes
// back to them.
std::function<void()> offeringDefaults(const std::function<void()> &scene)
{
    return [=] {
        attachArraysAndLogicalDrives();
        ArrayResizeScene::attachPhysicalDrives();
        ControllerDefaultStandIns::offerOnControllers();
        scene();
    };
}

// Drive 1 of the array has failed; the switch that offers healing is on.
void failedDrive1()
{
    const Core::DevicePtr array = ArrayResizeScene::arrayOf(0);
    set(ArrayResizeScene::physicalDrive(1), ATTR_NAME_STATUS, ATTR_VALUE_STATUS_FAILED);
    set(array, ATTR_NAME_STATUS, ATTR_VALUE_STATUS_HAS_FAILED_PHYSICAL_DRIVE);
    set(array, ATTR_NAME_INTERFACE, ATTR_VALUE_INTERFACE_SAS);
    Core::DeviceAssociationPtr data(new Core::DeviceAssociation(ASSOCIATION_DATA_DRIVE));
    data->AddDevice(ArrayResizeScene::physicalDrive(0));
    data->AddDevice(ArrayResizeScene::physicalDrive(1));
    array->AddAssociation(data);
    CapabilityMask::Set(CapabilityMask::EXPERIMENTAL, true);
}

// ctl0 with drives of the blocks given and the logical drives on them, discovered with the
// operations that make and fill arrays offered.
std::function<void()> creationScene(int driveCount, uint64_t blocks, const std::string &logicalDrives)
{
    return [=] {
        ArrayCreationScene::discover(
            ArrayCreationScene::fleetWith(ArrayCreationScene::equalDrives(driveCount, blocks), logicalDrives));
    };
}

// The logical drives over six physical drives, discovered and read, split mirrors supported.
std::function<void()> mirrorScene(const std::string &logicalDrives)
{
    return [=] { SplitJoinScene::discover(logicalDrives, 6); };
}

// Logical drive 0 with its cache disabled and logical drive 1 (unseen) with it on, on a controller
// with a battery-backed cache.
void acceleratorScene()
{
    attachArraysAndLogicalDrives();
    Core::registerOperationCreator(ATTR_VALUE_TYPE_LOGICAL_DRIVE,
                                   new DeviceOperationCreator<Operations::ReadLogicalDriveInfo>());
    Core::attachOperation(ATTR_VALUE_TYPE_LOGICAL_DRIVE, OPERATION_READ_LOGICAL_DRIVE_INFO);
    loadFleet(fleetOf(twoMirrored(R"(, "state": {"cacheDisabled": true})"), 2,
                      R"(, "cache": {"memoryMB": 256, "readPercent": 61, "batteries": 1})"));
    reenumerate();
    readEverything();
}

// The accelerator added for logical drive 0, which keeps every other drive's as it is.
Core::OperationReturn accelerateDrive0()
{
    const Core::DeviceOperationPtr operation(new Operations::WriteManageArrayAccelerator());
    operation->AddArgument(Core::DeviceOperation::ACTION_ADD, ATTR_NAME_UNIQUE_ID,
                           Core::AttributeValue(attribute(logicalDriveDevice(0), ATTR_NAME_UNIQUE_ID).c_str()));
    return firstController()->Perform(operation);
}

// A mirrored logical drive 0 and a RAID 0 logical drive 1 (unseen), each with spare 2, on a
// controller that offers predictive spare rebuild, in legacy mode.
void spareModeScene()
{
    SpareScene::arrayWithDrives(fleetOf(logicalDrive(0, "[0, 1]", 2, 0, 1, R"(, "spares": [2])") + ", " +
                                            logicalDrive(1, "[0, 1]", 0, 8160, 1, R"(, "spares": [2])" + kHidden),
                                        6, R"(, "raid": {"predictiveSpareRebuild": true})"));
    const Core::DevicePtr controller = firstController();
    setPrivateText(controller, ATTR_NAME_PREDICTIVE_SPARE_REBUILD_SUPPORTED,
                   ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_SUPPORTED_TRUE);
    SpareScene::setPredictiveSpareRebuild(controller, false);
}

Core::DevicePtr firstArray()
{
    const Core::DeviceList arrays = devicesOfType(ATTR_VALUE_TYPE_ARRAY);
    return arrays.empty() ? Core::DevicePtr() : *arrays.begin();
}

struct Case {
    const char *name;
    std::function<void()> scene;
    // The logical drive that the tree lacks; -1 for none (a physical drive's record is refused).
    int unseen;
    std::function<Core::OperationReturn()> write;
    Refused refused = kHiddenRecord;
    // A discovery, and what the scene sets by hand that a discovery does not read.
    std::function<void()> readAgain = ArrayResizeScene::rediscover;
};

enum class Hidden { Never, AtDiscovery, Always };

// How the discovery fails to read the drive: the library refuses its record (the tree lacks it), or
// the controller refuses the drive's own configuration read (0x50 of its information read) in one
// of the three ways a request fails (the tree holds the drive without its layout).
enum class Failure { Record, LibraryError, CheckCondition, CommandStatus };

// The drive's own configuration read is the discovery's last 0x50 of its number: the logical
// drive's information read comes after the walks and the array's read. Counted among the
// discovery's 0x50 requests, whatever their number.
uint32_t lastConfigurationRead(const Case &c)
{
    std::vector<uint32_t> indexes;
    afterNextLoad([&indexes] {
        OstrelSim::setRequestTap([&indexes](const OstrelSim::LogEntry &entry) {
            if (entry.function == OstrelSim::Function::ControlObject && entry.device == "ctl0" &&
                entry.code == OSTREL_CONTROL_BMIC && entry.opcode == kSenseConfiguration)
                indexes.push_back(entry.bmicIndex);
        });
    });
    ModuleStateReset::restore();
    c.scene();
    OstrelSim::setRequestTap({});
    const auto last = std::find(indexes.rbegin(), indexes.rend(), static_cast<uint32_t>(c.unseen));
    return last == indexes.rend() ? 0 : static_cast<uint32_t>(std::distance(last, indexes.rend()) - 1);
}

void injectFailure(const Case &c, Failure failure, uint32_t occurrence)
{
    if (failure == Failure::Record) {
        injectAfterNextLoad(refusal(c.refused));
        return;
    }
    const sweep::FaultKind kind = failure == Failure::LibraryError     ? sweep::FaultKind::LibraryError
                                  : failure == Failure::CheckCondition ? sweep::FaultKind::CheckCondition
                                                                       : sweep::FaultKind::CommandStatus;
    afterNextLoad([kind, occurrence] {
        sweep::injectAt({"ctl0", OSTREL_CONTROL_BMIC, kSenseConfiguration}, occurrence, kind);
    });
}

using Outcome = WriteOutcome;

Outcome run(const Case &c, Hidden hidden, Failure failure = Failure::Record)
{
    const uint32_t occurrence = failure == Failure::Record ? 0 : lastConfigurationRead(c);
    ModuleStateReset::restore();
    if (hidden != Hidden::Never)
        injectFailure(c, failure, occurrence);
    c.scene();
    Outcome outcome;
    outcome.before = configuration();
    outcome.numbersBefore = logicalDriveNumbers();
    if (hidden != Hidden::Never && c.unseen >= 0 && failure == Failure::Record) {
        EXPECT_EQ(LogicalDriveFleet::logicalDriveDevice(c.unseen).get(), nullptr) << "the drive is seen";
    }
    if (hidden != Hidden::Never && failure != Failure::Record) {
        EXPECT_NE(LogicalDriveFleet::logicalDriveDevice(c.unseen).get(), nullptr) << "the drive is not seen";
    }
    if (hidden == Hidden::AtDiscovery)
        OstrelSim::clearFaults();
    OstrelSim::clearRequestLog();
    ControllerDefaultStandIns::performed().clear();
    outcome.result = c.write();
    outcome.writes = writesSent();
    OstrelSim::clearFaults();
    ArrayResizeScene::rediscover();
    outcome.after = configuration();
    if (hidden == Hidden::Never || text(outcome.result, ATTR_NAME_STATUS) == ATTR_VALUE_STATUS_SUCCESS)
        return outcome;
    c.readAgain();
    c.write();
    ArrayResizeScene::rediscover();
    outcome.afterAgain = configuration();
    return outcome;
}

// A write on a tree that lacks a logical drive answers success only with the controller as the
// same write leaves it on the whole tree; any other answer sends nothing, leaves every logical drive
// as it was, names the drive that could not be read and names none as made; performed again once
// the tree is read whole, it does what it does on the whole tree.
void judgeUnread(const Case &c, const Outcome &whole, Hidden hidden, Failure failure)
{
    const Outcome unseen = run(c, hidden, failure);
    if (text(unseen.result, ATTR_NAME_STATUS) == ATTR_VALUE_STATUS_SUCCESS) {
        EXPECT_EQ(unseen.after, whole.after);
        return;
    }
    expectNothingDoneThenTheWholeJob(unseen, whole);
    // A write whose filter reads the drive's unread status does not offer itself, which says as much.
    if (failure == Failure::Record || !unseen.result.HasAttribute(ATTR_NAME_UNAVAILABLE_REASON))
        EXPECT_EQ(text(unseen.result, ATTR_NAME_REFUSED_READ),
                  "logical drive " + std::to_string(c.unseen) + ": read failed");
}

const char *failureName(Failure failure)
{
    switch (failure) {
    case Failure::Record:
        return "its library record refused";
    case Failure::LibraryError:
        return "its configuration read refused by the library";
    case Failure::CheckCondition:
        return "its configuration read ended in CHECK CONDITION";
    default:
        return "its configuration read failed by its command status";
    }
}

// The library record is refused at the discovery and at every call; the configuration read at the
// discovery only.
void judge(const Case &c, const std::vector<Failure> &failures = {Failure::Record})
{
    SCOPED_TRACE(c.name);
    const Outcome whole = run(c, Hidden::Never);
    ASSERT_EQ(text(whole.result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS) << "the scene does not show the write";
    ASSERT_NE(whole.after, whole.before) << "the scene does not show the write";
    for (const Failure failure : failures) {
        SCOPED_TRACE(failureName(failure));
        if (failure != Failure::Record) {
            judgeUnread(c, whole, Hidden::AtDiscovery, failure);
            continue;
        }
        for (const Hidden hidden : {Hidden::AtDiscovery, Hidden::Always}) {
            SCOPED_TRACE(hidden == Hidden::AtDiscovery ? "refused at the discovery" : "refused at every call");
            judgeUnread(c, whole, hidden, failure);
        }
    }
}

Core::OperationReturn createOn(const Core::DevicePtr &array, const char *blocks, const char *volumes)
{
    return perform(array, new Operations::WriteCreateLogicalDrive(),
                   {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1},
                    {ATTR_NAME_STRIPE_SIZE, "16"},
                    {ATTR_NAME_USEABLE_BLOCKS, blocks},
                    {ATTR_NAME_VOLUMES_TO_CREATE, volumes}});
}

Core::OperationReturn manageSpares(std::initializer_list<int> spares)
{
    return perform(ArrayResizeScene::arrayOf(0), new Operations::WriteManageSpareDrive(), drivesNamed(spares));
}

// The writes over a logical drive that discovery did not read, each named by the case.
std::vector<Case> writesOverAnUnreadDrive()
{
    return {
        {"create two volumes beside an unseen drive of the array",
         resizeScene(logicalDrive(0, "[0, 1]", 2, 0) + ", " + logicalDrive(2, "[0, 1]", 2, 8160, 1, kHidden)), 2,
         [] { return createOn(ArrayResizeScene::arrayOf(0), "65280", "2"); }},
        {"create two volumes while another array's drive is unseen",
         resizeScene(logicalDrive(0, "[0, 1]", 2, 0) + ", " + logicalDrive(2, "[2, 3]", 2, 0, 1, kHidden)), 2,
         [] { return createOn(ArrayResizeScene::arrayOf(0), "65280", "2"); }},
        {"create one volume", resizeScene(twoMirrored()), 1,
         [] { return createOn(ArrayResizeScene::arrayOf(0), "32640", "1"); }},
        {"delete the array", resizeScene(twoMirrored()), 1,
         [] { return perform(ArrayResizeScene::arrayOf(0), new Operations::WriteDeleteArray()); }},
        {"delete the array, the unseen drive's number refused",
         resizeScene(twoMirrored()),
         1,
         [] { return perform(ArrayResizeScene::arrayOf(0), new Operations::WriteDeleteArray()); },
         {"ctl0/hidden", OSTREL_INFO_LOGICAL_DRIVE_NUMBER}},
        {"delete the array whose only drive is unseen",
         resizeScene(logicalDrive(0, "[0, 1]", 2, 0) + ", " + logicalDrive(1, "[2, 3]", 2, 0, 1, kHidden)), 1,
         [] { return perform(arrayWithDrive(2), new Operations::WriteDeleteArray()); }},
        {"clear the configuration", resizeScene(twoMirrored()), 1,
         [] { return perform(firstController(), new Operations::WriteClearConfiguration()); }},
        {"clear the configuration of a controller with default settings", offeringDefaults(resizeScene(twoMirrored())),
         1, [] { return perform(firstController(), new Operations::WriteClearConfiguration()); }},
        {"delete the only array of a controller with default settings", offeringDefaults(resizeScene(twoMirrored())), 1,
         [] { return perform(ArrayResizeScene::arrayOf(0), new Operations::WriteDeleteArray()); }},
        {"delete logical drive 0", resizeScene(twoMirrored()), 1,
         [] { return perform(LogicalDriveFleet::logicalDriveDevice(0), new Operations::WriteDeleteLogicalDrive()); }},
        {"expand with drives 2 and 3", resizeScene(twoMirrored()), 1,
         [] {
             return perform(ArrayResizeScene::arrayOf(0), new Operations::WriteExpandArray(),
                            drivesNamed({2, 3}, {{ATTR_NAME_EXPAND_TYPE, ATTR_VALUE_EXPAND_TYPE_ORIGINAL}}));
         }},
        {"move the array to drives 2 and 3", resizeScene(twoMirrored()), 1,
         [] {
             return perform(ArrayResizeScene::arrayOf(0), new Operations::WriteMoveArray(), drivesNamed({2, 3}));
         }},
        {"replace the array by drives 2 and 3", resizeScene(twoMirrored()), 1,
         [] {
             return perform(
                 ArrayResizeScene::arrayOf(0), new Operations::WriteReplaceArray(),
                 drivesNamed({2, 3}, {{ATTR_NAME_REPLACE_TYPE, ATTR_VALUE_REPLACE_TYPE_NEW_ARRAY}}));
         }},
        {"spare drive 3", resizeScene(twoMirrored()), 1, [] { return manageSpares({3}); }},
        {"spare drives 3 and 4", resizeScene(twoMirrored()), 1,
         [] {
             return manageSpares({3, 4});
         }},
        {"spare drive 3 in place of spare 2",
         resizeScene(twoMirrored(R"(, "spares": [2])", R"(, "spares": [2])" + kHidden)), 1,
         [] { return manageSpares({3}); }},
        {"heal the array with drive 2 for failed drive 1",
         resizeScene(
             twoMirrored(R"(, "status": 1, "failedDrives": [1])", R"(, "status": 3, "failedDrives": [1])" + kHidden),
             failedDrive1),
         1, [] { return perform(ArrayResizeScene::arrayOf(0), new Operations::WriteHealArray(), drivesNamed({2})); },
         kHiddenRecord,
         [] {
             ArrayResizeScene::rediscover();
             failedDrive1();
         }},
        {"remove the array's gaps around an unseen middle drive",
         resizeScene(logicalDrive(0, "[0, 1]", 2, 0) + ", " + logicalDrive(1, "[0, 1]", 2, 8160, 1, kHidden) + ", " +
                     logicalDrive(2, "[0, 1]", 2, 24480)),
         1, [] { return perform(ArrayResizeScene::arrayOf(0), new Operations::WriteRemoveArrayGaps()); }},
        {"extend drive 0 over the unseen drive's blocks", resizeScene(twoMirrored()), 1,
         [] {
             return perform(LogicalDriveFleet::logicalDriveDevice(0), new Operations::WriteExtendLogicalDrive(),
                            {{ATTR_NAME_USEABLE_BLOCKS, "16320"}});
         }},
        {"extend drive 2 over the unseen drive's blocks",
         resizeScene(logicalDrive(0, "[0, 1]", 2, 0) + ", " + logicalDrive(1, "[0, 1]", 2, 16320, 1, kHidden) + ", " +
                     logicalDrive(2, "[0, 1]", 2, 8160)),
         1,
         [] {
             return perform(LogicalDriveFleet::logicalDriveDevice(2), new Operations::WriteExtendLogicalDrive(),
                            {{ATTR_NAME_USEABLE_BLOCKS, "16320"}});
         }},
        {"shrink the RAID 5 array by drive 3",
         resizeScene(logicalDrive(0, "[0, 1, 2, 3]", 3, 0) + ", " +
                     logicalDrive(1, "[0, 1, 2, 3]", 3, 2720, 1, kHidden)),
         1,
         [] {
             return perform(ArrayResizeScene::arrayOf(0), new Operations::WriteShrinkArray(),
                            drivesNamed({3}, {{ATTR_NAME_SHRINK_TYPE, ATTR_VALUE_SHRINK_TYPE_ORIGINAL}}));
         }},
        {"move logical drive 0 to a new array of drives 2 and 3", resizeScene(twoMirrored()), 1,
         [] {
             return perform(LogicalDriveFleet::logicalDriveDevice(0), new Operations::WriteMoveLogicalDrive(),
                            drivesNamed({2, 3}, {{ATTR_NAME_MOVE_TYPE, ATTR_VALUE_MOVE_TYPE_NEW_ARRAY}}));
         }},
        {"migrate logical drive 0 to RAID 0", resizeScene(twoMirrored()), 1,
         [] {
             return perform(LogicalDriveFleet::logicalDriveDevice(0), new Operations::WriteMigrateLogicalDrive(),
                            {{ATTR_NAME_RAID, ATTR_VALUE_RAID_0}, {ATTR_NAME_STRIPE_SIZE, "16"}});
         }},
        {"automatic configuration", creationScene(6, 1000000, twoMirrored()), 1,
         [] {
             return perform(firstController(), new Operations::WriteAutoConfigureStorage(),
                            {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
         }},
        {"configure unused space",
         creationScene(3, 3000000000ull,
                       logicalDrive(0, "[0, 1, 2]", 0, 0) + ", " + logicalDrive(1, "[0, 1, 2]", 0, 2720, 1, kHidden)),
         1,
         [] {
             return perform(firstArray(), new Operations::WriteConfigureUnusedSpace(),
                            {{ATTR_NAME_RAID, ATTR_VALUE_RAID_0}});
         }},
        {"configure unassigned drives", creationScene(6, 1000000, twoMirrored()), 1,
         [] {
             return perform(firstController(), new Operations::WriteConfigureUnassignedPhysicalDrive(),
                            {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
         }},
        {"create an array of drives 2 and 3", creationScene(6, 1000000, twoMirrored()), 1,
         [] {
             return perform(firstController(), new Operations::WriteCreateArray(), drivesNamed({2, 3}));
         }},
        {"split the mirror",
         mirrorScene(SplitJoinScene::mirrorDrive(0, "[0, 1, 2, 3]", 2, 0, 0x1111) + ", " +
                     SplitJoinScene::mirrorDrive(1, "[0, 1, 2, 3]", 2, 4080, 0x3333, 0, 0, kHidden)),
         1,
         [] {
             return perform(SplitJoinScene::arrayHolding(0), new Operations::WriteSplitArray(),
                            drivesNamed({0, 1}, {{ATTR_NAME_HIDE_BACKUP_VOLUME, ATTR_VALUE_HIDE_BACKUP_VOLUME_TRUE}}));
         },
         kHiddenRecord, SplitJoinScene::rediscover},
        {"join the halves of a split",
         mirrorScene(SplitJoinScene::mirrorDrive(0, "[0, 1]", 0, 0, 11, 22) + ", " +
                     SplitJoinScene::mirrorDrive(1, "[0, 1]", 0, 4080, 33, 44, 0, kHidden) + ", " +
                     SplitJoinScene::mirrorDrive(2, "[2, 3]", 0, 0, 22, 11, 2) + ", " +
                     SplitJoinScene::mirrorDrive(3, "[2, 3]", 0, 4080, 44, 33, 2)),
         1,
         [] {
             return perform(SplitJoinScene::arrayHolding(0), new Operations::WriteJoinArray(),
                            {{ATTR_NAME_UNIQUE_ID, SplitJoinScene::idOf(SplitJoinScene::arrayHolding(2))}});
         },
         kHiddenRecord, SplitJoinScene::rediscover},
        {"the array accelerator added for drive 0", acceleratorScene, 1, accelerateDrive0},
        {"predictive spare rebuild, which takes the RAID 0 drives' spares", spareModeScene, 1,
         [] {
             return perform(firstController(), new Operations::WriteSetSpareMode(),
                            {{ATTR_NAME_SPARE_MODE, ATTR_VALUE_SPARE_MODE_PREDICTIVE_SPARE_REBUILD}});
         }},
        {"remove the gap before an unseen last drive",
         resizeScene(logicalDrive(0, "[0, 1]", 2, 0) + ", " + logicalDrive(1, "[0, 1]", 2, 24480, 1, kHidden)), 1,
         [] { return perform(ArrayResizeScene::arrayOf(0), new Operations::WriteRemoveArrayGaps()); }},
        {"remove the gaps after an unseen first drive",
         resizeScene(logicalDrive(0, "[0, 1]", 2, 0, 1, kHidden) + ", " + logicalDrive(1, "[0, 1]", 2, 16320)), 0,
         [] { return perform(ArrayResizeScene::arrayOf(1), new Operations::WriteRemoveArrayGaps()); }},
    };
}

TEST(UnseenLogicalDrive, AWriteOnATreeThatLacksALogicalDriveDoesWhatItDoesOnTheWholeTreeOrSendsNothing)
{
    for (const Case &c : writesOverAnUnreadDrive())
        judge(c);
}

// A logical drive whose own configuration read failed stays in the tree without its layout: a write
// never takes it for an empty drive at offset 0. The three ways the read fails take turns.
TEST(UnseenLogicalDrive, AWriteAfterALogicalDrivesConfigurationReadFailedDoesWhatItDoesOnTheWholeTreeOrSendsNothing)
{
    const Failure failures[] = {Failure::LibraryError, Failure::CheckCondition, Failure::CommandStatus};
    const std::vector<Case> cases = writesOverAnUnreadDrive();
    for (std::size_t index = 0; index < cases.size(); ++index)
        judge(cases[index], {failures[index % std::size(failures)]});
}

} // namespace

namespace {

// A physical drive whose library record cannot be read is still found from the controller's own
// maps: the writes over it do what they do on the whole tree.
TEST(UnseenLogicalDrive, APhysicalDriveWhoseRecordIsRefusedIsWrittenAsOnTheWholeTree)
{
    constexpr Refused dataDrive{"ctl0/pd0", OSTREL_INFO_DRIVE_NUMBER};
    constexpr Refused unassignedDrive{"ctl0/pd2", OSTREL_INFO_DRIVE_NUMBER};
    const auto whole = resizeScene(twoMirrored("", ""));
    const auto expand = [] {
        return perform(ArrayResizeScene::arrayOf(0), new Operations::WriteExpandArray(),
                       drivesNamed({2, 3}, {{ATTR_NAME_EXPAND_TYPE, ATTR_VALUE_EXPAND_TYPE_ORIGINAL}}));
    };
    const Case cases[] = {
        {"create one volume beside data drive 0", whole, -1,
         [] { return createOn(ArrayResizeScene::arrayOf(0), "32640", "1"); }, dataDrive},
        {"delete the array of data drive 0", whole, -1,
         [] { return perform(ArrayResizeScene::arrayOf(0), new Operations::WriteDeleteArray()); }, dataDrive},
        {"expand over data drive 0", whole, -1, expand, dataDrive},
        {"expand with drive 2", whole, -1, expand, unassignedDrive},
        {"move the array to drives 2 and 3", whole, -1,
         [] {
             return perform(ArrayResizeScene::arrayOf(0), new Operations::WriteMoveArray(), drivesNamed({2, 3}));
         },
         unassignedDrive},
        {"spare drive 2", whole, -1, [] { return manageSpares({2}); }, unassignedDrive},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome expected = run(c, Hidden::Never);
        ASSERT_EQ(text(expected.result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        for (const Hidden hidden : {Hidden::AtDiscovery, Hidden::Always}) {
            SCOPED_TRACE(hidden == Hidden::AtDiscovery ? "refused at the discovery" : "refused at every call");
            const Outcome refused = run(c, hidden);
            EXPECT_EQ(text(refused.result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
            EXPECT_EQ(refused.after, expected.after);
        }
    }
}

} // namespace

namespace {

// BOX1 reached through hba0 on the path the box prefers and through hba1 on its standby path; each
// remote controller holds the box's logical drives (by default mirrored logical drive 0 on drives 0
// and 1) of four physical drives.
std::string boxOfTwoPaths(const std::string &logicalDrives = logicalDrive(0, "[0, 1]", 2, 0))
{
    const std::string box = R"("productId": "QEV2410s", "chassisSerialNumber": "BOX1", "logicalDrives": [)" +
                            logicalDrives + R"(], "physicalDrives": [)" + physicalDrives(4) + "]";
    return R"({"hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box0", "serialNumber": "CTL1", )" +
           box + R"(}]}, {"name": "hba1", "remoteDevices": [{"name": "box1", "serialNumber": "CTL2", )" +
           R"("redundancy": {"supportedModes": 3, "mode": 1, "status": 0}, )" + box + "}]}]}";
}

Core::DevicePtr storageSystem()
{
    return deviceWith(ATTR_VALUE_TYPE_STORAGE_SYSTEM, ATTR_NAME_CHASSIS_SERIAL_NUMBER, "BOX1");
}

// The box discovered as the whole discovery finds it: its paths, its information, its drives and
// the arrays and logical drives that its first path shows.
void discoverBox(const std::string &fleet = boxOfTwoPaths())
{
    const Core::DevicePtr system = discoverStorageSystem(fleet);
    if (system.get() == nullptr)
        return;
    system->Perform(Core::DeviceOperationPtr(new Operations::ReadStorageSystemInfo()));
    SpareScene::discoverDrivesBelow(system);
    // Offered where the reenumeration offers it: a box's arrays are read only on a path it prefers.
    const Core::DeviceOperationPtr arrays(new Operations::DiscoverArray());
    if (arrays->GetFilter()->Evaluate(system).IsAvailable())
        system->Perform(arrays);
    for (const Core::DevicePtr &array : devicesOfType(ATTR_VALUE_TYPE_ARRAY))
        array->Perform(Core::DeviceOperationPtr(new Operations::DiscoverLogicalDrive()));
    readEverything();
}

struct BoxOutcome {
    Core::OperationReturn result;
    std::vector<std::string> writes;
};

BoxOutcome writeOnTheBox(const std::function<Core::OperationReturn()> &write, const std::optional<Refused> &refused,
                         const std::string &fleet = boxOfTwoPaths())
{
    ModuleStateReset::restore();
    if (refused)
        injectAfterNextLoad(refusal(*refused));
    discoverBox(fleet);
    OstrelSim::clearFaults();
    OstrelSim::clearRequestLog();
    BoxOutcome outcome;
    if (storageSystem().get() == nullptr)
        return outcome;
    outcome.result = write();
    outcome.writes = writesSent();
    return outcome;
}

Core::OperationReturn clearTheBox()
{
    return perform(storageSystem(), new Operations::WriteClearConfiguration());
}

struct BoxCase {
    const char *name;
    Refused hidden;
};
const BoxCase kPreferredPathHidden[] = {
    {"the preferred path's adapter unread", {"hba0", OSTREL_INFO_HOST_DEVICE}},
    {"the preferred path's remote controller unread", {"box0", OSTREL_INFO_REMOTE_DEVICE}},
};

// A storage system whose preferred path is hidden by a record that cannot be read is found through
// its standby path alone, and shows no array: clearing its configuration there answers as on the
// whole box, or sends nothing and names the arrays as not read.
TEST(UnseenLogicalDrive, ClearingAStorageSystemFoundWithoutItsPreferredPathSendsNothing)
{
    const auto &cases = kPreferredPathHidden;
    const BoxOutcome whole = writeOnTheBox(clearTheBox, std::nullopt);
    ASSERT_EQ(text(whole.result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS) << "the scene does not show the write";
    ASSERT_NE(whole.writes, std::vector<std::string>{});
    for (const BoxCase &c : cases) {
        SCOPED_TRACE(c.name);
        const BoxOutcome partial = writeOnTheBox(clearTheBox, c.hidden);
        EXPECT_EQ(devicesOfType(ATTR_VALUE_TYPE_ARRAY).size(), 0u) << "the preferred path is found";
        if (text(partial.result, ATTR_NAME_STATUS) == ATTR_VALUE_STATUS_SUCCESS) {
            EXPECT_EQ(partial.writes, whole.writes);
            continue;
        }
        EXPECT_EQ(partial.writes, std::vector<std::string>{});
        EXPECT_EQ(text(partial.result, ATTR_NAME_REFUSED_READ), "arrays: read failed");
    }
}

// A box that holds no logical drive has none to miss, whichever path it was found through: it is
// configured as the whole box is.
TEST(UnseenLogicalDrive, AnEmptyStorageSystemFoundWithoutItsPreferredPathIsConfiguredAsOnTheWholeTree)
{
    const std::string emptyBox = boxOfTwoPaths("");
    const auto configure = [] {
        return perform(storageSystem(), new Operations::WriteAutoConfigureStorage(),
                       {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
    };
    const BoxOutcome whole = writeOnTheBox(configure, std::nullopt, emptyBox);
    ASSERT_EQ(text(whole.result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS) << "the scene does not show the write";
    for (const BoxCase &c : kPreferredPathHidden) {
        SCOPED_TRACE(c.name);
        const BoxOutcome partial = writeOnTheBox(configure, c.hidden, emptyBox);
        EXPECT_EQ(text(partial.result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(partial.writes, whole.writes);
    }
}

} // namespace

namespace {

// A read of the local controller's array discovery that fails at that discovery only: the BMIC
// request of the opcode (at the logical drive given as its index), the occurrence-th of the
// discovery's such requests, or the library's enumeration of the logical drives, refused at every
// call.
struct WalkFault {
    const char *name;
    OstrelSim::Match match;
    // Whether the walk's own request fails (walkOccurrence) rather than the discovery's first.
    bool walks = true;
    uint32_t times = 1;
};

OstrelSim::Match bmicRequest(uint8_t opcode, std::optional<uint32_t> index = std::nullopt)
{
    OstrelSim::Match match;
    match.device = "ctl0";
    match.controlCode = OSTREL_CONTROL_BMIC;
    match.code = opcode;
    match.index = index;
    return match;
}

bool matches(const OstrelSim::LogEntry &entry, const OstrelSim::Match &match)
{
    return entry.function == match.function && entry.device == match.device && entry.code == match.controlCode &&
           entry.opcode == match.code && (!match.index || entry.bmicIndex == *match.index);
}

// The walk's own request of the match: the last of the scene's discovery requests that it selects,
// up to the walk's sense of the status of logical drive 1, the scene's last. Earlier reads of the
// discovery send some of the same requests.
uint32_t walkOccurrence(const std::function<void()> &scene, const OstrelSim::Match &match)
{
    std::vector<OstrelSim::LogEntry> calls;
    afterNextLoad(
        [&calls] { OstrelSim::setRequestTap([&calls](const OstrelSim::LogEntry &entry) { calls.push_back(entry); }); });
    ModuleStateReset::restore();
    scene();
    OstrelSim::setRequestTap({});
    uint32_t seen = 0;
    for (const OstrelSim::LogEntry &entry : calls) {
        seen += matches(entry, match) ? 1 : 0;
        if (matches(entry, bmicRequest(kSenseStatus, 1)))
            break;
    }
    return seen == 0 ? 0 : seen - 1;
}

struct WalkOutcome {
    Core::OperationReturn result;
    std::vector<std::string> writes;
    std::size_t arraysShown = 0;
    std::string before;
    std::string after;
};

WalkOutcome writeAfterWalk(const std::function<void()> &scene, const std::function<Core::OperationReturn()> &write,
                           const WalkFault *fault)
{
    uint32_t occurrence = 0;
    if (fault != nullptr && fault->walks)
        occurrence = walkOccurrence(scene, fault->match);
    ModuleStateReset::restore();
    if (fault != nullptr) {
        OstrelSim::Fault refused;
        refused.match = fault->match;
        refused.scsiStatus = 2;
        refused.sense = {4, 0x44, 0};
        refused.libraryStatus = fault->match.function == OstrelSim::Function::ControlObject ? 0 : 0x80000004;
        refused.times = fault->times;
        afterNextLoad([refused, occurrence] { sweep::injectAtOccurrence(refused, occurrence); });
    }
    scene();
    WalkOutcome outcome;
    outcome.arraysShown = devicesOfType(ATTR_VALUE_TYPE_ARRAY).size();
    outcome.before = configuration();
    OstrelSim::clearFaults();
    OstrelSim::clearRequestLog();
    outcome.result = write();
    outcome.writes = writesSent();
    ArrayResizeScene::rediscover();
    outcome.after = configuration();
    return outcome;
}

// A local controller whose array walk failed at a discovery shows no array, while its logical
// drives stand on the controller: a write planned from that tree does what it does on the whole
// tree, or sends nothing and names the arrays as not read.
TEST(UnseenLogicalDrive, AWriteAfterTheArrayWalkFailedDoesWhatItDoesOnTheWholeTreeOrSendsNothing)
{
    OstrelSim::Match libraryEnumeration;
    libraryEnumeration.function = OstrelSim::Function::EnumObject;
    libraryEnumeration.device = "ctl0";
    libraryEnumeration.code = OSTREL_CLASS_LOCAL_LOGICAL_DRIVE;
    const WalkFault faults[] = {
        {"the walk's identify refused", bmicRequest(0x11)},
        {"logical drive 0's configuration refused", bmicRequest(kSenseConfiguration, 0)},
        {"logical drive 0's status refused", bmicRequest(kSenseStatus, 0)},
        {"logical drive 1's configuration refused", bmicRequest(kSenseConfiguration, 1)},
        {"logical drive 1's status refused", bmicRequest(kSenseStatus, 1)},
        {"the library's logical-drive enumeration refused", libraryEnumeration, false, OstrelSim::kAlways},
    };
    struct Write {
        const char *name;
        std::function<Core::OperationReturn()> perform;
    };
    const Write writes[] = {
        {"clear the configuration",
         [] { return perform(firstController(), new Operations::WriteClearConfiguration()); }},
        {"automatic configuration",
         [] {
             return perform(firstController(), new Operations::WriteAutoConfigureStorage(),
                            {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
         }},
    };
    const auto scene = creationScene(6, 1000000, twoMirrored("", ""));
    for (const Write &w : writes) {
        SCOPED_TRACE(w.name);
        const WalkOutcome whole = writeAfterWalk(scene, w.perform, nullptr);
        ASSERT_EQ(text(whole.result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS)
            << "the scene does not show the write";
        ASSERT_NE(whole.after, whole.before);
        for (const WalkFault &fault : faults) {
            SCOPED_TRACE(fault.name);
            const WalkOutcome partial = writeAfterWalk(scene, w.perform, &fault);
            if (text(partial.result, ATTR_NAME_STATUS) == ATTR_VALUE_STATUS_SUCCESS) {
                EXPECT_EQ(partial.after, whole.after);
                continue;
            }
            EXPECT_EQ(partial.writes, std::vector<std::string>{});
            EXPECT_EQ(partial.after, whole.before);
            EXPECT_EQ(text(partial.result, ATTR_NAME_REFUSED_READ), "arrays: read failed");
        }
    }
}

} // namespace
