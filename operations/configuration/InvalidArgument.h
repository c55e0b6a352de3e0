#pragma once

#include "core/OperationReturn.h"

namespace Operations {

// "ATTR_VALUE_STATUS_ARGUMENT_INVALID" naming the argument.
Core::OperationReturn invalidArgument(const char *name);

} // namespace Operations
