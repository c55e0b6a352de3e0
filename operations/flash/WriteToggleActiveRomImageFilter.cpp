/*
 * Offers the ROM toggle after three tests: the cache, the controller's status and its recovery ROM
 * support.
 */
#include "operations/flash/WriteToggleActiveRomImageFilter.h"

#include "operations/flash/ControllerFlashVocabulary.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/FilterControllerStatus.h"
#include "operations/common/FilterIsVirtualStateCacheEmpty.h"

#include "core/Device.h"

Core::FilterReturn WriteToggleActiveRomImageFilter::Evaluate(Core::DevicePtr device)
{
    Core::FilterReturn answer = FilterIsVirtualStateCacheEmpty().Evaluate(device);
    // Each later test runs only while the answer is still available, so the first refusal keeps
    // its reason.
    if (answer.IsAvailable())
        answer = FilterControllerStatus().Evaluate(device);
    // Only an explicit false refuses; the attribute is private and may be absent.
    if (answer.IsAvailable() &&
        device->HasPrivateAttributeValue(ATTR_NAME_RECOVERY_ROM_SUPPORTED, ATTR_VALUE_RECOVERY_ROM_SUPPORTED_FALSE))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_RECOVERY_ROM_NOT_SUPPORTED);
    return answer;
}
