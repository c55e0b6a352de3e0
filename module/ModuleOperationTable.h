#pragma once

#include "core/DeviceOperationCreator.h"
#include "core/OperationList.h"

#include <span>

namespace Core {

// One (device type, operation class) pair of the device model's own registration: the type's
// name, its operation list, and a maker of a new creator of the class.
struct ModuleOperationRow {
    const char *typeName;
    OperationList *(*operations)();
    DeviceOperationCreatorBase *(*newCreator)();
};

// The pairs in registration order; the order decides which creator an operation name keeps.
std::span<const ModuleOperationRow> moduleOperationRows();

} // namespace Core
