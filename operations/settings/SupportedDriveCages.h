#pragma once

#include "core/Device.h"

namespace Operations {

// Whether a storage system's drive cages are of the kinds whose enclosure serial number may be
// written through this enclosure: one single cage, or one upper and one lower half of which the
// upper lies in this enclosure and the lower in it too or elsewhere; and the enclosure reports a
// revision of at least 2. Asks the enclosure for its revision (through the storage system's
// pass-through) only when the cages qualify.
bool hasSupportedDriveCages(Core::Device &enclosure, const Core::DevicePtr &storageSystem);

} // namespace Operations
