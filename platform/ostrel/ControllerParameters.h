#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// BMIC 0x64 SENSE CONTROLLER PARAMETERS and 0x63 SET CONTROLLER PARAMETERS: the 512-byte record
// that carries the controller's access id and its adjustable settings. A set replaces the record
// that later senses answer.
void addControllerParameters(ResponderTable &table);

} // namespace OstrelSim
