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

// Gives a local logical drive a number in its model and in the library's record, which the
// logical-drive enumeration answers: a controller keeps one number per drive.
void setLogicalDriveNumber(Device &drive, uint16_t number);

// Takes a deleted logical drive out of the controller's drives and the library's lists, so that
// its number is free for a new drive with a handle and identifier of its own. The device stays in
// the fleet, neither enumerated nor found by its number. Runs under the controller's lock.
void retireLogicalDrive(Device &controller, Device &drive);

// Whether no logical drive the controller lists, local or remote, present, detached or deleted,
// has the number in the library's record: a number a renumber gave up is free again.
bool numberNeverUsed(const Device &controller, uint16_t number);

} // namespace OstrelSim
