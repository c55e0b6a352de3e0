/*
 * Collects the device's controller group and turns its state into one availability answer.
 */
#include "operations/common/FilterControllerStatus.h"

#include "operations/common/ControllerGroup.h"
#include "operations/common/Vocabulary.h"

namespace {

// Status is tested first, so a controller reporting OK passes whatever its controller state says;
// one that is not OK passes only when marked not present.
bool notInOrder(Core::Device &controller)
{
    if (controller.GetAttribute(ATTR_NAME_STATUS) == ATTR_VALUE_STATUS_OK)
        return false;
    return !controller.HasAttributeValue(ATTR_NAME_CONTROLLER_STATE,
                                         ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_NOT_PRESENT);
}

} // namespace

Core::FilterReturn FilterControllerStatus::Evaluate(Core::DevicePtr device)
{
    Core::FilterReturn answer;
    Operations::ControllerGroup group = Operations::FindControllerGroup(device);
    // An empty group must be caught first: the search below would find nothing out of order in it
    // and leave the operation available.
    if (group.controllers.empty())
        answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_YET_DISCOVERED);
    else if (group.FirstControllerThat(notInOrder).get() != nullptr)
        answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK);
    return answer;
}
