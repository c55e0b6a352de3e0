/*
 * Switches one bit of the controller parameters and reports its state. The filter decides whether
 * the operation is offered, GetCapability takes the present state from the device's attribute, and
 * both Visit overloads share one template that hands an edit function to editControllerParameters.
 */
#include "operations/settings/WriteSetDriveWriteCache.h"

#include "operations/settings/EditControllerParameters.h"
#include "operations/settings/ConfiguredControllerChain.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ControllerVocabulary.h"

#include "core/Device.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "schema/ArrayController.h"
#include "schema/StorageSystem.h"

namespace Operations {
namespace {

// Or-ing this mask in sets the bit, and and-ing its complement clears it; the other seven bits
// stay. Clearing turns 0x05 into 0x04, for example.
constexpr unsigned char kDriveWriteCacheBit = 0x01; // of bDriveConfigurationFlags

class WriteSetDriveWriteCacheFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        // A refusal from the shared check is returned with its own reason, so the attribute is
        // tested only on a device that passed it.
        const Core::FilterReturn configured = configuredControllerInOrder(device);
        if (!configured.IsAvailable())
            return configured;
        if (!device->HasAttribute(ATTR_NAME_DRIVE_WRITE_CACHE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        return Core::FilterReturn();
    }
};

} // namespace

WriteSetDriveWriteCache::WriteSetDriveWriteCache() : Core::DeviceOperation(7)
{
}

Common::string WriteSetDriveWriteCache::GetName()
{
    return OPERATION_WRITE_SET_DRIVE_WRITE_CACHE;
}

int WriteSetDriveWriteCache::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteSetDriveWriteCache::pFilterImpl() const
{
    return Core::FilterPtr(new WriteSetDriveWriteCacheFilter());
}

Core::CapabilityPtr WriteSetDriveWriteCache::GetCapability(Core::DevicePtr device)
{
    // Anything but the enabled value counts as disabled, so one of the two values is always marked
    // as present.
    const bool enabled = device->HasAttributeValue(ATTR_NAME_DRIVE_WRITE_CACHE, ATTR_VALUE_DRIVE_WRITE_CACHE_ENABLED);
    Core::CapabilityPtr root(new Core::Capability());
    Core::CapabilityPtr argument = closedTextArgument(ATTR_NAME_DRIVE_WRITE_CACHE);
    PublishCapability(argument.get(), argumentValue(ATTR_VALUE_DRIVE_WRITE_CACHE_ENABLED, false, enabled));
    PublishCapability(argument.get(), argumentValue(ATTR_VALUE_DRIVE_WRITE_CACHE_DISABLED, true, !enabled));
    PublishCapability(root.get(), argument);
    return root;
}

template <class Device>
Core::OperationReturn WriteSetDriveWriteCache::setDriveWriteCache(Device &device)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // Worked out before the edit and captured by value, so the edit function does not depend on
    // the operation object.
    const bool enable = HasArgumentValue(ATTR_NAME_DRIVE_WRITE_CACHE, ATTR_VALUE_DRIVE_WRITE_CACHE_ENABLED);
    editControllerParameters(device, result, [enable](_CONTROLLER_PARAMETERS &parameters) {
        if (enable)
            parameters.bDriveConfigurationFlags |= kDriveWriteCacheBit;
        else
            parameters.bDriveConfigurationFlags &= static_cast<unsigned char>(~kDriveWriteCacheBit);
        // Returning true asks for the parameters to be written back, even when the bit already had
        // the wanted value.
        return true;
    });
    return result;
}

Core::OperationReturn WriteSetDriveWriteCache::Visit(Schema::StorageSystem &storageSystem)
{
    return setDriveWriteCache(storageSystem);
}

Core::OperationReturn WriteSetDriveWriteCache::Visit(Schema::ArrayController &controller)
{
    return setDriveWriteCache(controller);
}

} // namespace Operations
