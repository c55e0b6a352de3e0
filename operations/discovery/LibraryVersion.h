#pragma once

#include "core/Device.h"

namespace Operations {

// Publishes the device-information library's version text on the root as
// ATTR_NAME_OSTREL_VERSION; nothing when the library reports none.
void publishLibraryVersion(Core::Device &root);

} // namespace Operations
