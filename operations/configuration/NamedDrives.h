#pragma once

#include "core/DeviceOperation.h"
#include "core/DevicePtr.h"
#include "core/OperationReturn.h"
#include "foundation/String.h"

#include <vector>

namespace Operations {

// The values given for the argument with the absolute action, in argument-list order; an
// argument such as ATTR_NAME_UNIQUE_ID may be given once per device it names.
std::vector<Common::string> absoluteArgumentValues(const Core::DeviceOperation &operation, const char *name);
// The device at or below the root whose ATTR_NAME_UNIQUE_ID is the text; null when there is none
// or no root.
Core::DevicePtr deviceWithId(const Core::DevicePtr &root, const Common::string &id);
// A failure carrying only its status and the reason.
Core::OperationReturn failureWithReason(const char *reason);

} // namespace Operations
