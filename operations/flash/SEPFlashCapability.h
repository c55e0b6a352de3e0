#pragma once

#include "core/Capability.h"
#include "core/DevicePtr.h"
#include "foundation/String.h"

// The processor flash's argument description. On an array controller or a storage system: the
// products whose processors below it have all reached the product's minimum revision (each with
// its reset arguments where the product has them, then "UNKNOWN"), every such processor by unique
// id, the file name, the batch bound (0 to the number offered) and the flash type; nothing at all
// when no processor is offered. On a processor: the file name and its product's reset arguments.
// It only describes: the flash itself does not consult it.
Core::CapabilityPtr describeSEPFlashArguments(const Core::DevicePtr &device);

// The reset choice (default false) and the hot-plug choice (default true) below the parent, for
// the two enclosure products only.
void describeResetArguments(const Core::CapabilityPtr &parent, const Common::string &productId);
