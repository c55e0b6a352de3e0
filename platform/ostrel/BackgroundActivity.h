#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// BMIC 0x98 PAUSE and 0x99 RESUME BACKGROUND ACTIVITY: no data; the controller keeps whether its
// background activity is paused and the hot-plug flag of the last request (the parameter), so
// that tests can see what the flash operations left behind. A paused controller stays paused until
// it is resumed, whatever becomes of the host that paused it: the pause is part of the machine's
// memory, saved as it happens in the kept state.
void addBackgroundActivity(ResponderTable &table);

} // namespace OstrelSim
