/*
 * Runs the shared cache filter first and returns its refusal as it stands, so the controller state
 * is tested only on a device that passed it.
 */
#include "operations/flash/WriteFlashArrayControllerFirmwareFilter.h"

#include "operations/common/Vocabulary.h"
#include "operations/common/FilterIsVirtualStateCacheEmpty.h"

#include "core/Device.h"
#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"

Core::FilterReturn WriteFlashArrayControllerFirmwareFilter::Evaluate(Core::DevicePtr device)
{
    Core::FilterReturn answer = FilterIsVirtualStateCacheEmpty().Evaluate(device);
    if (!answer.IsAvailable())
        return answer;
    if (device->HasAttributeValue(ATTR_NAME_CONTROLLER_STATE, ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_NOT_PRESENT))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_UNKNOWN);
    // This is the cache filter's own answer, known to be available here.
    return answer;
}
