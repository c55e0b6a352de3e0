#include "operations/common/RunScsiCommand.h"

#include "schema/SEP.h"

namespace Operations {

bool runScsiCommand(ScsiCommand &command, Schema::SEP *device, Core::OperationReturn &result)
{
    // The processor's SCSI facet is its pass-through to the controller it sits behind, never the
    // controller's own.
    return runCommand<ConcretePassThruDevice>(command, device, result);
}

} // namespace Operations
