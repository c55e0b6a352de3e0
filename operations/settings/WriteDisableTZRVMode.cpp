/*
 * Switches TZRV mode off on one tape drive, and is available only while the drive reports the mode
 * as enabled; the enable operation runs this one on other drives before it switches its own on.
 */
#include "operations/settings/WriteDisableTZRVMode.h"

#include "operations/settings/TZRVModeFilter.h"
#include "operations/settings/TZRVModePage.h"
#include "operations/settings/Vocabulary.h"

#include "operations/common/DriveVocabulary.h"

#include "core/Vocabulary.h"
#include "schema/TapeDrive.h"

namespace Operations {

WriteDisableTZRVMode::WriteDisableTZRVMode() : Core::DeviceOperation(7)
{
}

Common::string WriteDisableTZRVMode::GetName()
{
    return OPERATION_WRITE_DISABLE_TZRV_MODE;
}

int WriteDisableTZRVMode::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteDisableTZRVMode::pFilterImpl() const
{
    // The first value is the state the drive must report, the second the reason given otherwise.
    return Core::FilterPtr(
        new TZRVModeFilter(ATTR_VALUE_TZRV_MODE_SUPPORTED_ENABLED, ATTR_VALUE_UNAVAILABLE_REASON_TZRV_IS_DISABLED));
}

Core::OperationReturn WriteDisableTZRVMode::Visit(Schema::TapeDrive &tape)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    sendTZRVMode(tape, false, result);
    return result;
}

} // namespace Operations
