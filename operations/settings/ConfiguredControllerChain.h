#pragma once

#include "core/DevicePtr.h"
#include "core/FilterReturn.h"

namespace Operations {

// The chain of the settings that need a configured controller in order: FilterControllerStatus,
// then FilterConfiguredController; the first answer that is unavailable, else available.
Core::FilterReturn configuredControllerInOrder(const Core::DevicePtr &device);
// The same, then FilterIsKVZ2Controller: the chain of the access-control settings.
Core::FilterReturn accessControlControllerInOrder(const Core::DevicePtr &device);

} // namespace Operations
