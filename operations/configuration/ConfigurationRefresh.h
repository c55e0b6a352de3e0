#pragma once

#include "core/DevicePtr.h"
#include "core/OperationReturn.h"

namespace Operations {

// Reenumerates the device with the base predicate (every pass, every operation re-offered);
// whether every result of it is a success.
bool ReenumeratesCleanly(const Core::DevicePtr &device);

// Brings the tree back in line with the controller after a chained step changed its
// configuration: reenumerates the controller of the changed device. A reenumeration with any
// failed result turns the result into a plain ATTR_VALUE_STATUS_FAILURE; otherwise it stays.
void RefreshController(const Core::DevicePtr &changed, Core::OperationReturn &result);

} // namespace Operations
