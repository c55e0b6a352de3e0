#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// BMIC 0xE5 SENSE DRIVE ERASE PROGRESS: the erase-state record; a controller of more than 128
// physical drives appends its per-drive erase words (each present drive's `eraseWord`, 0 for the
// others) and its per-logical-drive words (0), naming their positions in the record.
void addDriveErase(ResponderTable &table);

} // namespace OstrelSim
