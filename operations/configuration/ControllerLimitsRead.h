#pragma once

#include "operations/common/UnreadValueMark.h"

#include "core/DevicePtr.h"
#include "core/OperationReturn.h"

namespace Operations {

// The gate of a write that sizes what it sends from its controller's drive limits (a blink's flag
// table, a renumbering's list of logical-drive numbers). A controller or storage system built while
// its identification failed has the default limits of 32 logical and 128 physical drives, which
// lay such a table out as a smaller controller's. True when no device at or below the device's
// controller carries the mark of those limits; otherwise the result fails naming the read
// ("controller limits: read failed"), nothing may be sent, and the tree is read again once the
// operation is over.
bool ControllerLimitsRead(const Core::DevicePtr &device, Core::OperationReturn &result);

// What the gate refuses on, without refusing: the mark of the limits and the device carrying it;
// an empty read where there is none.
UnreadValueMark::Found UnreadControllerLimits(const Core::DevicePtr &device);

} // namespace Operations
