/*
 * Switches a controller's active ROM image with one command that moves no data. The filter decides
 * where this is offered; the visit only sends the command, and resetting the controller is left to
 * the caller.
 */
#include "operations/flash/WriteToggleActiveRomImage.h"

#include "operations/flash/ControllerFlashVocabulary.h"
#include "operations/flash/FlashCommandTraits.h"
#include "operations/flash/WriteToggleActiveRomImageFilter.h"

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "core/Vocabulary.h"
#include "schema/ArrayController.h"

namespace Operations {

WriteToggleActiveRomImage::WriteToggleActiveRomImage() : Core::DeviceOperation(7)
{
}

Common::string WriteToggleActiveRomImage::GetName()
{
    return OPERATION_WRITE_TOGGLE_ACTIVE_ROM_IMAGE;
}

int WriteToggleActiveRomImage::GetKind()
{
    return KIND_WRITE;
}

Core::FilterPtr WriteToggleActiveRomImage::pFilterImpl() const
{
    return Core::FilterPtr(new WriteToggleActiveRomImageFilter());
}

Core::OperationReturn WriteToggleActiveRomImage::Visit(Schema::ArrayController &controller)
{
    Core::OperationReturn result{Common::string(ATTR_VALUE_STATUS_SUCCESS)};
    NoTransferControllerCommand<ToggleActiveRomTrait> toggle(0, 0);
    // The result starts as a success and the run can replace it, so a failure it records there
    // reaches the caller.
    runBmicCommand(toggle, &controller, result);
    return result;
}

} // namespace Operations
