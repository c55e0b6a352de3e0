#pragma once

#include <span>

// The (device type, operation) pairs that the engine attaches before it discovers, in the order it
// attaches them. A device type offers an operation only once it is attached, so these are the only
// operations the engine's tree offers.
struct OperationAllowance {
    const char *type;
    const char *operation;
};

std::span<const OperationAllowance> operationAllowList();
