#pragma once

#include "core/DevicePtr.h"
#include "core/OperationReturn.h"

namespace Operations {

// Puts a controller's settings back to their defaults before its last logical drive goes: the
// active-active submode, the drives' write cache (off), access control (off), the controller
// parameters, the advanced parameters and the spare mode, in this order, each performed on the
// controller by name with the defaults of its capability or the value named. An operation the
// controller does not offer is skipped; the first that fails ends the run with its result.
Core::OperationReturn ApplyControllerDefaults(const Core::DevicePtr &controller);

} // namespace Operations
