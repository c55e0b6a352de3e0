#pragma once

#include "core/DeviceOperationCreator.h"
#include "core/DeviceOperationRegistry.h"
#include "core/OperationList.h"

namespace Core {

// One (device type, operation class) pair to register: the type's name, its operation list, and a
// maker of a new creator of the class. Tables of rows are registered in order, which decides
// which creator an operation name keeps.
struct OperationRow {
    const char *typeName;
    OperationList *(*operations)();
    DeviceOperationCreatorBase *(*newCreator)();
};

// The operation list of the schema type T, for a row.
template <class T>
OperationList *listOf()
{
    return DeviceOperationRegistry<T>::GetOperationList();
}

// A new creator of the operation class X, for a row.
template <class X>
DeviceOperationCreatorBase *creatorOf()
{
    return new DeviceOperationCreator<X>();
}

} // namespace Core
