/*
 * Resets an array controller with one command that moves no data. The filter decides where the
 * operation is offered, and the visit sends the command and returns its result without waiting.
 */
#include "operations/flash/WriteSoftResetArrayController.h"

#include "operations/flash/ControllerFlashVocabulary.h"
#include "operations/flash/FlashCommandTraits.h"
#include "operations/flash/WriteSoftResetArrayControllerFilter.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "core/Vocabulary.h"
#include "schema/ArrayController.h"

namespace Operations {

WriteSoftResetArrayController::WriteSoftResetArrayController() : Core::DeviceOperation(7)
{
}

Common::string WriteSoftResetArrayController::GetName()
{
    return OPERATION_WRITE_SOFT_RESET_ARRAY_CONTROLLER;
}

int WriteSoftResetArrayController::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteSoftResetArrayController::pFilterImpl() const
{
    return Core::FilterPtr(new WriteSoftResetArrayControllerFilter());
}

Core::OperationReturn WriteSoftResetArrayController::Visit(Schema::ArrayController &controller)
{
    // A reset the controller refuses is no reset: the caller would wait for a new firmware that
    // never starts.
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    // The trait selects the command, so the same template serves other commands without data; both
    // constructor arguments are 0 here.
    NoTransferControllerCommand<SoftResetControllerTrait> reset(0, 0);
    // The result begins as a success and is passed to the run, so the caller gets whatever it
    // holds afterwards.
    runBmicCommand(reset, &controller, result);
    return result;
}

} // namespace Operations
