/*
 * Rebuilds the part of the device tree below a device, to the depth the caller's argument names.
 * The filter decides which devices offer the operation, GetCapability tells which depths each may
 * choose, and Visit turns the chosen depth into calls on the device. The physical depth goes
 * through RediscoverDevicesOfType once per device type. Failures are gathered into one flag, so
 * the caller learns only whether everything worked, not which step failed.
 */
#include "operations/settings/WriteStorageReenumerate.h"

#include "operations/settings/LogicalReenumeratePredicate.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/common/OperationVocabulary.h"

#include "core/Device.h"
#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "schema/StorageSystem.h"

namespace Operations {
namespace {

bool isStorageSystem(const Core::Device &device)
{
    return device.HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM);
}

class WriteStorageReenumerateFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        // A storage system qualifies by its type alone; the location and controller status tests
        // below apply to the other devices.
        if (isStorageSystem(*device))
            return Core::FilterReturn();
        // The controller status is evaluated only for a local device, because the first test cuts
        // the second short.
        if (device->HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL) &&
            FilterControllerStatus().Evaluate(device).IsAvailable())
            return Core::FilterReturn();
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN);
    }
};

// Every step runs whatever the earlier ones gave.
bool reenumeratePhysically(const Core::DevicePtr &device)
{
    bool succeeded = AllSucceeded(device->Refresh());
    // An array controller fails this cast and skips the block, so for it only the refresh and the
    // enclosure step run.
    if (auto *system = dynamic_cast<Schema::StorageSystem *>(device.get())) {
        // The call stands left of the && so that it runs even when succeeded is already false;
        // swapping the operands would skip it after a failure.
        succeeded = system->RefreshDeviceRecords().IsSuccess() && succeeded;
        succeeded = WriteStorageReenumerate::RediscoverDevicesOfType(device, ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
                                                                     OPERATION_DISCOVER_ARRAY_CONTROLLERS) &&
                    succeeded;
    }
    return WriteStorageReenumerate::RediscoverDevicesOfType(device, ATTR_VALUE_TYPE_STORAGE_ENCLOSURE,
                                                            OPERATION_DISCOVER_STORAGE_ENCLOSURES) &&
           succeeded;
}

} // namespace

bool AllSucceeded(const Core::OperationReturnList &results)
{
    for (const Core::OperationReturn &result : results)
        if (!result.IsSuccess())
            return false;
    return true;
}

WriteStorageReenumerate::WriteStorageReenumerate() : Core::DeviceOperation(7)
{
}

Common::string WriteStorageReenumerate::GetName()
{
    return OPERATION_WRITE_REENUMERATE;
}

int WriteStorageReenumerate::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteStorageReenumerate::pFilterImpl() const
{
    return Core::FilterPtr(new WriteStorageReenumerateFilter());
}

Core::CapabilityPtr WriteStorageReenumerate::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    Core::CapabilityPtr depth = closedTextArgument(ATTR_NAME_REENUMERATE_TYPE);
    // The default depth is offered on every device, the other two only on a storage system or an
    // array controller.
    PublishCapability(depth.get(), argumentValue(ATTR_VALUE_REENUMERATE_TYPE_DEFAULT, true));
    if (isStorageSystem(*device) || device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER)) {
        PublishCapability(depth.get(), argumentValue(ATTR_VALUE_REENUMERATE_TYPE_LOGICAL, false));
        PublishCapability(depth.get(), argumentValue(ATTR_VALUE_REENUMERATE_TYPE_PHYSICAL, false));
    }
    PublishCapability(root.get(), depth);
    return root;
}

Core::OperationReturn WriteStorageReenumerate::Visit(Core::Device *device)
{
    // The helpers take a DevicePtr, and holding one here keeps the device alive while its subtree
    // is rebuilt.
    const Core::DevicePtr self = device->GetSharedThis();
    const Common::string depth = GetArgument(ATTR_NAME_REENUMERATE_TYPE);
    bool succeeded = true;
    if (depth == ATTR_VALUE_REENUMERATE_TYPE_LOGICAL)
        succeeded = AllSucceeded(self->Reenumerate(LogicalReenumeratePredicate()));
    else if (depth == ATTR_VALUE_REENUMERATE_TYPE_PHYSICAL)
        succeeded = reenumeratePhysically(self);
    else
        succeeded = AllSucceeded(self->Reenumerate(Core::Device::ReenumeratePredicate()));
    return Core::OperationReturn(Common::string(succeeded ? ATTR_VALUE_STATUS_SUCCESS : ATTR_VALUE_STATUS_FAILURE));
}

bool WriteStorageReenumerate::RediscoverDevicesOfType(const Core::DevicePtr &device, const Common::string &type,
                                                      const Common::string &operationName)
{
    bool succeeded = true;
    // A device without the named operation is no failure: the discovery is skipped and the devices
    // already in the tree are still reenumerated.
    if (device->HasOperation(operationName))
        succeeded = device->Perform(device->GetOperation(operationName)).IsSuccess();
    if (!succeeded)
        return false;
    Core::DeviceFinder finder(device);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, type));
    Core::DeviceList found;
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    // One failure does not end the loop: if the second of three devices fails, the third is still
    // reenumerated and the answer is false.
    for (const Core::DevicePtr &each : found)
        succeeded = AllSucceeded(each->Reenumerate(Core::Device::ReenumeratePredicate())) && succeeded;
    return succeeded;
}

} // namespace Operations
