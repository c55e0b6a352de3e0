/*
 * Sends the pause and resume commands to a controller and folds a refusal into the caller's
 * operation result. A command that succeeds leaves that result untouched.
 */
#include "operations/common/BackgroundActivityPause.h"

#include "operations/common/Vocabulary.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/WriteCommandTraits.h"
#include "core/AttributePublisher.h"
#include "core/Vocabulary.h"
#include "foundation/DebugLog.h"

namespace Operations {
namespace {

void publishReason(Core::OperationReturn &result, const char *reason)
{
    Core::AttributePublisher::PublishAttribute(result, Core::Attribute(ATTR_NAME_OPERATION_FAILURE_REASON, reason));
}

} // namespace

bool pauseBackgroundActivity(BMICDevice &controller, uint32_t parameter, Core::OperationReturn &result)
{
    NoTransferControllerCommand<PauseBackgroundActivityTrait> pause(parameter, 0);
    if (pause.execute(controller))
        return true;
    Common::DebugLog::printf("Background activity could not be paused");
    publishCommandFailure(pause, result);
    // The result may still read as a success after the command's failure was published; replacing
    // it makes sure that a false return comes with a failed result. The reason is published after
    // this, as it would otherwise go with the replaced result.
    if (result.IsSuccess())
        result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    publishReason(result, ATTR_VALUE_OPERATION_FAILURE_REASON_BACKGROUND_ACTIVITY_NOT_PAUSED);
    return false;
}

void resumeBackgroundActivity(BMICDevice &controller, uint32_t parameter, Core::OperationReturn &result)
{
    NoTransferControllerCommand<ResumeBackgroundActivityTrait> resume(parameter, 0);
    if (resume.execute(controller))
        return;
    Common::DebugLog::printf("Background activity could not be resumed");
    // The order of the two tests matters: a result that has already failed skips
    // publishCommandFailure, so the earlier failure keeps its status and only gains the reason
    // below.
    if (result.IsSuccess() && publishCommandFailure(resume, result))
        result = Core::OperationReturn(Common::string(ATTR_VALUE_STATUS_FAILURE));
    publishReason(result, ATTR_VALUE_OPERATION_FAILURE_REASON_BACKGROUND_ACTIVITY_NOT_RESUMED);
}

} // namespace Operations
