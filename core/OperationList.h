#pragma once

#include "foundation/List.h"
#include "foundation/SharedPtr.h"

namespace Core {

class DeviceOperation;

// Operation objects are shared: one per operation and device type, held by the type's list and by
// every device of the type that offers it.
using DeviceOperationPtr = Common::shared_ptr<DeviceOperation>;
using OperationList = Common::list<DeviceOperationPtr>;

} // namespace Core
