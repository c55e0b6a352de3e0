#pragma once

#include "core/OperationReturn.h"

namespace Operations {

// Marks the result as refused for one argument: the status (argument missing or invalid), then
// the argument's name. Later steps of the operation, which run only on a success, are skipped.
void SetArgumentStatus(const Common::string &status, const Common::string &argumentName, Core::OperationReturn &result);

} // namespace Operations
