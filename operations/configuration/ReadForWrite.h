#pragma once

#include "core/OperationReturn.h"
#include "transport/BMICDevice.h"
#include "transport/BmicCommand.h"

namespace Operations {

// A read that a write makes for itself, whose reply the write plans from: a reply the device did
// not give would be planned from as zeros. True when the device answered. Otherwise the result fails
// naming the request and the device whose read it was (as a read refused while a write runs is
// named), the tree is read again once the operation is over, and the write sends nothing more.
// Nothing is sent when the result is a failure already.
bool ReadForWrite(BmicCommand &command, BMICDevice &facet, Core::OperationReturn &result);

} // namespace Operations
