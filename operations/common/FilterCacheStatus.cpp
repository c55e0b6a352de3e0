/*
 * Makes an operation available only if the cache status is acceptable on the array controllers the
 * device reaches. The first controller that fails the test decides the answer, and a default
 * FilterReturn means none did.
 */
#include "operations/common/FilterCacheStatus.h"

#include "operations/common/ArrayControllersUnder.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/Vocabulary.h"

#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"

namespace {

bool cachesWell(const Core::DevicePtr &controller)
{
    return controller->HasAttributeValue(ATTR_NAME_CACHE_STATUS, ATTR_VALUE_CACHE_STATUS_OK) ||
           controller->HasAttributeValue(ATTR_NAME_CACHE_STATUS, ATTR_VALUE_CACHE_STATUS_NOT_CONFIGURED);
}

} // namespace

Core::FilterReturn FilterCacheStatus::Evaluate(Core::DevicePtr device)
{
    const Core::DeviceList controllers = arrayControllersUnder(device);
    // Tested separately because the loop below would let an empty list pass.
    if (controllers.empty())
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_YET_DISCOVERED);
    for (const Core::DevicePtr &controller : controllers) {
        // Controllers marked not present are skipped whatever their cache status, so a list of
        // only such controllers passes.
        if (controller->HasAttributeValue(ATTR_NAME_CONTROLLER_STATE,
                                          ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_NOT_PRESENT))
            continue;
        if (!cachesWell(controller))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_CACHE_STATUS_NOT_OK);
    }
    return Core::FilterReturn();
}
