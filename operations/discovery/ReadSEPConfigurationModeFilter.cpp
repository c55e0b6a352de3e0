/*
 * Tests a device in two steps: any type other than SEP gets the default answer at once, and only a
 * SEP is then checked for its class and configuration-mode support.
 */
#include "operations/discovery/ReadSEPConfigurationModeFilter.h"

#include "operations/common/ControllerVocabulary.h"

#include "core/Vocabulary.h"
#include "schema/SEP.h"

Core::FilterReturn ReadSEPConfigurationModeFilter::Evaluate(Core::DevicePtr device)
{
    Core::FilterReturn answer;
    if (!device->HasAttributeValue(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_SEP))
        return answer;
    if (dynamic_cast<Schema::SEP *>(device.get()) == nullptr || !Schema::SEP::SupportsConfigurationMode(*device))
        answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
    return answer;
}
