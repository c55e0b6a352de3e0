#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// The controller flash and maintenance commands (ControllerFirmware): 0xD3 FREE COLLECTED BUFFER,
// 0xD2 COLLECT BUFFER, 0xF7 FLASH CONTROLLER FIRMWARE, 0xFC TOGGLE ACTIVE ROM, 0x40 SOFT RESET,
// 0x46 NVRAM PASS-THROUGH and 0x6C for the cache module and the drive carriers. Images follow the
// SEP images' revision convention (FirmwareImage); a bad one is refused with the flash error.
void addControllerFlash(ResponderTable &table);

} // namespace OstrelSim
