/*
 * Forwards to the shared command runner, handing it the device by address and returning its answer
 * unchanged.
 */
#include "operations/common/PerformScsiCommand.h"

#include "commands/CommandRunners.h"

namespace Operations {

bool PerformScsiCommand(ScsiCommand &command, SCSIDevice &device, Core::OperationReturn &result)
{
    return runScsiCommand(command, &device, result);
}

} // namespace Operations
