#pragma once

#include "core/Capability.h"

namespace Operations {

// The image to write, as the flash operations describe it: a file name, empty by default (the
// host turns the file into an address and a size). Each call builds new objects.
Core::CapabilityPtr firmwareFileArgument();
// The description of an operation whose one argument is that image.
Core::CapabilityPtr firmwareFileCapability();

} // namespace Operations
