#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// BMIC 0x62 SET MNP DELAY of array and storage-system controllers: the delay it carries is what
// the next 0x72 SENSE MNP STATUS reports. A record shorter than 512 bytes is refused (ILLEGAL
// REQUEST, invalid field).
void addMnpDelayCommand(ResponderTable &table);

} // namespace OstrelSim
