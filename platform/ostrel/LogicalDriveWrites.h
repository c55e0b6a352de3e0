#pragma once

#include "platform/ostrel/ResponderTable.h"

#include <cstdint>
#include <span>

namespace OstrelSim {

// The logical-drive configuration writes of a controller, addressed by the logical-drive number in
// the drive field: SET LOGICAL DRIVE CONFIGURATION (0x51) replaces the drive's configuration, makes
// a new drive of a free number (with a new handle, enumerated at once), and with no assigned drives
// deletes the drive (it is no longer enumerated, its number is free, and its senses answer the
// empty configuration until a set configures it again); CHANGE LOGICAL DRIVE CONFIGURATION (0x54)
// transforms it. Both refuse, changing nothing, a layout that the controller's rules do not take
// (LogicalDriveRules.h), so that nothing is changed when a caller writes in an order that would
// overwrite data still in use.
void addLogicalDriveWrites(ResponderTable &table);

// Takes a written configuration (its fixed record and the extended areas it names) into the
// drive's model, as the controller would: the size from the geometry or the big-drive count, the
// blocks per drive from whole stripes. Also used to bring back a saved configuration.
void applyConfiguration(LogicalDriveModel &drive, const ControllerModel &controller, std::span<const uint8_t> written);

} // namespace OstrelSim
