/*
 * Judges whether a controller is configured from two facts in the tree: its logical-drive count
 * and the state of its physical drives. The answer starts as a refusal and turns available only
 * when both hold.
 */
#include "operations/configuration/FilterConfiguredController.h"

#include "operations/common/ControllerVocabulary.h"
#include "operations/common/Vocabulary.h"

#include "core/Device.h"
#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "foundation/NumberText.h"
#include "schema/FindController.h"

namespace Operations {

namespace {

// Only the status OK counts, so a controller whose drives are all in predictive failure has none
// in order.
bool hasDriveInOrder(const Core::DevicePtr &controller)
{
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_PHYSICAL_DRIVE));
    finder.AddAttribute(Core::Attribute(ATTR_NAME_STATUS, ATTR_VALUE_STATUS_OK));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS).get() != nullptr;
}

} // namespace

Core::FilterReturn FilterConfiguredController::Evaluate(Core::DevicePtr device)
{
    Core::FilterReturn answer(ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED);
    const Core::DevicePtr controller = Schema::FindController(device);
    if (controller.get() == nullptr || !controller->HasAttribute(ATTR_NAME_LOGICAL_DRIVE_COUNT))
        return answer;
    // The count is tested first, so the tree is searched for a drive only when the count is not
    // zero.
    if (Common::toInt32(controller->GetAttribute(ATTR_NAME_LOGICAL_DRIVE_COUNT)) != 0 && hasDriveInOrder(controller))
        answer.SetAvailable(true);
    return answer;
}

} // namespace Operations
