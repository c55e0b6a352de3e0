/*
 * Tells an array controller to disable its partner with a single command that transfers no data,
 * and decides where that is offered. Most of the logic sits in the filter, which tests location,
 * the virtual state cache, redundant state and command support, and answers with the first reason
 * that applies. The visit repeats none of these tests, so a new condition belongs in the filter.
 */
#include "operations/settings/WriteDisableOtherController.h"

#include "operations/settings/RedundancyVocabulary.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FilterIsVirtualStateCacheEmpty.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/WriteCommandTraits.h"
#include "core/Device.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/ArrayController.h"
#include "schema/FindController.h"

namespace Operations {
namespace {

// Firmware from which controllers of one name, or of one storage system, take the command
// without saying so; compared as the single-precision numbers the versions read as.
constexpr float kDolvaneElVersion = 4.42f;
constexpr float kNeskOrraVersion = 4.86f;

bool isActiveOrPrimary(const Core::DevicePtr &device)
{
    return device->HasAttributeValue(ATTR_NAME_REDUNDANT_STATE, ATTR_VALUE_REDUNDANT_STATE_ACTIVE) ||
           device->HasAttributeValue(ATTR_NAME_REDUNDANT_STATE, ATTR_VALUE_REDUNDANT_STATE_PRIMARY);
}

bool supportsDisableOther(const Core::DevicePtr &device)
{
    // An explicit TRUE settles the question. Another value, or none, falls through to the firmware
    // rules below and does not by itself rule support out.
    if (device->HasAttributeValue(ATTR_NAME_SUPPORTS_DISABLE_OTHER_CONTROLLER,
                                  ATTR_VALUE_SUPPORTS_DISABLE_OTHER_CONTROLLER_TRUE))
        return true;
    const Core::DevicePtr storageSystem = Schema::FindController(device);
    // Both names and the version must be present although each rule uses only one name: a
    // DOLVANE_EL controller under a storage system without a name is not supported.
    if (storageSystem.get() == nullptr || !storageSystem->HasAttribute(ATTR_NAME_STORAGE_SYSTEM_NAME) ||
        !device->HasAttribute(ATTR_NAME_FIRMWARE_VERSION) || !device->HasAttribute(ATTR_NAME_CONTROLLER_NAME))
        return false;
    const float version = Common::toFloat(device->GetAttribute(ATTR_NAME_FIRMWARE_VERSION));
    // Each name has its own minimum, itself included. Version 4.50 is enough for the controller
    // name but not for the storage-system name.
    return (device->HasAttributeValue(ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_DOLVANE_EL) &&
            version >= kDolvaneElVersion) ||
           (storageSystem->HasAttributeValue(ATTR_NAME_STORAGE_SYSTEM_NAME, ATTR_VALUE_STORAGE_SYSTEM_NAME_NESK_ORRA) &&
            version >= kNeskOrraVersion);
}

class WriteDisableOtherControllerFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        // Evaluated first but answered second, so a local controller gets "not applicable" even
        // when this filter also refuses it.
        const Core::FilterReturn pending = FilterIsVirtualStateCacheEmpty().Apply(device);
        if (device->HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        if (!pending.IsAvailable())
            return pending;
        // Tested before the state's value, or a controller without redundancy would be reported as
        // merely not active or primary.
        if (!device->HasAttribute(ATTR_NAME_REDUNDANT_STATE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_CONTROLLER_NOT_REDUNDANT);
        if (!isActiveOrPrimary(device))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_ACTIVE_OR_PRIMARY_ARRAY_CONTROLLER);
        if (!supportsDisableOther(device))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_DISABLE_OTHER_NOT_SUPPORTED);
        return Core::FilterReturn();
    }
};

} // namespace

WriteDisableOtherController::WriteDisableOtherController() : Core::DeviceOperation(7)
{
}

Common::string WriteDisableOtherController::GetName()
{
    return OPERATION_WRITE_DISABLE_OTHER_CONTROLLER;
}

int WriteDisableOtherController::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteDisableOtherController::pFilterImpl() const
{
    return Core::FilterPtr(new WriteDisableOtherControllerFilter());
}

Core::OperationReturn WriteDisableOtherController::Visit(Schema::ArrayController &controller)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    NoTransferControllerCommand<DisableOtherControllerTrait> command(0, 0);
    // The preset success is only a starting value; the command's outcome comes back through
    // result.
    runBmicCommand(command, &controller, result);
    return result;
}

} // namespace Operations
