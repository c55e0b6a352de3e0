#pragma once

#include "transport/AccessControlCommand.h"
#include "transport/SCSIDevice.h"

namespace Operations {

// Sends an ACCESS CONTROL command with the configured access key and, when the controller
// refuses it, once more with the empty key: a controller without a key of its own takes only
// the empty one. The key goes into the command and nowhere else.
bool executeWithKeyFallback(AccessControlCommand &command, SCSIDevice &device);

} // namespace Operations
