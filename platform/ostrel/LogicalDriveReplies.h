#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// The logical-drive senses of a controller, addressed by the logical-drive number in the drive
// field: IDENTIFY LOGICAL DRIVE (0x10), SENSE LOGICAL DRIVE STATUS (0x12) and SENSE LOGICAL DRIVE
// CONFIGURATION (0x50). A number that names no local logical drive fails.
void addLogicalDriveReplies(ResponderTable &table);

} // namespace OstrelSim
