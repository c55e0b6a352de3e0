#pragma once

#include "core/Device.h"

namespace Operations {

// The device itself when it is an array controller, else the first one below it, depth first;
// null when there is none. The tree keeps what it finds alive.
Core::Device *firstArrayControllerAtOrBelow(Core::Device &device);

} // namespace Operations
