#pragma once

#include "core/OperationReturn.h"
#include "transport/BMICDevice.h"

#include <cstdint>

namespace Operations {

// The pause of a controller's background activity (rebuilds, parity checks) around a step that
// wants it stopped, and the resume after it. Paused activity stays stopped until something
// resumes it, so an operation resumes it on every path that sent the pause, and names a refusal
// of either: a step run unpaused, or activity left paused, is not what was asked.

// Sends the pause (BMIC 0x98). False when the controller refused it: the result then fails with
// the command's status and the reason "not paused", and the step is not to run.
bool pauseBackgroundActivity(BMICDevice &controller, uint32_t parameter, Core::OperationReturn &result);

// Sends the resume (BMIC 0x99). A refusal is the answer of a step that went well (the command's
// status), and is named beside the failure of one that did not (the reason "not resumed").
void resumeBackgroundActivity(BMICDevice &controller, uint32_t parameter, Core::OperationReturn &result);

} // namespace Operations
