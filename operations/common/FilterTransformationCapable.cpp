/*
 * Runs three tests in a fixed order, and the first that fails supplies the reason: a transforming
 * array, an unconfigured device, then a controller without transformation cache. A device that
 * fails several therefore reports only the earliest.
 */
#include "operations/common/FilterTransformationCapable.h"

#include "operations/common/ArrayControllersUnder.h"
#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/common/TreeSearches.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/Vocabulary.h"

#include "core/Vocabulary.h"
#include "schema/Vocabulary.h"

namespace {

bool hasTransformationCache(const Core::DevicePtr &controller)
{
    // The comparison is on text, so only exactly "0" counts as no cache; any other published value
    // passes.
    return controller->HasAttribute(ATTR_NAME_TRANSFORMATION_CACHE_SIZE) &&
           controller->GetAttribute(ATTR_NAME_TRANSFORMATION_CACHE_SIZE) != "0";
}

} // namespace

Core::FilterReturn FilterTransformationCapable::Evaluate(Core::DevicePtr device)
{
    const Core::DevicePtr array = Operations::arrayAbove(device);
    if (array.get() != nullptr &&
        array->HasAttributeValue(ATTR_NAME_IS_ARRAY_TRANSFORMING, ATTR_VALUE_IS_ARRAY_TRANSFORMING_TRUE))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_ARRAY_IS_TRANSFORMING);
    if (device->HasAttributeValue(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_NOT_CONFIGURED))
        return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_LOGICAL_DRIVE_NOT_CONFIGURED);
    // One controller without the cache refuses the whole request, while an empty list refuses
    // nothing.
    for (const Core::DevicePtr &controller : arrayControllersUnder(device))
        if (!hasTransformationCache(controller))
            return Core::FilterReturn(ATTR_VALUE_UNAVAILABLE_REASON_TRANSFORMATION_SIZE_ZERO);
    return Core::FilterReturn();
}
