#pragma once

#include "core/DevicePtr.h"
#include "core/OperationReturn.h"
#include "core/WriteLedger.h"

namespace Operations {

// Reads the device again (a reenumeration with the base predicate, every pass, every operation
// re-offered); true when every result of it is a success and the controller refused none of its
// reads. Otherwise the tree holds what the failed reading left: the result fails, naming the first
// read the controller refused meanwhile where there is one, and the tree is read again once the
// operation is over.
bool Rereads(const Core::DevicePtr &device, Core::OperationReturn &result);

// Brings the tree back in line with the controller after a chained step changed its
// configuration: reads the controller of the changed device again, as Rereads does. The result
// stays as it was when that reading succeeds.
void RefreshController(const Core::DevicePtr &changed, Core::OperationReturn &result);

// Automatic configuration plans from what its reads find: a read it needed that the controller
// refused (while the scope was open) ends it, for what the read hid would be planned around or
// taken for free. The result then fails, names the first such read, and the tree is read again
// once the operation is over. False, with the result untouched, when no read was refused.
bool EndsAtRefusedRead(const Core::WriteLedger::Scope &reads, Core::OperationReturn &result);

} // namespace Operations
