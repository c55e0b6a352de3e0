#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// What drives answer themselves, reached by their own library handle: physical drives of array
// controllers and the drives of controllers outside the family. SCSI inquiry and its pages, mode
// page 4, both capacity reads, log pages, and ATA PASS-THROUGH(16) of READ LOG EXT and IDENTIFY
// DEVICE; a SATA drive of another controller takes its ATA commands as bare command blocks.
void addDriveScsi(ResponderTable &table);

} // namespace OstrelSim
