#include "src/Tessik/ControllerPause.h"

#include "src/Tessik/PausedControllerRecord.h"
#include "src/Tessik/TessikFlash.h"
#include "src/Tessik/EngineStatus.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "foundation/Logging.h"
#include "foundation/PrintableText.h"
#include "operations/flash/FlashVocabulary.h"
#include "schema/Vocabulary.h"

namespace {

// A controller left paused stops rebuilding and watching its drives: a resume that fails is tried
// again before the run gives up on it.
constexpr int resumeAttempts = 3;

void addText(const Core::DeviceOperationPtr &operation, const char *name, const char *value)
{
    operation->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, name, Core::AttributeValue(value));
}

// Whether the controller took the resume, within the attempts.
bool resumed(const Core::DevicePtr &controller, const Core::DeviceOperationPtr &operation)
{
    for (int attempt = 0; attempt < resumeAttempts && operation.get() != nullptr; ++attempt) {
        if (setBackgroundActivity(controller, operation, ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_ENABLE).IsSuccess()) {
            forgetPause(controller);
            return true;
        }
    }
    return false;
}

// The controller as the log names it: its slot, when it has one, and its unique id.
std::string controllerText(const Core::DevicePtr &controller, const std::string &uniqueId)
{
    const std::string slot = TessikFlash::getAttributeText(controller, ATTR_NAME_SLOT, "");
    return Common::printable((slot.empty() ? "" : "in slot " + slot + " ") + "(" + uniqueId + ")");
}

Core::DevicePtr controllerWithId(const Core::DevicePtr &root, const std::string &uniqueId)
{
    Core::DeviceFinder finder(root);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, Core::AttributeValue(ATTR_VALUE_TYPE_ARRAY_CONTROLLER)));
    finder.AddAttribute(Core::Attribute(ATTR_NAME_UNIQUE_ID, Core::AttributeValue(uniqueId.c_str())));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
}

void resumeLeftPaused(const Core::DevicePtr &root, const std::string &uniqueId)
{
    const Core::DevicePtr controller = controllerWithId(root, uniqueId);
    if (controller.get() == nullptr) {
        util::log("The controller (%s), which an earlier run left with its background activity paused, is not "
                  "found: a later run resumes it.",
                  Common::printable(uniqueId).c_str());
        return;
    }
    if (resumed(controller, backgroundActivityOperation(controller))) {
        util::log("Resumed background activity and hot-plug events on the controller %s, which an earlier run left "
                  "paused.",
                  controllerText(controller, uniqueId).c_str());
        return;
    }
    util::log("Operation failed: Enable Background activity and Hotplug events on the controller %s, which an earlier "
              "run left paused: a later run tries again.",
              controllerText(controller, uniqueId).c_str());
}

} // namespace

Core::DeviceOperationPtr backgroundActivityOperation(const Core::DevicePtr &controller)
{
    if (!controller->HasOperation(OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE))
        return Core::DeviceOperationPtr();
    return controller->GetOperation(OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE);
}

Core::OperationReturn setBackgroundActivity(const Core::DevicePtr &controller,
                                            const Core::DeviceOperationPtr &operation, const char *state)
{
    addText(operation, ATTR_NAME_BACKGROUND_ACTIVITY_STATE, state);
    addText(operation, ATTR_NAME_DISABLE_HOTPLUG_EVENTS, ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE);
    return controller->Perform(operation);
}

bool recordPause(const Core::DevicePtr &controller)
{
    const std::string problem = PausedControllerRecord::add(controller->GetUniqueId().c_str());
    if (problem.empty())
        return true;
    const std::string line = "Not continuing with the flash: the record of paused controllers " +
                             Common::printable(PausedControllerRecord::path()) + " cannot be written: " +
                             Common::printable(problem) + ". The controller's background activity is not paused.";
    util::log("%s", line.c_str());
    // Also on the console: where the record cannot be written (a full disk), the logs beside it may
    // not be either.
    engine().print("%s\n", line.c_str());
    return false;
}

// A record that cannot be written now keeps the controller named: the next run resumes it again,
// which does no harm.
void forgetPause(const Core::DevicePtr &controller)
{
    PausedControllerRecord::remove(controller->GetUniqueId().c_str());
}

int resumeBackgroundActivity(const Core::DevicePtr &controller, const Core::DeviceOperationPtr &operation)
{
    if (resumed(controller, operation)) {
        util::log("Enabled Background activity and Hotplug events on controller");
        return STATUS_NOTHING_FAILED;
    }
    util::log("Operation failed: Enable Background activity and Hotplug events on controller after SEP flash");
    return STATUS_FLASH_FAILED;
}

void resumeControllersLeftPaused(const Core::DevicePtr &root)
{
    const PausedControllerRecord::Contents record = PausedControllerRecord::read();
    if (!record.problem.empty()) {
        util::log("The record of paused controllers %s cannot be read: %s. Controllers that an earlier run left "
                  "paused are not resumed.",
                  Common::printable(PausedControllerRecord::path()).c_str(),
                  Common::printable(record.problem).c_str());
        return;
    }
    for (const std::string &uniqueId : record.uniqueIds)
        resumeLeftPaused(root, uniqueId);
}
