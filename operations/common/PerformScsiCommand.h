#pragma once

#include "core/OperationReturn.h"
#include "transport/SCSIDevice.h"
#include "transport/ScsiCommand.h"

namespace Operations {

// Sends a caller's SCSI command once through the device, as a step of an operation whose result
// is given. Nothing is sent once the result holds a failure (the answer is then true). A failed
// command leaves its outcome in the result: the library's error code, or the command status,
// SCSI status and sense codes, then the status text of the outcome; the answer is whether that
// text is a success.
bool PerformScsiCommand(ScsiCommand &command, SCSIDevice &device, Core::OperationReturn &result);

} // namespace Operations
