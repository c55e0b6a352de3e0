/*
 * Decides whether host modes are offered, from the names of the storage system and its first
 * controller and, for one controller name, the firmware version. The answer starts as a refusal
 * and is turned round only at the end.
 */
#include "operations/discovery/FilterIsHostModeController.h"

#include "foundation/NumberText.h"
#include "operations/common/ControllerGroup.h"
#include "operations/common/Vocabulary.h"

namespace {

// Compared as single-precision values, so "2.15" passes and "2.14" does not.
constexpr float kHostModeFirmware = 2.15f;

bool supportsHostModes(Core::Device &root, Core::Device &controller)
{
    const Common::string name = controller.GetAttribute(ATTR_NAME_CONTROLLER_NAME);
    if (name == ATTR_VALUE_CONTROLLER_NAME_HARROW_SAS)
        return true;
    // This name and the one above pass with any firmware; the version counts only for the last
    // case.
    if (root.GetAttribute(ATTR_NAME_STORAGE_SYSTEM_NAME) == ATTR_VALUE_STORAGE_SYSTEM_NAME_NESK_ORRA)
        return true;
    return name == ATTR_VALUE_CONTROLLER_NAME_DOLVANE_EL &&
           Common::toFloat(controller.GetAttribute(ATTR_NAME_FIRMWARE_VERSION)) >= kHostModeFirmware;
}

} // namespace

Core::FilterReturn FilterIsHostModeController::Evaluate(Core::DevicePtr device)
{
    Core::FilterReturn answer(ATTR_VALUE_UNAVAILABLE_REASON_HOST_MODES_NOT_SUPPORTED);
    Operations::ControllerGroup group = Operations::FindControllerGroup(device);
    Core::DevicePtr controller = group.FirstController();
    if (group.root.get() == nullptr || !group.root->HasAttribute(ATTR_NAME_STORAGE_SYSTEM_NAME))
        return answer;
    // The firmware attribute is required even of controllers that would be accepted by name, so
    // one without it stays unavailable.
    if (controller.get() == nullptr || !controller->HasAttribute(ATTR_NAME_FIRMWARE_VERSION) ||
        !controller->HasAttribute(ATTR_NAME_CONTROLLER_NAME))
        return answer;
    if (supportsHostModes(*group.root, *controller))
        answer.SetAvailable(true);
    return answer;
}
