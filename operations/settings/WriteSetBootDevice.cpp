/*
 * Puts a chosen boot device at the front of the boot device order in the system ROM. GetCapability
 * lists the names from IplOrder as the permitted values, and Visit takes one such name, loads the
 * order and asks IplOrder to move it to the front. Both work on the root device, so neither looks
 * at the device passed in.
 */
#include "operations/settings/WriteSetBootDevice.h"

#include "operations/settings/BootVocabulary.h"
#include "operations/settings/IplOrder.h"
#include "operations/settings/SystemRomVariables.h"
#include "operations/settings/UnreadRomTable.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/discovery/switches/CapabilityMask.h"

#include "core/Device.h"
#include "core/Filter.h"
#include "core/Capability.h"
#include "core/Vocabulary.h"

namespace Operations {
namespace {

class WriteSetBootDeviceFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr) override
    {
        // Either condition alone is enough to withdraw the operation, and both give the same
        // reason.
        if (!Collection::IsHealthDriverPresent() || !IsCapabilityMaskExperimental())
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED);
        return Core::FilterReturn();
    }
};

} // namespace

WriteSetBootDevice::WriteSetBootDevice() : Core::DeviceOperation(7)
{
}

Common::string WriteSetBootDevice::GetName()
{
    return OPERATION_WRITE_SET_BOOT_DEVICE;
}

int WriteSetBootDevice::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteSetBootDevice::pFilterImpl() const
{
    return Core::FilterPtr(new WriteSetBootDeviceFilter());
}

Core::CapabilityPtr WriteSetBootDevice::GetCapability(Core::DevicePtr)
{
    Core::CapabilityPtr root(new Core::Capability());
    Core::CapabilityPtr argument = closedTextArgument(ATTR_NAME_BOOT_DEVICE_ORDER);
    // True only for the first pass of the loop: three names are published as current, not current,
    // not current. An empty list leaves the argument without values.
    bool first = true;
    // One instance per device in boot order, two of one type included: the first is current.
    for (const Common::string &name : Collection::IplOrder::ListNames()) {
        argument->AppendCapability(argumentValue(Core::AttributeValue(name), false, first));
        first = false;
    }
    PublishCapability(root.get(), argument);
    return root;
}

Core::OperationReturn WriteSetBootDevice::Visit(Schema::ModRoot &)
{
    // Tested ahead of the argument, so with both the driver and the argument missing the status is
    // failure, not argument missing.
    if (!Collection::IsHealthDriverPresent())
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    if (!HasArgument(ATTR_NAME_BOOT_DEVICE_ORDER))
        return Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_ARGUMENT_MISSING));
    // The order has to be loaded before the move. Null means success; otherwise the text says why
    // and nothing is moved.
    if (const char *unread = Collection::IplOrder::Load())
        return UnreadRomTable(unread);
    const bool moved = Collection::IplOrder::MoveToFront(GetArgument(ATTR_NAME_BOOT_DEVICE_ORDER));
    return Core::OperationReturn(Common::string(moved ? ATTR_VALUE_STATUS_SUCCESS : ATTR_VALUE_STATUS_FAILURE));
}

} // namespace Operations
