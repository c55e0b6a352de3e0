#pragma once

// The process-wide command-timing switch: when set, the device facets write how long each command
// took to the library debug log. The payload registration stores it at start-up; it is off until
// then.
bool isCommandTimingEnabled();
void setCommandTimingEnabled(bool enabled);
