#include "operations/discovery/ReadArrayControllerBootableStatusFilter.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/discovery/BootControllerQuery.h"

#include "core/Device.h"
#include "core/Vocabulary.h"

namespace Operations {

namespace {

bool hasKnownSlotAndBoard(Core::Device &device)
{
    return device.HasAttribute(ATTR_NAME_SLOT) && device.HasAttribute(ATTR_NAME_SUBSYSTEM_ID) &&
           !device.HasAttributeValue(ATTR_NAME_SLOT, ATTR_VALUE_SLOT_UNKNOWN) &&
           !device.HasAttribute(ATTR_NAME_CABINET);
}

} // namespace

Core::FilterReturn ReadArrayControllerBootableStatusFilter::Evaluate(Core::DevicePtr device)
{
    Core::FilterReturn answer;
    // Any question answers only while the boot order can be read; which controller is asked about
    // does not matter.
    if (!queryBootController(0, 0).has_value())
        answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_EV_NOT_SUPPORTED);
    else if (!hasKnownSlotAndBoard(*device))
        answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
    return answer;
}

} // namespace Operations
