#pragma once

#include "commands/DriveMap.h"
#include "core/Device.h"
#include "core/OperationReturn.h"

class BMICDevice;

namespace Operations {

// Plans an array of the chosen drives under the controller, numbered after the arrays it already
// has, without adding it to the tree. More drives than the controller takes per array fail with
// ATTR_VALUE_OPERATION_FAILURE_REASON_EXCEEDED_MAXIMUM_PHYSICAL_DRIVES_PER_ARRAY; no drive plans
// nothing and succeeds. On success the result carries the new array's number.
Core::OperationReturn PlanNewArray(const DriveMap &drives, const Core::DevicePtr &controller, BMICDevice &facet,
                                   Core::DevicePtr &array);

} // namespace Operations
