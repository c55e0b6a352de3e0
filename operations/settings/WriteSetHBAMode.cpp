/*
 * Turns a pair of bits in the controller parameters on or off together. The filter judges support
 * on an array controller found below the device's controller, while GetCapability tests the very
 * device it is given. Visit leaves the parameter handling to editControllerParameters and supplies
 * just the change.
 */
#include "operations/settings/WriteSetHBAMode.h"

#include "operations/settings/BootVocabulary.h"
#include "operations/settings/EditControllerParameters.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/common/ControllerVocabulary.h"

#include "core/Device.h"
#include "core/DeviceFinder.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "schema/ArrayController.h"
#include "schema/FindController.h"

namespace Operations {
namespace {

// Bits 2 and 3, which are set and cleared as a pair: 0x01 becomes 0x0D when enabled and 0x01 again
// when disabled.
constexpr unsigned char kHbaModeBits = 0x0C; // of bNVRAMFlags

bool supportsHbaMode(const Core::DevicePtr &device)
{
    // The null test comes first because the filter passes an empty pointer when its search finds
    // nothing.
    return device.get() != nullptr &&
           device->HasAttributeValue(ATTR_NAME_HBA_MODE_SUPPORTED, ATTR_VALUE_HBA_MODE_SUPPORTED_TRUE);
}

class WriteSetHBAModeFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        const Core::DevicePtr controller = Schema::FindController(device);
        Core::DevicePtr arrayController;
        if (controller.get() != nullptr) {
            Core::DeviceFinder finder(controller);
            finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
            arrayController = finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
        }
        // No controller, no array controller below it and no reported support all end in this one
        // reason.
        if (!supportsHbaMode(arrayController))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED);
        return Core::FilterReturn();
    }
};

} // namespace

WriteSetHBAMode::WriteSetHBAMode() : Core::DeviceOperation(7)
{
}

Common::string WriteSetHBAMode::GetName()
{
    return OPERATION_WRITE_SET_HBA_MODE;
}

int WriteSetHBAMode::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteSetHBAMode::pFilterImpl() const
{
    return Core::FilterPtr(new WriteSetHBAModeFilter());
}

Core::CapabilityPtr WriteSetHBAMode::GetCapability(Core::DevicePtr device)
{
    Core::CapabilityPtr root(new Core::Capability());
    // Without support the root goes back with no argument in it, so callers must not count on
    // finding one.
    if (!supportsHbaMode(device))
        return root;
    // The state is read from a different attribute than the one that names the argument.
    const bool enabled = device->HasAttributeValue(ATTR_NAME_HBA_MODE_ENABLED, ATTR_VALUE_HBA_MODE_ENABLED_TRUE);
    Core::CapabilityPtr argument = closedTextArgument(ATTR_NAME_HBA_MODE);
    PublishCapability(argument.get(), argumentValue(ATTR_VALUE_HBA_MODE_ENABLE, false, enabled));
    PublishCapability(argument.get(), argumentValue(ATTR_VALUE_HBA_MODE_DISABLE, true, !enabled));
    PublishCapability(root.get(), argument);
    return root;
}

Core::OperationReturn WriteSetHBAMode::Visit(Schema::ArrayController &controller)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    editControllerParameters(controller, result, [this](_CONTROLLER_PARAMETERS &parameters) {
        // Returning false leaves the parameters unwritten, and a missing argument is not reported
        // as an error.
        if (!HasArgument(ATTR_NAME_HBA_MODE))
            return false;
        // Any text but the enable value disables, as a choice argument reads.
        if (GetArgument(ATTR_NAME_HBA_MODE) == ATTR_VALUE_HBA_MODE_ENABLE)
            parameters.bNVRAMFlags |= kHbaModeBits;
        else
            parameters.bNVRAMFlags &= static_cast<unsigned char>(~kHbaModeBits);
        return true;
    });
    return result;
}

} // namespace Operations
