/*
 * Decides by device type where the search for enclosure processors may run. A controller must be
 * local before its SAS features are examined, and the answer of that second filter is returned
 * unchanged.
 */
#include "operations/discovery/DiscoverSEPFilter.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/FilterSASControllerFeatures.h"
#include "operations/common/Vocabulary.h"

#include "core/Device.h"

namespace {

Core::FilterReturn evaluateController(const Core::DevicePtr &controller)
{
    if (!controller->HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL)) {
        Core::FilterReturn answer;
        answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        return answer;
    }
    return FilterSASControllerFeatures().Evaluate(controller);
}

} // namespace

Core::FilterReturn DiscoverSEPFilter::Evaluate(Core::DevicePtr device)
{
    if (device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER))
        return evaluateController(device);
    Core::FilterReturn answer;
    // Storage-enclosure discovery sets the box index in SAS scans, and the processor search
    // compares against it, so an enclosure without one is refused.
    if (device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_ENCLOSURE) &&
        !device->HasPrivateAttribute(ATTR_NAME_BOX_INDEX))
        answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
    return answer;
}
