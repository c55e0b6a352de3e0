#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// BMIC 0x20 READ LOGICAL DRIVE and 0x30 WRITE LOGICAL DRIVE: one 512-byte block of the drive in
// the drive field, at the block number of the request parameter; a block past the drive's end is
// refused as an invalid field.
void addLogicalDriveMedia(ResponderTable &table);

} // namespace OstrelSim
