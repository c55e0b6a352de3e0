#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// The controller's state senses: cache configuration (0xC1), expansion ability (0x59), redundant
// parameters (0x82), surface status (0x70), MNP status (0x72) and the external box parameters of
// a storage system (0x67).
void addControllerStatusReplies(ResponderTable &table);

} // namespace OstrelSim
