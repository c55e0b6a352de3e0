#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// The SCSI commands of the devices behind a controller. SEPs answer TEST UNIT READY, RECEIVE
// DIAGNOSTIC RESULTS pages 1 and 7, READ BUFFER mode 1 buffer 0xD0 (subcomponent versions) and
// WRITE BUFFER: download modes 0x05, 0x07 and 0x0E assemble a firmware image, mode 0x0F activates
// it (SepFirmware); and, when the fleet gives them, the vendor configuration-mode read 0x26. Expanders answer TEST UNIT READY and READ BUFFER 0xD0 (ASIC revision); drives
// and external controllers TEST UNIT READY.
void addSepScsi(ResponderTable &table);

} // namespace OstrelSim
