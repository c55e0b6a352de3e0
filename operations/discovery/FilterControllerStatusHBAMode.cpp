/*
 * Finds the device's controller group and refuses the device if the group is empty or one of its
 * controllers reports HBA mode, with a separate reason for each case.
 */
#include "operations/discovery/FilterControllerStatusHBAMode.h"

#include "operations/common/ControllerGroup.h"
#include "operations/common/Vocabulary.h"

namespace {

bool inHBAMode(Core::Device &controller)
{
    return controller.HasAttributeValue(ATTR_NAME_HBA_MODE_ENABLED, ATTR_VALUE_HBA_MODE_ENABLED_TRUE);
}

} // namespace

Core::FilterReturn FilterControllerStatusHBAMode::Evaluate(Core::DevicePtr device)
{
    Core::FilterReturn answer;
    Operations::ControllerGroup group = Operations::FindControllerGroup(device);
    // An empty group must be caught first: no controller in it could match the search below, and
    // it would pass as available.
    if (group.controllers.empty())
        answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_YET_DISCOVERED);
    else if (group.FirstControllerThat(inHBAMode).get() != nullptr)
        answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_IN_HBA_MODE);
    return answer;
}
