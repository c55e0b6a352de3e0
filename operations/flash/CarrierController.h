#pragma once

#include "core/DevicePtr.h"
#include "schema/ArrayController.h"

namespace Operations {

// The array controller that carries a drive's carrier flash: from the drive's storage system, or
// when it has none its array controller, the first array controller at or below it (depth-first).
// Under a storage system that need not be the controller directly above the drive. Null when there
// is none.
Schema::ArrayController *carrierController(const Core::DevicePtr &drive);

} // namespace Operations
