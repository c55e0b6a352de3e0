#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// BMIC 0x81 SET REDUNDANT PARAMETERS and 0x89 DISABLE OTHER CONTROLLER of array and
// storage-system controllers, each read back by 0x82: a set keeps the slot control flags and the
// submode flags it carries (the ownership maps are not modelled here); disabling the partner
// leaves the pair no longer working (bit 1 of the controller status clear).
void addRedundancyCommands(ResponderTable &table);

} // namespace OstrelSim
