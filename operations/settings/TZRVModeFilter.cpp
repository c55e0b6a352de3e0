/*
 * Checks that the mode attribute is present before comparing its value, so a drive without it gets
 * the unsupported reason and not the caller's; a match returns a result without a reason.
 */
#include "operations/settings/TZRVModeFilter.h"

#include "operations/settings/Vocabulary.h"

#include "operations/common/DriveVocabulary.h"

#include "core/Device.h"

namespace Operations {

Core::FilterReturn TZRVModeFilter::Evaluate(Core::DevicePtr device)
{
    if (!device->HasAttribute(ATTR_NAME_TZRV_MODE))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_TZRV_NOT_SUPPORTED);
    if (!device->HasAttributeValue(ATTR_NAME_TZRV_MODE, required_))
        return Core::FilterReturn(reason_);
    return Core::FilterReturn();
}

} // namespace Operations
