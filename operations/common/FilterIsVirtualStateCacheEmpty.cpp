/*
 * Asks the handle of the device's controller how many writes are pending and refuses the operation
 * only on a successful, non-zero answer.
 */
#include "operations/common/FilterIsVirtualStateCacheEmpty.h"

#include "operations/common/Vocabulary.h"

#include "core/Device.h"
#include "platform/ostrel/include/ostrel.h"
#include "schema/FindController.h"
#include "transport/ConcreteBMICDevice.h"
#include "transport/cache/CachedOstrelVirtualState.h"

Core::FilterReturn FilterIsVirtualStateCacheEmpty::Evaluate(Core::DevicePtr device)
{
    // This local pointer holds the controller for the whole call, because facet is a raw pointer
    // into the same object.
    const Core::DevicePtr controller = Schema::FindController(device);
    auto *facet = dynamic_cast<ConcreteBMICDevice *>(controller.get());
    if (facet == nullptr)
        return Core::FilterReturn();
    uint16_t pending = 0;
    if (CachedOstrelHasPendingWrites(facet->getHandle(), &pending) == OSTREL_STATUS_SUCCESS && pending != 0)
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_VIRTUAL_STATE_HAS_UNSAVED_COMMANDS);
    return Core::FilterReturn();
}
