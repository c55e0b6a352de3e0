/*
 * Decides whether a running or finished erase can be acted on, with one flag set by the derived
 * filter to tell the two cases apart. The general write tests come first, then the drive's erase
 * status, and the first refusal is the answer. The device must not be null, as it is used without
 * a test.
 */
#include "operations/settings/EraseControlFilter.h"

#include "operations/settings/DeviceVocabulary.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/common/FilterIsVirtualStateCacheEmpty.h"
#include "operations/common/StorageVocabulary.h"

#include "core/Device.h"

namespace Operations {

Core::FilterReturn EraseControlFilter::WriteAllowed(const Core::DevicePtr &device)
{
    if (device->HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
    Core::FilterReturn answer = FilterControllerStatus().Evaluate(device);
    if (!answer.IsAvailable())
        return answer;
    return FilterIsVirtualStateCacheEmpty().Evaluate(device);
}

Core::FilterReturn EraseControlFilter::Evaluate(Core::DevicePtr device)
{
    Core::FilterReturn answer = WriteAllowed(device);
    if (!answer.IsAvailable())
        return answer;
    if (!device->HasAttribute(ATTR_NAME_ERASE_STATUS))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_DRIVE_ERASE_NOT_RUNNING);
    // Only the completed value counts as completed; a drive with another erase status passes the
    // filter made for before completion and is refused by the one for after it.
    const bool completed = device->HasAttributeValue(ATTR_NAME_ERASE_STATUS, ATTR_VALUE_ERASE_STATUS_COMPLETED);
    if (!afterCompletion_ && completed)
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_DRIVE_ERASE_COMPLETED);
    if (afterCompletion_ && !completed)
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_DRIVE_ERASE_NOT_YET_COMPLETED);
    return answer;
}

} // namespace Operations
