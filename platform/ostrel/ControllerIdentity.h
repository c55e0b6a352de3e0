#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// BMIC 0x11 IDENTIFY CONTROLLER and 0x66 SENSE SUBSYSTEM INFORMATION of array controllers,
// storage-system controllers and host bus adapters.
void addControllerIdentity(ResponderTable &table);

} // namespace OstrelSim
