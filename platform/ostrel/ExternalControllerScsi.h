#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// What an external array controller answers through the pass-through of the controller in front
// of it: INQUIRY of its device identification page.
void addExternalControllerScsi(ResponderTable &table);

} // namespace OstrelSim
