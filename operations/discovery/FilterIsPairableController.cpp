/*
 * Refuses a device that is not an array controller, or whose controller name is the one excluded
 * model; any other device keeps the answer as constructed.
 */
#include "operations/discovery/FilterIsPairableController.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/Vocabulary.h"

#include "core/Device.h"

Core::FilterReturn FilterIsPairableController::Evaluate(Core::DevicePtr device)
{
    Core::FilterReturn answer;
    if (!device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER) ||
        device->HasAttributeValue(ATTR_NAME_CONTROLLER_NAME, ATTR_VALUE_CONTROLLER_NAME_MORVANE))
        answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
    return answer;
}
