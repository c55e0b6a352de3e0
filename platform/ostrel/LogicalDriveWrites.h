#pragma once

#include "platform/ostrel/ResponderTable.h"

#include <cstdint>
#include <span>

namespace OstrelSim {

// The logical-drive configuration writes of a controller, addressed by the logical-drive number in
// the drive field: SET LOGICAL DRIVE CONFIGURATION (0x51) replaces the drive's configuration, and
// with no assigned drives deletes the drive (it is no longer enumerated, its number is free, and
// its senses answer the empty configuration until a set configures it again);
// CHANGE LOGICAL DRIVE CONFIGURATION (0x54) transforms it, refusing a range that lies over the
// current range of another logical drive on any of the same drives, so that nothing is changed
// when a caller writes in an order that would overwrite data still in use.
void addLogicalDriveWrites(ResponderTable &table);

// Takes a written configuration (its fixed record and the extended areas it names) into the
// drive's model, as the controller would: the size from the geometry or the big-drive count, the
// blocks per drive from whole stripes. Also used to bring back a saved configuration.
void applyConfiguration(LogicalDriveModel &drive, const ControllerModel &controller, std::span<const uint8_t> written);

} // namespace OstrelSim
