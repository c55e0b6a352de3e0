#pragma once

#include "core/DeviceAssociationOperation.h"

namespace Operations {

// An initiator that the access list of a storage system grants a logical drive: the box holds
// the entry of that drive's number and the initiator's id. The number 65535 stands for every
// logical drive. A device that is no storage system holds no entries.
bool HoldsAccessEntry(Core::Device &system, unsigned short number, Core::Device &initiator);

inline constexpr unsigned short kEveryLogicalDrive = 65535;

} // namespace Operations
