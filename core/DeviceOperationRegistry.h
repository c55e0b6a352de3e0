#pragma once

#include "core/DeviceOperation.h"
#include "core/OperationRegistry.h"

// The operation list of the device type T: one static list per type, shared by every device of the
// type and every copy of one. It starts empty; Core::attachOperation fills it, and nothing removes
// from it. The registry object itself holds no data.
template <class T>
class DeviceOperationRegistry : public Core::OperationRegistry {
public:
    Core::OperationList::iterator BeginOperations() override { return GetOperationList()->begin(); }
    Core::OperationList::iterator EndOperations() override { return GetOperationList()->end(); }
    void AddOperation(Core::DeviceOperationPtr operation) override { GetOperationList()->push_back(operation); }

    static Core::OperationList *GetOperationList()
    {
        static Core::OperationList operations;
        return &operations;
    }
};
