#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// The SCSI commands of controllers: the bus rescan (the 16-byte CDB 02 00 ...), TEST UNIT READY,
// REPORT PHYSICAL LUNS in both forms (the devices behind the controller, from its targets), and on
// storage-system controllers the 0xC5 wrapper, which carries a command to the enclosure whose
// target byte it names (the chassis serial number read 08 00 00 93 20 00, TEST UNIT READY).
void addControllerScsi(ResponderTable &table);

} // namespace OstrelSim
