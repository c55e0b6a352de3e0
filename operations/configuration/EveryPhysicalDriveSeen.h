#pragma once

#include "core/DevicePtr.h"
#include "core/OperationReturn.h"

namespace Operations {

// The gate of a write that plans from the physical drives the tree shows below a controller or a
// storage system (blinking every drive). A drive visit that failed at the discovery (its identify,
// a logical drive's configuration or status, a box read) places no drive, and marks the device it
// visited; so does a scan of box positions or of an enclosure's cages that could not read one,
// whose drives are missing with it. A controller whose information read failed is not OK, and its
// enclosures are not scanned; one whose limits were not read, or whose walk of logical drives met
// them short of its own count, had its drive maps sized below its drives. True when no device at
// or below the device's controller carries such a mark. Otherwise the result fails naming the read
// (ATTR_NAME_REFUSED_READ "controller: read failed", "controller limits: …", "logical drives: …",
// "storage enclosures: …", "drive cages: …", "physical drives: …"), nothing may be sent, and the
// tree is read again once the operation is over.
bool EveryPhysicalDriveSeen(const Core::DevicePtr &device, Core::OperationReturn &result);

} // namespace Operations
