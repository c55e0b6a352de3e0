#pragma once

#include "core/DevicePtr.h"
#include "core/OperationReturn.h"
#include "core/WriteLedger.h"

namespace Operations {

// Reenumerates the device with the base predicate (every pass, every operation re-offered);
// whether every result of it is a success.
bool ReenumeratesCleanly(const Core::DevicePtr &device);

// Brings the tree back in line with the controller after a chained step changed its
// configuration: reenumerates the controller of the changed device. A reenumeration with any
// failed result turns the result into a plain ATTR_VALUE_STATUS_FAILURE; otherwise it stays.
void RefreshController(const Core::DevicePtr &changed, Core::OperationReturn &result);

// Automatic configuration plans from what its reads find: a read it needed that the controller
// refused (while the scope was open) ends it, for what the read hid would be planned around or
// taken for free. The result then fails, names the first such read, and the tree is read again
// once the operation is over. False, with the result untouched, when no read was refused.
bool EndsAtRefusedRead(const Core::WriteLedger::Scope &reads, Core::OperationReturn &result);

} // namespace Operations
