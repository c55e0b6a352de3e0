#include "operations/discovery/DiscoverArrayController.h"

#include "operations/common/AttributeWriter.h"
#include "operations/discovery/BusTypeNames.h"
#include "operations/discovery/ControllerIdentification.h"
#include "operations/discovery/ControllerIdentityKey.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/UnreadValueMark.h"
#include "operations/discovery/HostLocation.h"
#include "operations/discovery/LibraryVersion.h"
#include "operations/discovery/switches/DiscoveryMask.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "schema/ArrayController.h"
#include "schema/ModRoot.h"
#include "schema/StorageSystem.h"
#include "transport/ConcreteBMICDevice.h"
#include "transport/enumerators/ArrayControllerIterator.h"

#include "foundation/NumberText.h"
#include "foundation/TextUtilities.h"

namespace Operations {

namespace {

using ControllerPtr = Common::shared_ptr<Schema::ArrayController>;
using IdentifyCommand = SenseControllerCommand<IdentifyControllerTrait>;

// Qev Movrick firmware reports its revision as four digits ("0150" for 1.50).
Common::string movrickVersion(const Common::string &revision)
{
    const Common::string digits = revision.trim();
    if (digits.size() != 4)
        return revision;
    Common::string version = digits[0] == '0' ? Common::string() : digits.substr(0, 1);
    return version + digits.substr(1, 1) + "." + digits.substr(2, 2);
}

Core::OperationReturn readFirmwareVersion(Schema::ArrayController &controller)
{
    Core::OperationReturn result;
    IdentifyCommand identify(0, 0);
    if (!runBmicCommand(identify, &controller, result) || !result.IsSuccess())
        return result;
    Common::string revision = Common::fromFixedField(identify.payload()->sRAMFirmwareRev, 4);
    const Common::string family = getControllerFirmwareFamily(controller.GetAttribute(ATTR_NAME_CONTROLLER_NAME));
    if (family == ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QEV_MOVRICK)
        revision = movrickVersion(revision);
    AttributeWriter(controller).text(ATTR_NAME_FIRMWARE_VERSION, revision);
    return result;
}

// The code name when the mask admits it; empty otherwise.
Common::string admittedName(const Common::string &key)
{
    const Common::string name = identifyController(key);
    return isControllerNameDiscoveryAllowed(name) ? name : Common::string();
}

void publishLocalAttributes(Schema::ArrayController &controller, const OSTREL_HOST_DEVICE_INFO &info)
{
    AttributeWriter writer(controller);
    writer.text(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL);
    writer.text(ATTR_NAME_BUS_TYPE, getBusTypeName(info.busType));
    if (info.bladeSlot != 255)
        writer.number(ATTR_NAME_BLADE_SLOT, info.bladeSlot);
    publishPciLocation(controller, info);
    publishSlotLocation(controller, info);
    publishBoardId(controller, boardIdOf(info));
    writer.text(ATTR_NAME_CONTROLLER_NAME, admittedName(controller.GetAttribute(ATTR_NAME_SUBSYSTEM_ID)));
}

// A local controller as the library and its replies describe it, named or not.
ControllerPtr buildLocalController(void *handle, const OSTREL_HOST_DEVICE_INFO &info)
{
    ConcreteBMICDevice probe(handle, 0, 32, 128);
    SenseControllerCommand<SenseSubsystemInformationTrait> subsystem(0, 0);
    const bool serialsRead = subsystem.execute(probe);
    const Common::string key =
        localControllerIdentityKey(handle, info, serialsRead ? subsystem.payload().get() : nullptr);
    // A controller that does not answer still gets the default limits: its buffer stays zero.
    IdentifyCommand identify(0, 0);
    const bool identified = identify.execute(probe);
    const unsigned short maxLogical = identify.payload()->wMaximumLogicalDevicesSupported;
    const unsigned short maxPhysical = identify.payload()->wMaximumPhysicalDevicesSupported;
    OstrelDeviceRecord record;
    record.handle = handle;
    ControllerPtr controller(new Schema::ArrayController(record, 0, maxLogical != 0 ? maxLogical : 32,
                                                         maxPhysical != 0 ? maxPhysical : 128, key));
    controller->SetIdentifyFlags(identify.payload());
    if (!identified)
        controller->markLimitsUnread();
    publishLocalAttributes(*controller, info);
    // Without its serial numbers the controller is known by where it sits, and the next discovery
    // that reads them finds another device: a write would act on one the tree then drops.
    if (!serialsRead)
        UnreadValueMark::Set(*controller, "controller serial numbers");
    return controller;
}

ControllerPtr buildRemoteController(Schema::StorageSystem &system, const OstrelDeviceRecord &path)
{
    IdentifyCommand identify(0, 0);
    identify.execute(system);
    Common::string key = path.name;
    if (path.hbaPort != 255)
        key += "_P" + Common::toString(static_cast<unsigned char>(path.hbaPort));
    ControllerPtr controller(
        new Schema::ArrayController(path, 1, system.getMaxLogicalDrives(), system.getMaxPhysicalDrives(), key));
    controller->SetIdentifyFlags(identify.payload());
    AttributeWriter writer(*controller);
    writer.text(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE);
    writer.text(ATTR_NAME_BUS_TYPE, system.GetBusType());
    writer.text(ATTR_NAME_CONTROLLER_NAME, admittedName(system.GetProductId()));
    return controller;
}

bool isNamed(const ControllerPtr &controller)
{
    return controller->HasAttribute(ATTR_NAME_CONTROLLER_NAME);
}

// What kept controllers that may be ours out of the list; null when nothing did. A library that is
// not ready or a controller that could not be read is not a machine without controllers: a caller
// that updates them must learn that some may be missing.
const char *unreadControllers(const ArrayControllerIterator &controllers)
{
    if (controllers.libraryNotReady())
        return ATTR_VALUE_OPERATION_FAILURE_REASON_LIBRARY_NOT_READY;
    if (controllers.unlistedCount() != 0)
        return ATTR_VALUE_OPERATION_FAILURE_REASON_CONTROLLER_NOT_LISTED;
    if (controllers.hostUnreadCount() != 0)
        return ATTR_VALUE_OPERATION_FAILURE_REASON_CONTROLLER_HOST_INFO_NOT_READ;
    if (controllers.unansweredCount() != 0)
        return ATTR_VALUE_OPERATION_FAILURE_REASON_CONTROLLER_NOT_ANSWERING;
    return nullptr;
}

} // namespace

DiscoverArrayController::DiscoverArrayController() : Core::DeviceOperation(7)
{
}

Common::string DiscoverArrayController::GetName()
{
    return OPERATION_DISCOVER_ARRAY_CONTROLLERS;
}

int DiscoverArrayController::GetKind()
{
    return KIND_DISCOVER;
}

Core::OperationReturn DiscoverArrayController::Visit(Schema::ModRoot &root)
{
    Core::OperationReturn result;
    const ArrayControllerIterator controllers;
    publishLibraryVersion(root);
    // A controller that could not be read is reported, and a later one read well does not hide it.
    if (const char *reason = unreadControllers(controllers)) {
        result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
        Core::AttributePublisher::PublishAttribute(result, Core::Attribute(ATTR_NAME_OPERATION_FAILURE_REASON, reason));
    }
    for (void *handle : controllers) {
        ControllerPtr controller = buildLocalController(handle, controllers.getHostDeviceInfo(handle));
        if (!isNamed(controller))
            continue;
        const Core::OperationReturn read = readFirmwareVersion(*controller);
        if (result.IsSuccess())
            result = read;
        Publish(&root, controller);
    }
    return result;
}

Core::OperationReturn DiscoverArrayController::Visit(Schema::StorageSystem &system)
{
    Core::OperationReturn result;
    for (const OstrelDeviceRecord &path : system.GetDeviceRecords()) {
        ControllerPtr controller = buildRemoteController(system, path);
        if (!isNamed(controller))
            continue;
        result = readFirmwareVersion(*controller);
        if (path.hbaPort != 255)
            AttributeWriter(*controller).number(ATTR_NAME_HBA_PORT, path.hbaPort);
        Publish(&system, controller);
    }
    return result;
}

} // namespace Operations
