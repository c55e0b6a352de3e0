/*
 * Builds the scenes of the discovery tests on state that the whole process shares: the simulated
 * library, the device tree below the factory's root, the operation registries and a queue of
 * deferred actions. A scene loads a fleet, scripts replies or faults, runs discovery and then
 * inspects the tree or the request log. Loading resets the simulator, so whatever the first
 * discovery should meet is queued beforehand and applied by loadFleet, while direct scripting
 * comes after the load.
 */
#include "tests/support/DiscoveryScene.h"

#include "operations/discovery/DiscoverArray.h"
#include "operations/discovery/DiscoverArrayController.h"
#include "operations/discovery/DiscoverDiskExtent.h"
#include "operations/discovery/DiscoverHostBusAdapter.h"
#include "operations/discovery/DiscoverLogicalDrive.h"
#include "operations/discovery/DiscoverStorageSystem.h"
#include "operations/discovery/ReadArrayControllerInfo.h"
#include "operations/discovery/SchemaHooks.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/Vocabulary.h"

#include "core/DeviceFinder.h"
#include "core/DeviceOperationCreator.h"
#include "core/OperationRegistration.h"
#include "module/DeviceFactory.h"
#include "schema/Array.h"
#include "schema/ArrayController.h"
#include "schema/HostBusAdapter.h"
#include "schema/LogicalDrive.h"
#include "schema/ModRoot.h"
#include "schema/StorageEnclosure.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace DiscoveryScene {

namespace {

constexpr uint32_t bmicControlCode = 0x8001;

// Selects requests by device and opcode together, so a script or fault for one controller leaves
// the others alone. A match carries the opcode in code and the control code in a field of its own.
OstrelSim::Match bmicTo(const std::string &device, uint8_t opcode)
{
    OstrelSim::Match match;
    match.function = OstrelSim::Function::ControlObject;
    match.device = device;
    match.controlCode = bmicControlCode;
    match.code = opcode;
    return match;
}

// What the next fleet load does once the fleet is loaded; see afterNextLoad.
std::vector<std::function<void()>> &actionsAfterNextLoad()
{
    // Constructed on first use and kept for the life of the process, so queued actions wait until
    // a load runs them.
    static std::vector<std::function<void()>> actions;
    return actions;
}

} // namespace

namespace {

void loadFleetFile(const std::string &json)
{
    // The process id keeps test programs that run side by side from overwriting each other's
    // fleet.
    const std::string path = testing::TempDir() + "fleet-" + std::to_string(getpid()) + ".json";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the library reads it.
    std::ofstream(path) << json;
    const OstrelSim::LoadResult loaded = OstrelSim::loadFleet(path);
    // Removed before the assertion, which returns on failure and would leave the file behind.
    std::remove(path.c_str());
    ASSERT_TRUE(loaded.ok) << loaded.message;
}

} // namespace

void loadFleet(const std::string &json)
{
    OstrelSim::reset();
    // Devices of an earlier fleet would be matched with the new ones by identity and keep their
    // handles, which name nothing in the new fleet: an empty machine drops them first.
    ASSERT_NO_FATAL_FAILURE(loadFleetFile("{}"));
    // With the empty machine loaded, this reenumeration finds nothing and so drops the earlier
    // devices. It has to run before the real fleet is loaded.
    Core::DeviceFactory().GetRoot()->Reenumerate(Core::Device::ReenumeratePredicate());
    // A fatal assertion in the helper leaves only the helper; the wrapper makes this function stop
    // too, with the queued actions still waiting.
    ASSERT_NO_FATAL_FAILURE(loadFleetFile(json));
    // The queue is emptied before anything runs, so each action runs once, and one that calls
    // afterNextLoad queues for the following load instead of changing the list being walked.
    const std::vector<std::function<void()>> actions = std::move(actionsAfterNextLoad());
    actionsAfterNextLoad().clear();
    for (const std::function<void()> &action : actions)
        action();
    // Comes last, so requests made by the actions do not count as the scene's own.
    OstrelSim::clearRequestLog();
}

void afterNextLoad(std::function<void()> action)
{
    actionsAfterNextLoad().push_back(std::move(action));
}

void refuseFirstAfterNextLoad(const std::string &device, uint8_t opcode)
{
    // Captures copies, as the lambda runs after this call has returned. The final 1 limits the
    // refusal to a single request, so a retry gets through.
    afterNextLoad([device, opcode] { failBmic(device, opcode, {5, 0x24, 0}, 1); });
}

void injectAfterNextLoad(const OstrelSim::Fault &fault)
{
    afterNextLoad([fault] { OstrelSim::injectFault(fault); });
}

void answerBmic(const std::string &device, uint8_t opcode, const void *reply, std::size_t length, uint32_t times)
{
    OstrelSim::ScriptedReply script;
    script.match = bmicTo(device, opcode);
    const uint8_t *bytes = static_cast<const uint8_t *>(reply);
    // Copies the reply's bytes, so the caller's record may go out of scope once this returns.
    script.data.assign(bytes, bytes + length);
    script.times = times;
    OstrelSim::scriptReply(script);
}

void failBmic(const std::string &device, uint8_t opcode, OstrelSim::Sense sense, uint32_t times)
{
    OstrelSim::Fault fault;
    fault.match = bmicTo(device, opcode);
    // Status 2 is CHECK CONDITION, which is what gives the sense data below its meaning.
    fault.scsiStatus = 2;
    fault.sense = sense;
    fault.times = times;
    OstrelSim::injectFault(fault);
}

std::vector<uint8_t> bmicOpcodesTo(const std::string &device)
{
    std::vector<uint8_t> opcodes;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        // A log entry keeps the control code in code and the opcode apart, unlike the match built
        // by bmicTo.
        if (entry.function == OstrelSim::Function::ControlObject && entry.code == bmicControlCode &&
            entry.device == device)
            opcodes.push_back(entry.opcode);
    }
    return opcodes;
}

// Looks at the log since it was last cleared; an earlier request no longer counts.
bool sentTo(const std::string &device, uint8_t opcode)
{
    for (uint8_t sent : bmicOpcodesTo(device)) {
        if (sent == opcode)
            return true;
    }
    return false;
}

_IDENTIFY_CONTROLLER identifyReply(const char *firmwareRevision)
{
    _IDENTIFY_CONTROLLER reply{};
    // The field takes at most four characters and no terminator: "2.50" fills it, while a shorter
    // text leaves the zeros set above.
    std::memcpy(reply.sRAMFirmwareRev, firmwareRevision, std::min<std::size_t>(4, std::strlen(firmwareRevision)));
    return reply;
}

void attachDiscovery()
{
    // Works in three stages: each type gets its operation list, then creators for its operations,
    // and finally the operations are attached by name. The order of the attachments is the order
    // in which they run.
    Core::registerTypeRegistry(ATTR_VALUE_TYPE_MOD_ROOT, DeviceOperationRegistry<Schema::ModRoot>::GetOperationList());
    Core::registerTypeRegistry(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                               DeviceOperationRegistry<Schema::ArrayController>::GetOperationList());
    Core::registerTypeRegistry(ATTR_VALUE_TYPE_HBA,
                               DeviceOperationRegistry<Schema::HostBusAdapter>::GetOperationList());
    Core::registerOperationCreator(ATTR_VALUE_TYPE_MOD_ROOT,
                                   new DeviceOperationCreator<Operations::DiscoverHostBusAdapter>());
    Core::registerOperationCreator(ATTR_VALUE_TYPE_MOD_ROOT,
                                   new DeviceOperationCreator<Operations::DiscoverArrayController>());
    Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                   new DeviceOperationCreator<Operations::ReadArrayControllerInfo>());
    Core::attachOperation(ATTR_VALUE_TYPE_MOD_ROOT, OPERATION_DISCOVER_HOST_BUS_ADAPTERS);
    Core::attachOperation(ATTR_VALUE_TYPE_MOD_ROOT, OPERATION_DISCOVER_ARRAY_CONTROLLERS);
    Core::attachOperation(ATTR_VALUE_TYPE_ARRAY_CONTROLLER, OPERATION_READ_ARRAY_CONTROLLER_INFO);
}

bool holdsOperation(const Core::OperationList &operations, const char *name)
{
    // Compares names, since each attachment may hold an operation object of its own.
    return std::any_of(operations.begin(), operations.end(),
                       [name](const Core::DeviceOperationPtr &operation) { return operation->OperationName() == name; });
}

void attachArraysAndLogicalDrives()
{
    // This already runs attachDiscovery, so a scene must not call that as well, or the shared
    // operations would be attached twice.
    attachOnArrayControllers<Operations::DiscoverArray>(OPERATION_DISCOVER_ARRAYS);
    Core::registerTypeRegistry(ATTR_VALUE_TYPE_ARRAY, DeviceOperationRegistry<Schema::Array>::GetOperationList());
    Core::registerTypeRegistry(ATTR_VALUE_TYPE_LOGICAL_DRIVE,
                               DeviceOperationRegistry<Schema::LogicalDrive>::GetOperationList());
    Core::registerOperationCreator(ATTR_VALUE_TYPE_ARRAY,
                                   new DeviceOperationCreator<Operations::DiscoverLogicalDrive>());
    Core::registerOperationCreator(ATTR_VALUE_TYPE_LOGICAL_DRIVE,
                                   new DeviceOperationCreator<Operations::DiscoverDiskExtent>());
    Core::attachOperation(ATTR_VALUE_TYPE_ARRAY, OPERATION_DISCOVER_LOGICAL_DRIVES);
    Core::attachOperation(ATTR_VALUE_TYPE_LOGICAL_DRIVE, OPERATION_DISCOVER_DISK_EXTENTS);
}

std::string simctl001With(const std::string &keys)
{
    // The keys land straight after the serial number, which is why they bring their own leading
    // comma; an empty text leaves a valid fleet.
    return R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
        "serialNumber": "SIMCTL001")" +
           keys + "}]}";
}

std::string box1With(const std::string &enclosures)
{
    // The text lands between the brackets of the list, so several enclosures need commas between
    // them and an empty text means none.
    return R"({"hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box0", "productId": "QEV2410s        ",
        "chassisSerialNumber": "BOX1", "enclosures": [)" +
           enclosures + "]}]}]}";
}

// Works on the fleet that is already loaded; the caller runs loadFleet first.
Core::DevicePtr storageSystemEnclosure()
{
    Operations::InstallSchemaHooks();
    const Core::DevicePtr root = Core::DeviceFactory().GetRoot();
    root->Perform(Core::DeviceOperationPtr(new Operations::DiscoverStorageSystem()));
    // The box must be the root's only child. This also guarantees that the first child taken below
    // exists and is the storage system.
    if (childIds(root) != std::vector<std::string>{"SS:BOX1"})
        return Core::DevicePtr();
    const Core::DevicePtr system = *root->BeginChildren();
    system->Perform(Core::DeviceOperationPtr(new Operations::DiscoverArrayController()));
    return enclosureBelow(system, Common::Any(static_cast<unsigned char>(0)));
}

Core::DevicePtr discoverStorageSystem(const std::string &json)
{
    loadFleet(json);
    Operations::InstallSchemaHooks();
    const Core::DevicePtr root = Core::DeviceFactory().GetRoot();
    // Follows the order of a reenumeration, each step building on devices found before it:
    // adapters, storage system, its controllers, then their information.
    root->Perform(Core::DeviceOperationPtr(new Operations::DiscoverHostBusAdapter()));
    root->Perform(Core::DeviceOperationPtr(new Operations::DiscoverStorageSystem()));
    // Found by serial number and not by position, because the adapters may sit below the root too.
    Core::DevicePtr system = deviceWith(ATTR_VALUE_TYPE_STORAGE_SYSTEM, ATTR_NAME_CHASSIS_SERIAL_NUMBER, "BOX1");
    if (system.get() == nullptr)
        return system;
    system->Perform(Core::DeviceOperationPtr(new Operations::DiscoverArrayController()));
    // Covers every array controller in the tree, not only those of the storage system.
    for (const Core::DevicePtr &controller : devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER))
        controller->Perform(Core::DeviceOperationPtr(new Operations::ReadArrayControllerInfo()));
    // Leaves the test a log with only the requests that it causes itself.
    OstrelSim::clearRequestLog();
    return system;
}

Core::DevicePtr reenumerate()
{
    Core::DevicePtr root = Core::DeviceFactory().GetRoot();
    root->Reenumerate(Core::Device::ReenumeratePredicate());
    return root;
}

Core::DeviceList devicesOfType(const char *type)
{
    Core::DeviceFinder finder(Core::DeviceFactory().GetRoot());
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, type));
    Core::DeviceList found;
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return found;
}

Core::DevicePtr firstController()
{
    // Needs a tree with at least one array controller. The pointer is copied out before the
    // temporary list is destroyed.
    return *devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER).begin();
}

Core::DevicePtr deviceWith(const char *type, const char *name, const std::string &value)
{
    // When several devices match, the first in the finder's order wins.
    for (const Core::DevicePtr &device : devicesOfType(type)) {
        if (device->HasAttributeValue(name, value.c_str()))
            return device;
    }
    return Core::DevicePtr();
}

std::string attribute(const Core::DevicePtr &device, const char *name)
{
    return device->GetAttribute(name).c_str();
}

std::string attributeOrAbsent(const Core::DevicePtr &device, const char *name)
{
    // Keeps a missing attribute apart from one that is present but empty.
    return device->HasAttribute(name) ? attribute(device, name) : "(absent)";
}

std::vector<std::string> childIds(const Core::DevicePtr &device)
{
    std::vector<std::string> ids;
    for (auto child = device->BeginChildren(); child != device->EndChildren(); ++child)
        ids.push_back((*child)->GetUniqueId().c_str());
    return ids;
}

Core::DevicePtr enclosureBelow(const Core::DevicePtr &parent, const Common::Any &boxIndex)
{
    Core::DevicePtr enclosure(new Schema::StorageEnclosure(1, "ENC", "ENC", 0));
    // Published before the enclosure joins the tree, so it is never found there without its box
    // index.
    Core::AttributePublisher::Publish(*enclosure, Core::PrivateAttribute(ATTR_NAME_BOX_INDEX, boxIndex));
    parent->AddChildDevice(enclosure);
    return enclosure;
}

std::string privateText(const Core::DevicePtr &device, const char *name)
{
    return device->GetPrivateAttribute(name).toString().c_str();
}

} // namespace DiscoveryScene
