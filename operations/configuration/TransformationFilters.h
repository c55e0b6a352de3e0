#pragma once

#include "core/DevicePtr.h"
#include "core/FilterReturn.h"

namespace Operations {

// What a logical drive's transformation needs of its controllers: their status, a transformation
// cache and a working cache, asked in this order; the first refusal stands.
Core::FilterReturn transformationFilters(const Core::DevicePtr &device);

// The same, then what it needs of the drive's array: aligned drives while alignment is on, no
// drive of it (nor the logical drive) being erased, its status OK and no failed logical drive.
Core::FilterReturn arrayTransformationFilters(const Core::DevicePtr &device);

} // namespace Operations
