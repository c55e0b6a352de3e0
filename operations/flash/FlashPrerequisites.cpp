/*
 * Chains two availability filters over one device: the controller status filter runs, and replaces
 * the first answer, only when the cache filter answers available.
 */
#include "operations/flash/FlashPrerequisites.h"

#include "operations/common/FilterControllerStatus.h"
#include "operations/common/FilterIsVirtualStateCacheEmpty.h"

#include "core/Device.h"

Core::FilterReturn evaluateFlashPrerequisites(const Core::DevicePtr &device)
{
    Core::FilterReturn answer = FilterIsVirtualStateCacheEmpty().Evaluate(device);
    if (answer.IsAvailable())
        answer = FilterControllerStatus().Evaluate(device);
    return answer;
}
