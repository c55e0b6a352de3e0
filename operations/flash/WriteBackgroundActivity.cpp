#include "operations/flash/WriteBackgroundActivity.h"

#include "operations/common/ArgumentCapability.h"
#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/WriteBackgroundActivityFilter.h"

#include "operations/common/SetArgumentStatus.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/WriteCommandTraits.h"
#include "core/Vocabulary.h"
#include "schema/ArrayController.h"

namespace Operations {
namespace {

// A pause or resume the controller did not carry out is reported: a caller about to flash must not
// take the controller for paused, nor leave it paused believing it resumed.
template <class Trait>
void send(Schema::ArrayController &controller, uint32_t hotPlugFlag, Core::OperationReturn &result)
{
    NoTransferControllerCommand<Trait> command(hotPlugFlag, 0);
    runBmicCommand(command, &controller, result);
}

} // namespace

WriteBackgroundActivity::WriteBackgroundActivity() : Core::DeviceOperation(7)
{
}

Common::string WriteBackgroundActivity::GetName()
{
    return OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE;
}

int WriteBackgroundActivity::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteBackgroundActivity::pFilterImpl() const
{
    return Core::FilterPtr(new WriteBackgroundActivityFilter());
}

Core::CapabilityPtr WriteBackgroundActivity::GetCapability(Core::DevicePtr)
{
    Core::CapabilityPtr root(new Core::Capability());
    Core::CapabilityPtr state = closedTextArgument(ATTR_NAME_BACKGROUND_ACTIVITY_STATE);
    PublishCapability(state.get(), argumentValue(ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_ENABLE, false));
    PublishCapability(state.get(), argumentValue(ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_DISABLE, false));
    PublishCapability(root.get(), state);
    Core::CapabilityPtr hotPlug = closedTextArgument(ATTR_NAME_DISABLE_HOTPLUG_EVENTS);
    PublishCapability(hotPlug.get(), argumentValue(ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE, true));
    PublishCapability(hotPlug.get(), argumentValue(ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_FALSE, false));
    PublishCapability(root.get(), hotPlug);
    return root;
}

// Absent, the events stay off; present, only the exact TRUE text keeps them off.
bool WriteBackgroundActivity::hotPlugEventsDisabled() const
{
    if (!HasArgument(ATTR_NAME_DISABLE_HOTPLUG_EVENTS))
        return true;
    return GetArgument(ATTR_NAME_DISABLE_HOTPLUG_EVENTS) == ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE;
}

Core::OperationReturn WriteBackgroundActivity::Visit(Schema::ArrayController &controller)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    if (!HasArgument(ATTR_NAME_BACKGROUND_ACTIVITY_STATE)) {
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_MISSING, ATTR_NAME_BACKGROUND_ACTIVITY_STATE, result);
        return result;
    }
    const uint32_t hotPlugFlag = hotPlugEventsDisabled() ? 1 : 0;
    const Common::string state = GetArgument(ATTR_NAME_BACKGROUND_ACTIVITY_STATE);
    if (state == ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_DISABLE) {
        send<PauseBackgroundActivityTrait>(controller, hotPlugFlag, result);
    } else if (state == ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_ENABLE) {
        send<ResumeBackgroundActivityTrait>(controller, hotPlugFlag, result);
    } else {
        // A state that names neither would otherwise pass for a success that changed nothing,
        // and a caller about to flash would believe the controller paused.
        SetArgumentStatus(ATTR_VALUE_STATUS_ARGUMENT_INVALID, ATTR_NAME_BACKGROUND_ACTIVITY_STATE, result);
    }
    return result;
}

} // namespace Operations
