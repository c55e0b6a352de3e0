#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// BMIC 0x98 PAUSE and 0x99 RESUME BACKGROUND ACTIVITY: no data; the controller keeps whether its
// background activity is paused and the hot-plug flag of the last request (the parameter), so
// that tests can see what the flash operations left behind.
void addBackgroundActivity(ResponderTable &table);

} // namespace OstrelSim
