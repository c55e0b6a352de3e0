#pragma once

#include "core/OperationList.h"

namespace Core {

// A device type's list of operation objects, reached by converting a device to this interface.
// Copying a device copies nothing of it.
class OperationRegistry {
public:
    virtual OperationList::iterator BeginOperations() = 0;
    virtual OperationList::iterator EndOperations() = 0;
    virtual void AddOperation(DeviceOperationPtr operation) = 0;
    virtual ~OperationRegistry() = default;
};

} // namespace Core
