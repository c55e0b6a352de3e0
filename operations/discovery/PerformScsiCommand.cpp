/*
 * Runs a SCSI command on a device through the shared runner and returns its outcome unchanged.
 */
#include "operations/discovery/PerformScsiCommand.h"

#include "commands/CommandRunners.h"

namespace Operations {

bool PerformScsiCommand(ScsiCommand &command, SCSIDevice &device, Core::OperationReturn &result)
{
    return runScsiCommand<SCSIDevice>(command, &device, result);
}

} // namespace Operations
