/*
 * Returns a controller to an empty configuration and decides when that may be offered. Both Visit
 * overloads hand their device to one helper, which runs the reset, the removal and the marking in
 * that order and returns the first result that is not a success. The filter chains three checks
 * and answers with the first refusal, so the reason a caller sees belongs to the check that
 * failed.
 */
#include "operations/configuration/WriteClearConfiguration.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/Vocabulary.h"
#include "operations/configuration/ApplyControllerDefaults.h"
#include "operations/configuration/FilterConfiguredController.h"
#include "operations/configuration/LogicalDriveRemoval.h"
#include "operations/configuration/Vocabulary.h"
#include "operations/discovery/FilterControllerStatusHBAMode.h"

#include "core/DeviceFinder.h"
#include "core/Filter.h"
#include "core/Vocabulary.h"
#include "schema/Array.h"
#include "schema/ArrayController.h"
#include "schema/StorageSystem.h"
#include "schema/Vocabulary.h"

namespace Operations {
namespace {

class DeleteableConfigurationFilter : public Core::Filter {
public:
    Core::FilterReturn Evaluate(Core::DevicePtr device) override
    {
        // The location is tested first, so a remote controller is refused as not applicable
        // whatever its configuration or mode.
        if (device->HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        const Core::FilterReturn configured = FilterConfiguredController().Evaluate(device);
        if (!configured.IsAvailable())
            return configured;
        return FilterControllerStatusHBAMode().Evaluate(device);
    }
};

void markArraysPending(const Core::DevicePtr &controller)
{
    // The search covers all descendants, so an array need not be a direct child of the device the
    // operation was performed on.
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY));
    Core::DeviceList arrays;
    finder.FindAll(arrays, Core::DeviceFinder::SCOPE_DESCENDANTS);
    for (const Core::DevicePtr &each : arrays)
        if (auto *array = dynamic_cast<Schema::Array *>(each.get()))
            array->SetPending(true);
}

Core::OperationReturn clearConfiguration(Core::Device &device)
{
    const Core::DevicePtr controller = device.GetSharedThis();
    Core::OperationReturn result = ApplyControllerDefaults(controller);
    if (!result.IsSuccess())
        return result;
    result = Schema::RemoveLogicalDrives(controller);
    // Arrays are marked only after the removal succeeded; after a failed one, some of them may
    // still hold logical drives.
    if (result.IsSuccess())
        markArraysPending(controller);
    return result;
}

} // namespace

WriteClearConfiguration::WriteClearConfiguration() : Core::DeviceOperation(7)
{
}

Core::OperationReturn WriteClearConfiguration::Visit(Schema::StorageSystem &storageSystem)
{
    return clearConfiguration(storageSystem);
}

Core::OperationReturn WriteClearConfiguration::Visit(Schema::ArrayController &controller)
{
    return clearConfiguration(controller);
}

Common::string WriteClearConfiguration::GetName()
{
    return OPERATION_WRITE_CLEAR_CONFIGURATION;
}

int WriteClearConfiguration::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteClearConfiguration::pFilterImpl() const
{
    return Core::FilterPtr(new DeleteableConfigurationFilter());
}

} // namespace Operations
