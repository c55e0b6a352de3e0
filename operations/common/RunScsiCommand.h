#pragma once

#include "commands/CommandRunners.h"
#include "core/OperationReturn.h"
#include "transport/ScsiCommand.h"

namespace Schema {
class SEP;
}

namespace Operations {

// Sends a SCSI command once to an enclosure processor through its own pass-through facet, as a
// step of an operation whose result is given, with the chain rules of the BMIC runner: nothing is
// sent once the result holds a failure (the answer is then true); a failed command leaves the
// library's error, or the command status, SCSI status and sense codes, and the status text of the
// outcome in the result. A missing processor fails the chain without sending. Keeps no state, so
// flash workers call it from their own threads.
bool runScsiCommand(ScsiCommand &command, Schema::SEP *device, Core::OperationReturn &result);

} // namespace Operations
