/*
 * Decides whether the first controller in a device's group is one of four named models, by exact
 * comparison with a fixed table. A group that has no controller yet is refused with a reason of
 * its own, which keeps that case apart from an unsupported model.
 */
#include "operations/discovery/FilterIsKVZ2Controller.h"

#include "operations/common/ControllerGroup.h"
#include "operations/common/Vocabulary.h"

namespace {

const char *const secondGenerationControllers[] = {
    ATTR_VALUE_CONTROLLER_NAME_DOLVANE_CL,
    ATTR_VALUE_CONTROLLER_NAME_HALQUIN,
    ATTR_VALUE_CONTROLLER_NAME_DOLVANE_EL,
    ATTR_VALUE_CONTROLLER_NAME_HARROW_SAS,
};

bool isSecondGeneration(const Common::string &name)
{
    for (const char *known : secondGenerationControllers) {
        if (name == known)
            return true;
    }
    return false;
}

} // namespace

Core::FilterReturn FilterIsKVZ2Controller::Evaluate(Core::DevicePtr device)
{
    Core::FilterReturn answer;
    Core::DevicePtr controller = Operations::FindControllerGroup(device).FirstController();
    if (controller.get() == nullptr) {
        answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_YET_DISCOVERED);
        return answer;
    }
    // A nameless controller returns before the refusal below is set, so an unknown name is not
    // refused.
    if (!controller->HasAttribute(ATTR_NAME_CONTROLLER_NAME))
        return answer;
    // Refused first and reversed on a match, so a name outside the table keeps this reason.
    answer.SetUnavailable(ATTR_VALUE_UNAVAILABLE_REASON_KVZ_NOT_SUPPORTED);
    if (isSecondGeneration(controller->GetAttribute(ATTR_NAME_CONTROLLER_NAME)))
        answer.SetAvailable(true);
    return answer;
}
