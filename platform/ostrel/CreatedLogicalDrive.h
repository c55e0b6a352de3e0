#pragma once

#include "platform/ostrel/Device.h"
#include "platform/ostrel/Fleet.h"

#include <cstdint>

namespace OstrelSim {

// Adds to a controller's fleet a local logical drive with a free number, as a configuration write
// to that number makes one: a new device with a new handle and its own identifier, enumerated with
// the controller's local logical drives at once. Its name is the controller's, then "/new-ld" and
// the number. Runs under the controller's lock, which the enumeration of its children takes too.
Device &createLogicalDrive(Fleet &fleet, Device &controller, uint16_t number);

// Whether no logical drive the controller lists, local or remote, present, detached or deleted,
// has ever had the number.
bool numberNeverUsed(const Device &controller, uint16_t number);

} // namespace OstrelSim
