#pragma once

#include "platform/ostrel/ResponderTable.h"

namespace OstrelSim {

// What a storage system's controller tells of the hosts that reach it: BMIC 0xD7 READ SERVER NAME
// (the connection names it keeps) and 0xD8 (the hosts logged in to target 0 or 1).
void addHostAccessCommands(ResponderTable &table);

// ACCESS CONTROL IN service actions 0 (REPORT ACL, with access control on only for the device
// key, the empty key when none is set) and 0x19 (REPORT HOST ATTRIBUTES, guarded by the device key
// as the host modes are). False for any other service action, which the caller refuses.
bool reportHostAccess(Exchange &exchange);

} // namespace OstrelSim
