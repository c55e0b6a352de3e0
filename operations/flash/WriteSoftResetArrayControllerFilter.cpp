/*
 * Offers the soft reset by two tests in a row, the cache first and the controller's state second.
 */
#include "operations/flash/WriteSoftResetArrayControllerFilter.h"

#include "operations/common/Vocabulary.h"
#include "operations/common/FilterIsVirtualStateCacheEmpty.h"

#include "core/Device.h"
#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"

Core::FilterReturn WriteSoftResetArrayControllerFilter::Evaluate(Core::DevicePtr device)
{
    Core::FilterReturn answer = FilterIsVirtualStateCacheEmpty().Evaluate(device);
    if (!answer.IsAvailable())
        return answer;
    if (!device->HasAttribute(ATTR_NAME_CONTROLLER_STATE) ||
        device->HasAttributeValue(ATTR_NAME_CONTROLLER_STATE, ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_NOT_PRESENT))
        return answer;
    // A fresh return replaces the available answer, and its reason is the general unknown one, not
    // one that names the state.
    return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN);
}
