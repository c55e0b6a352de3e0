#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// BMIC 0x64 SENSE CONTROLLER PARAMETERS of an array controller: the 512-byte reply that carries
// the controller's access id.
void addControllerParameters(ResponderTable &table);

}  // namespace OstrelSim
