#pragma once

#include "commands/CommandRunners.h"
#include "commands/ControllerCommand.h"
#include "commands/ReadCommandTraits.h"
#include "commands/WriteCommandTraits.h"

namespace Operations {

// Read, modify, write of the controller parameters: senses them (0x64), lets the edit change the
// fields it names in the sensed copy, and sets the whole record back (0x63), every other byte as
// sensed. After a failed sense, or an edit that answers false, nothing is sent; both commands
// report into the result.
template <class Device, class Edit>
void editControllerParameters(Device &device, Core::OperationReturn &result, Edit edit)
{
    SenseControllerCommand<SenseControllerParametersTrait> sense(0, 0);
    if (!runBmicCommand(sense, &device, result) || !result.IsSuccess())
        return;
    if (!edit(*sense.payload()))
        return;
    SetControllerCommand<SetControllerParametersTrait> set(sense.payload(), 0, 0);
    runBmicCommand(set, &device, result);
}

} // namespace Operations
