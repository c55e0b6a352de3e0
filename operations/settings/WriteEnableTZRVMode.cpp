/*
 * Switches TZRV mode on for one tape drive after switching it off wherever the device tree still
 * offers the disable operation. That operation's filter thus doubles as the test for which drives
 * are in the mode.
 */
#include "operations/settings/WriteEnableTZRVMode.h"

#include "operations/settings/TZRVModeFilter.h"
#include "operations/settings/TZRVModePage.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/DriveVocabulary.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "schema/TapeDrive.h"

namespace Operations {
namespace {

// The disable operation is offered only where the mode is on, so these are the drives in it.
Core::DeviceList drivesInTheMode(Schema::TapeDrive &tape)
{
    Core::DeviceList found;
    // Climbs to the root first so that the search down covers the whole tree, not just this
    // drive's neighbours. Without a root the list is empty and nothing is disabled beforehand.
    Core::DeviceFinder up(tape.GetParent());
    up.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_MOD_ROOT));
    const Core::DevicePtr root = up.FindFirst(Core::DeviceFinder::SCOPE_ANCESTORS);
    if (root.get() == nullptr)
        return found;
    Core::DeviceFinder down(root);
    down.AddOperation(OPERATION_WRITE_DISABLE_TZRV_MODE);
    down.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return found;
}

} // namespace

WriteEnableTZRVMode::WriteEnableTZRVMode() : Core::DeviceOperation(7)
{
}

Common::string WriteEnableTZRVMode::GetName()
{
    return OPERATION_WRITE_ENABLE_TZRV_MODE;
}

int WriteEnableTZRVMode::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteEnableTZRVMode::pFilterImpl() const
{
    return Core::FilterPtr(
        new TZRVModeFilter(ATTR_VALUE_TZRV_MODE_SUPPORTED_DISABLED, ATTR_VALUE_UNAVAILABLE_REASON_TZRV_IS_ENABLED));
}

Core::OperationReturn WriteEnableTZRVMode::Visit(Schema::TapeDrive &tape)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    for (const Core::DevicePtr &other : drivesInTheMode(tape)) {
        result = other->Perform(other->GetOperation(OPERATION_WRITE_DISABLE_TZRV_MODE));
        // The first failure ends the operation before this drive is enabled. If the second of
        // three drives fails, the first stays off and the third is not tried.
        if (!result.IsSuccess())
            return result;
    }
    sendTZRVMode(tape, true, result);
    return result;
}

} // namespace Operations
