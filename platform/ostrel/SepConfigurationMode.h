#pragma once

#include "platform/ostrel/Device.h"
#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// The vendor write 27 00 mm 00 00 00 10 00 00 00 of SEPs that have configuration modes: it sets
// the mode kept in NVRAM (0 to 7; another mode is refused as an invalid field), and the current
// mode follows it at the SEP's next reset. A SEP without modes does not know the command.
void addSepConfigurationMode(ResponderTable &table);

// The SEP's reset: its current configuration mode becomes the one kept in NVRAM. Called under
// the device's lock.
void resetConfigurationMode(Device &sep);

} // namespace OstrelSim
